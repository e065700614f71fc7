#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace juce
{
class AudioFormatReader;
}
struct IR_WAV_LAYOUT;

// Why an imported file is not valid. The import notification shows a text for each.
enum IR_FILE_ERROR_CODE : uint32_t
{
    eIrErrorNone = 0,
    eIrErrorFileNotFound = 1,    // no file, or something that is not a regular file
    eIrErrorUnsupportedType = 2, // another extension, or a WAV encoding the importer does not decode
    eIrErrorQuelvarSyx = 4,
    eIrErrorInvalidData = 5,
    eIrErrorChannelCount = 6,
    eIrErrorUnreadable = 7,
};

enum IR_FILE_TYPE : uint32_t
{
    eIrFileMissing = 0,
    eIrFileSyx = 1,
    eIrFileIr = 2,
    eIrFileWav = 3,
    eIrFileOther = 4,
};

// One imported file.
struct IR_DATA
{
    static constexpr int kBufferSize = 16384;

    juce::String path;
    juce::String name;
    uint32_t fileType = eIrFileMissing;
    bool valid = false;
    uint32_t error = eIrErrorNone;
    bool highResolution = false;
    bool nameEditable = false;
    bool stereo = false;
    bool rawDump = false;
    uint32_t channel = 1; // 1 left, 2 right, 3 not chosen yet (stereo WAV)
    uint32_t sampleCount = 0;
    uint32_t fileLength = 0;   // WAV length in sample frames
    uint32_t channelCount = 0;
    double left[kBufferSize] = {};
    double right[kBufferSize] = {};
};

// Turns IR files (WAV, device dumps, the program's own .ir files) into IR_DATA records at
// 48000 Hz.
//
// Threading: a parser and its records belong to the thread that built them (the message thread
// for the slots and the browser's audition, a worker for a batch); parsers on several threads
// share only read-only tables built once per process.
class IRFileParser
{
public:
    static constexpr int kImportSamples = 8192;
    static constexpr int kDumpSampleCount = 2040;
    static constexpr double kSampleRate = 48000.0;
    // A dump file is at most about 44 KB; an .ir file is a little over 32 KB.
    static constexpr juce::int64 kMaxLoadedFileBytes = 256 * 1024;

    explicit IRFileParser(const juce::StringArray& paths);
    ~IRFileParser();

    void parseFiles();
    // Parses the paths in order, one record each, until `wanted` records are valid or every
    // path has been parsed; returns how many paths were parsed. The others are not read.
    int parseFilesUntilValid(int wanted);
    void getIrData(juce::Array<IR_DATA*>& out) const;
    bool parseNextFile(IR_DATA& data);

    static uint32_t determineFileType(const juce::File& file);
    // What the import report says for an error code: "File data cannot be read.", ...
    static juce::String errorText(uint32_t error);
    static void initializeIRData(IR_DATA* data);

    void parseSysexFile(const juce::File& file, IR_DATA* data);
    void parseIrFile(const juce::File& file, IR_DATA* data);
    void parseWavFile(const juce::File& file, IR_DATA* data);
    // parseWavFile on the bytes of a file read already: the record a file of these bytes gives
    // (a batch that rewrites WAV files reads each once, and takes it exactly when this does).
    void parseWavImage(const juce::File& file, const juce::MemoryBlock& bytes, IR_DATA* data);

private:
    void parseOneFile(const juce::String& path, IR_DATA* data);
    void parseWav(const juce::String& fileName, std::unique_ptr<juce::InputStream> stream, IR_DATA* data);
    uint32_t readWav(std::unique_ptr<juce::InputStream> stream, IR_DATA* data);
    static uint32_t readFramesThroughReader(juce::InputStream* source, const IR_WAV_LAYOUT& layout, int frames,
                                            std::vector<double> (&out)[2]);
    static uint32_t readDoubleFrames(juce::InputStream& stream, const IR_WAV_LAYOUT& layout, int frames,
                                     std::vector<double> (&out)[2]);

    juce::StringArray paths;
    int numPaths = 0;
    int nextIndex = 0;
    juce::Array<IR_DATA*> records;

    std::vector<uint32_t> dumpWords;                 // one raw dump: 8192 words
    std::vector<double> workLeft, workRight;         // 16384 each
    std::vector<double> resampledLeft, resampledRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IRFileParser)
};
