#pragma once

#include "ToolBatchThread.h"

// The IR Phase Invert batch: every WAV file, device dump (.syx) and .ir file of this system in the
// list gets a copy under the output folder, at the path that mirrors its place under the input
// folder and with its name, in its own format, whose samples are negated. Nothing else changes:
// a WAV file keeps every byte but its samples (its channels, rate, sample format and chunks); a
// dump keeps its model, cab number, name and format byte (a Quelvar dump is deciphered, negated and
// enciphered again, a raw capture dump keeps its start message); an .ir file keeps its header.
// Integer samples at the most negative value become the most positive one. The sources are only
// read.
//
// Files that cannot be read or written are listed in "Tonmira-IRPhaseInvert-Batch-Errors.log", a WAV
// file that the importer refuses with the importer's reason.
//
// Threading: as every batch worker (ToolBatchThread): made and read by its dialog on the message
// thread, run on its own thread; it uses nothing of the engine (the importer that checks each WAV
// file is one of its own).
class IRPhaseInvertThread : public ToolBatchThread
{
public:
    static constexpr const char* kPatterns = "*.wav;*.syx;*.ir";
    static constexpr const char* kLogFileName = "Tonmira-IRPhaseInvert-Batch-Errors.log";

    IRPhaseInvertThread(juce::Array<juce::File> files, const juce::File& inputRoot, const juce::File& outputRoot,
                        std::atomic<double>* progress);
    ~IRPhaseInvertThread() override;

    // Where the copy of a source goes: outputRoot/<the source's path under inputRoot>.
    static juce::File outputFileFor(const juce::File& inputRoot, const juce::File& outputRoot, const juce::File& source);

    juce::Array<juce::File> outputsOf(const juce::File& source) const override
    {
        return { outputFileFor(inputRoot, outputRoot, source) };
    }

    // The file's bytes with its samples negated, by its extension (.wav, .syx or .ir, in any
    // case); false when the file is not one that this tool can invert (data unchanged then).
    // A WAV file is inverted exactly when the importer takes it, and its samples are those the
    // importer reads (IR_WAV_LAYOUT): the copy imports as the negation of the source. why, when
    // given, gets the importer's reason for a WAV file it refuses ("File data cannot be read.").
    static bool invertImage(const juce::File& file, juce::MemoryBlock& data, juce::String* why = nullptr);

protected:
    void processFile(int index, const juce::File& file) override;

private:
    JUCE_DECLARE_NON_COPYABLE(IRPhaseInvertThread)
};
