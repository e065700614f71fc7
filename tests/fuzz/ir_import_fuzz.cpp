// IR import and session documents on arbitrary file contents: no crash, no read or write out
// of bounds, and every record either valid with finite samples or refused with a code.
//
// The first byte picks the kind of file the rest becomes: a .wav, .syx or .ir file for the
// importer, or a .cls document for the session. The seed corpus comes from
// seedgen/ir_import_fuzz.cpp.
//
// Alerts go to a recorder: a session whose files cannot be loaded reports them, and a real
// alert window has no place in a fuzzing run.

#include <FuzzSupport.h>
#include <IRFileParser.h>
#include <TestSeams.h>
#include <TonmiraSession.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
using fuzz::check;

juce::File scratchFile(const char* extension)
{
    return fuzz::scratchFolder().getChildFile(juce::String("input") + extension);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static RecordingAlerts alerts;
    static IRFileParser parser { juce::StringArray() };
    static auto record = std::make_unique<IR_DATA>();
    alerts.taken();

    const char* const extensions[] = { ".wav", ".syx", ".ir", ".cls" };
    const int kind = data[0] % 4;
    const juce::File file = scratchFile(extensions[kind]);
    check(file.replaceWithData(data + 1, size - 1));

    if (kind == 3)
    {
        // Paths inside the document may name any file; the result only has to be sane. A
        // session per input: what a loaded document leaves is gone before the process ends.
        TonmiraSession session(nullptr);
        const juce::Result r = session.loadDocument(file);
        (void) r;
        for (int k = 0; k < 9; ++k)
            check(session.getSessionIrs()[k].index == (uint32_t) k);
        return 0;
    }

    IRFileParser::initializeIRData(record.get());
    if (kind == 0)
        parser.parseWavFile(file, record.get());
    else if (kind == 1)
        parser.parseSysexFile(file, record.get());
    else
        parser.parseIrFile(file, record.get());

    if (record->valid)
    {
        check(record->error == eIrErrorNone);
        for (int i = 0; i < IR_DATA::kBufferSize; ++i)
            check(std::isfinite(record->left[i]) && std::isfinite(record->right[i]));
    }
    else
    {
        check(record->error != eIrErrorNone);
        check(record->name == file.getFileName());
    }
    return 0;
}
