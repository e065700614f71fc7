#pragma once

// The small folder tree the batch tools are tried on: mono and stereo WAV files at two rates, a
// Standard and a Quelvar device dump of two models, a raw capture dump, an .ir file of this system,
// an .ir file of another program, a broken dump and a subfolder. Each file's samples are known
// here, so that the tests can work out what each tool must write without the code under test.

#include "HandBuiltDumps.h"
#include "WorkerTestFiles.h"
#include "WorkerTestIrFiles.h"

#include <AudioProcessors/CabinetAudioProcessor.h>
#include <FakeServices.h>
#include <IRCipher.h>
#include <IRFileParser.h>
#include <IRUtilities.h>
#include <TonmiraIrFiles.h>
#include <TonmiraProcessing.h>
#include <TonmiraSession.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace BatchToolTree
{
// The samples of a Standard dump of the tree: a decaying alternating signal.
inline std::vector<double> dumpSamples(double peak)
{
    std::vector<double> x(16384, 0.0);
    for (int i = 0; i < 2040; ++i)
        x[(size_t) i] = (double) (float) (peak * std::pow(-0.995, i));
    return x;
}

// The samples of the tree's .ir file: multiples of 1/4096 whose energy is exactly 1 and whose last
// 64 samples before 8192 are zero, so that loading it into a slot (fade at 8192, unit energy)
// leaves every sample as it is: a decaying tail of integers k / 4096 whose squares fall a little
// short of 4096^2, made up exactly by a few more squares after it.
inline std::vector<double> irFileSamples()
{
    const long long target = 4096LL * 4096LL;
    std::vector<double> shape(4000);
    double shapeEnergy = 0.0;
    for (size_t i = 0; i < shape.size(); ++i)
    {
        shape[i] = std::exp(-(double) i / 400.0) * std::cos((double) i * 0.3);
        shapeEnergy += shape[i] * shape[i];
    }
    std::vector<long long> k(8192, 0);
    long long energy = target + 1;
    for (double c = 4096.0 * std::sqrt(0.999 / shapeEnergy); energy > target; c *= 0.999)
    {
        energy = 0;
        for (size_t i = 0; i < shape.size(); ++i)
        {
            k[i] = std::llround(c * shape[i]);
            energy += k[i] * k[i];
        }
    }
    for (size_t at = shape.size(); energy < target; ++at)
    {
        auto v = (long long) std::sqrt((double) (target - energy));
        while (v * v > target - energy)
            --v;
        k[at] = v;
        energy += v * v;
    }
    std::vector<double> x(16384, 0.0);
    for (size_t i = 0; i < k.size(); ++i)
        x[i] = (double) k[i] / 4096.0;
    return x;
}

inline std::vector<uint32_t> standardWords(const juce::String& name, const std::vector<double>& samples)
{
    std::vector<uint32_t> words(2048, 0u);
    IR_ConvertFloatingPtToUint(samples.data(), name, words.data());
    return words;
}

inline std::vector<uint8_t> dumpBytes(uint8_t model, uint16_t cab, const std::vector<uint32_t>& words)
{
    const auto block = HandBuiltDumps::join(HandBuiltDumps::cabDumpMessages(model, cab, words));
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

inline std::vector<float> wavChannel(int n, float peak, float decay)
{
    return WorkerTestFiles::decayingIr(n, peak, decay);
}

// The tree under root, and what was put where.
struct Tree
{
    explicit Tree(const juce::File& rootFolder) : root(rootFolder)
    {
        using WorkerTestFiles::writeBytes;
        using WorkerTestFiles::writeWav;
        monoWav = root.getChildFile("Mono 48k.wav");
        stereoWav = root.getChildFile("Stereo 44k.wav");
        floatWav = root.getChildFile("sub/Mono 96k.wav");
        standardDump = root.getChildFile("Vantor Cab.syx");
        quelvarDump = root.getChildFile("sub/Stellix Q.syx");
        rawDump = root.getChildFile("Corvane Raw.syx");
        ownIr = root.getChildFile("sub/Own.ir");
        foreignIr = root.getChildFile("Foreign.ir");
        brokenDump = root.getChildFile("Broken.syx");

        ok = writeWav(monoWav, { wavChannel(3000, 0.8f, 0.996f) }, 48000.0, 24)
             && writeWav(stereoWav, { wavChannel(2500, 0.7f, 0.995f), wavChannel(2500, -0.5f, 0.993f) }, 44100.0, 16)
             && writeWav(floatWav, { wavChannel(4000, 0.9f, 0.997f) }, 96000.0, 32);

        standardSamples = dumpSamples(0.6);
        standardDumpWords = standardWords("Vantor Cab", standardSamples);
        ok = ok && writeBytes(standardDump, dumpBytes(3, 17, standardDumpWords));

        quelvarDumpWords = standardWords("Stellix Q", dumpSamples(-0.4));
        IR_Encrypt_Uint_Buffer(quelvarDumpWords.data());
        ok = ok && writeBytes(quelvarDump, dumpBytes(7, 700, quelvarDumpWords));

        rawWords.assign(8192, 0u);
        for (size_t i = 0; i < rawWords.size(); ++i)
        {
            const float v = (float) (0.5 * std::pow(0.9995, (double) i));
            std::memcpy(&rawWords[i], &v, 4);
        }
        const auto raw = HandBuiltDumps::join(HandBuiltDumps::rawDumpMessages(6, rawWords));
        ok = ok && raw.getSize() > 0 && rawDump.replaceWithData(raw.getData(), raw.getSize());

        irSamples = irFileSamples();
        juce::MemoryBlock ir;
        ok = ok && IR_EncodeIrFile("My own IR", irSamples.data(), false, ir)
             && ownIr.replaceWithData(ir.getData(), ir.getSize());

        // Another program's .ir: the size of ours, another banner.
        std::vector<uint8_t> foreign((size_t) IR_FILE_BYTES, 0x41);
        ok = ok && writeBytes(foreignIr, foreign);

        // A dump cut in the middle of a data message.
        auto broken = dumpBytes(6, 3, standardWords("Broken", dumpSamples(0.3)));
        broken.resize(5000);
        ok = ok && writeBytes(brokenDump, broken);

        for (const auto& f : all())
            before[f.getFullPathName()] = WorkerTestFiles::bytesOf(f);
    }

    std::vector<juce::File> all() const
    {
        return { monoWav, stereoWav, floatWav, standardDump, quelvarDump, rawDump, ownIr, foreignIr, brokenDump };
    }

    // True when every source file still holds the bytes it was written with.
    bool sourcesUnchanged() const
    {
        for (const auto& f : all())
        {
            const auto it = before.find(f.getFullPathName());
            if (it == before.end() || WorkerTestFiles::bytesOf(f) != it->second)
                return false;
        }
        return true;
    }

    juce::File root;
    juce::File monoWav, stereoWav, floatWav, standardDump, quelvarDump, rawDump, ownIr, foreignIr, brokenDump;
    std::vector<double> standardSamples, irSamples;
    std::vector<uint32_t> standardDumpWords, quelvarDumpWords, rawWords;
    std::map<juce::String, std::vector<uint8_t>> before;
    bool ok = false;
};

// The lines of a batch error log, without the logger's banners.
inline juce::StringArray logLines(const juce::File& log)
{
    juce::StringArray lines, errors;
    lines.addLines(log.loadFileAsString());
    lines.removeEmptyStrings();
    for (const auto& line : lines)
        if (!line.startsWith("*****") && !line.startsWith("Log started: "))
            errors.add(line);
    return errors;
}
// The engine with a real session, headless: what the main window does with a file loaded into a
// slot, the reference slot, and the export of the mix, as independent references for the tools.
struct SessionEngine
{
    SessionEngine()
    {
        services.preferences.defaultProcessingMode = eIrModeNone;
        session = std::make_unique<TonmiraSession>(&services);
        services.session = session.get();
        services.processing = &engine;
        engine.initializeClassVariables(&processor, &services, false);
    }
    ~SessionEngine() { services.session = nullptr; }

    // Loads the file into the slot (channel 1 left, 2 right of a stereo file), as the slot's import
    // does, and runs the slot's chain: the slot's processed IR (16384 samples).
    std::vector<double> load(int slot, const juce::File& file, int channel = 1)
    {
        IRFileParser parser { juce::StringArray(file.getFullPathName()) };
        auto record = std::make_unique<IR_DATA>();
        EXPECT_TRUE(parser.parseNextFile(*record) && record->valid) << file.getFullPathName();
        if (record->stereo)
            record->channel = (uint32_t) channel;
        session->loadIrs(juce::Array<IR_DATA*> { record.get() }, slot);
        engine.irProcess(slot);
        std::vector<double> x(16384, 0.0);
        session->copyIrBuff(slot, eIrBuffProcessed, x.data(), 16384);
        return x;
    }

    // What the export panel's Save Mix to File packs for the model: the mix of the loaded slots.
    std::vector<uint8_t> exportMix(int format, uint8_t model, const juce::String& name)
    {
        services.preferences.outputFormat = format;
        ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
        version.model = model;
        EXPECT_TRUE(engine.createNewIr(eIRExportNone, version, {}, padIrName(name, false)));
        auto dump = engine.getMixedIrSysex();
        dump.resize((size_t) IR_GetDumpSize(model));
        return dump;
    }

    // Save Mix to File in the format: the mix's dump at syx and its .ir file beside it, made and
    // written by the application's own writers as the export panel makes and writes them.
    bool saveMixToFile(int format, uint8_t model, const juce::String& name, const juce::File& syx)
    {
        const auto dump = exportMix(format, model, name);
        const auto samples = engine.getMixedIrSamples();
        return !samples.empty()
               && TonmiraIrFiles::writeSysexAndIrFiles(syx.getFullPathName(), dump.data(), model, padIrName(name, true),
                                                       samples.data())
                      == TonmiraIrFiles::ePairWritten;
    }

    FakeServices services;
    std::unique_ptr<TonmiraSession> session;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
};

// The pair Save Mix to File writes for a mix of the IR file alone in the format, for a Stellix:
// "Mix.syx" and "Mix.ir" in the folder.
inline bool saveMixPair(const juce::File& ir, int format, const juce::File& folder)
{
    SessionEngine mix;
    mix.load(0, ir);
    return folder.createDirectory() && mix.saveMixToFile(format, 7, "Mix", folder.getChildFile("Mix.syx"));
}
} // namespace BatchToolTree
