// The file names the tools turn into IR names and the names they turn into file names, on
// arbitrary text: no crash, no read out of bounds, and
// - Copy Filename to IR Name: a .syx or .ir file (extension in lower case) takes its file name
//   as IR name, in printable ASCII and cut to the 31 or 64 characters the format holds, and
//   nothing else of the file changes; any other extension leaves the file alone;
// - IR Rename's file rename: a name it accepts gives a file in the same folder, under exactly
//   that name, and the move either happens whole or not at all;
// - Save Mix to File's file name loses exactly the nine characters file systems refuse;
// - Viv2Uza's IR names keep the channel suffix within the 31 characters a device IR holds, and
//   its output paths stay inside the output folder.
//
// Input: [choice] then the name's bytes (UTF-8; bytes that are not are read one character each).

#include <CopyFilenameToIRNameThread.h>
#include <FuzzSupport.h>
#include <Panels/SaveExportDialog.h>
#include <Tools/IRRenameDialog.h>
#include <Viv2UzaThread.h>
#include <ZELFileUtilities.h>
#include <ZELNameUtilities.h>
#include <ZELXmlGuard.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using fuzz::check;

juce::String textFrom(const uint8_t* data, size_t size)
{
    if (ZELXml_IsWellFormedUtf8(data, size))
        return juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    juce::String text;
    for (size_t i = 0; i < size; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(data[i]));
    return text;
}

// A name as a folder listing could give it: no separator, no NUL, not "." or "..".
juce::String asFileName(juce::String text)
{
    text = text.replaceCharacter('/', '_').removeCharacters(juce::String::charToString(0));
    return text == "." || text == ".." ? juce::String() : text;
}

const juce::File& folder()
{
    static const juce::File f = [] {
        auto d = fuzz::scratchFolder().getChildFile("names");
        d.createDirectory();
        return d;
    }();
    return f;
}

// The words of a dump after its name: format byte, samples and cab number.
struct DumpBody
{
    std::vector<uint32_t> words = std::vector<uint32_t>(IR_DEVICE_IR_WORDS);
    uint16_t cab = 0;
};

bool unpackBody(const juce::MemoryBlock& dump, DumpBody& body)
{
    return IR_UnpackSysexToUint(dump, body.words.data(), &body.cab);
}

void checkCopyFilename(const juce::String& fileName)
{
    static const auto dump = fuzz::dumpFromPacker(6, "Old Name");
    static const auto irFile = fuzz::irFileFromWriter("Old Name");
    const auto file = folder().getChildFile(fileName);
    const auto extension = file.getFileExtension();
    const auto stem = file.getFileNameWithoutExtension();
    const bool isSyx = extension.equalsIgnoreCase(".syx");
    auto image = isSyx ? dump : irFile;
    juce::String whyNot;
    const bool renamed = CopyFilenameToIRNameThread::renameImage(file, image, whyNot);
    check(renamed == (extension == ".syx" || extension == ".ir"));
    check(renamed == whyNot.isEmpty());
    if (! renamed)
    {
        check(image == (isSyx ? dump : irFile));
        return;
    }

    // The name as the format holds it: printable ASCII, at most its width.
    const int width = isSyx ? IR_DEVICE_IR_NAME_CHARS : IR_FILE_NAME_CHARS;
    const auto expected = ZELName_ToPrintableAscii(stem).substring(0, width);
    juce::String stored;
    if (isSyx)
    {
        check(IR_ParseNameFromSysex(image, stored));
        check(stored == expected.trim());
        DumpBody before, after;
        check(unpackBody(dump, before) && unpackBody(image, after));
        check(after.cab == before.cab && (after.words[7] >> 24) == (before.words[7] >> 24));
        check(std::memcmp(after.words.data() + 8, before.words.data() + 8, 4 * (IR_DEVICE_IR_WORDS - 8)) == 0);
    }
    else
    {
        check(IR_ParseNameFromIR(image, stored));
        check(stored == expected.trimEnd());
        check(image.getSize() == irFile.getSize());
        check(std::memcmp(static_cast<const char*>(image.getData()) + IR_FILE_NAME_CHARS,
                          static_cast<const char*>(irFile.getData()) + IR_FILE_NAME_CHARS,
                          irFile.getSize() - IR_FILE_NAME_CHARS)
              == 0);
    }
    check(ZELName_IsPrintableAscii(stored) && stored.length() <= width);
}

void checkRenameFile(const juce::String& typed, const juce::String& extension)
{
    const auto name = typed.trim();
    if (! IRRenameDialog::isUsableFileName(name))
        return;
    const auto source = folder().getChildFile("source" + extension);
    const auto target = ZELFile_ChildOf(folder(), name + extension);
    check(target.getParentDirectory() == folder());
    check(target.getFileName() == name + extension);
    if (target == source)
        return;
    check(source.replaceWithText("IR"));
    target.deleteFile();
    if (source.moveFileTo(target))
    {
        check(! source.exists() && target.existsAsFile());
        check(target.deleteFile());
    }
    else
    {
        check(source.existsAsFile() && ! target.exists());
    }
}

void checkExportName(const juce::String& text)
{
    static const juce::String refused = "\\/:*?\"<>|";
    const auto clean = SaveExportDialog::getValidFilename(text);
    check(! clean.containsAnyOf(refused));
    int kept = 0;
    for (auto c : text)
        kept += refused.containsChar(c) ? 0 : 1;
    check(clean.length() == kept);
}

void checkViv2Uza(const juce::String& text, const juce::String& suffix)
{
    const auto irName = IrChannelDumps::makeIrName(text, suffix);
    const int keep = IR_DEVICE_IR_NAME_CHARS - suffix.length();
    check(irName.substring(0, IR_DEVICE_IR_NAME_CHARS).endsWith(suffix));
    check(irName.startsWith(text.substring(0, keep)));

    // A source path as the folder walk gives it: components of the tree below the input root.
    static const auto input = folder().getChildFile("in");
    static const auto output = folder().getChildFile("out");
    static Viv2UzaThread batch({}, 0, input, output, nullptr, eIrModeNone, eOutputFormatStandard);
    juce::StringArray parts;
    for (const auto& part : juce::StringArray::fromTokens(text, "/", ""))
        if (part.isNotEmpty() && part != "." && part != "..")
            parts.add(part);
    if (parts.isEmpty())
        return;
    const auto source = input.getFullPathName() + "/" + parts.joinIntoString("/");
    for (unsigned char model : { (unsigned char) 7, (unsigned char) 2 })
        check(juce::File(batch.getOutputFilePath(source, model)).isAChildOf(output));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const extensions[] = { ".syx", ".ir", ".SYX", ".Ir", ".wav", "" };
    static const char* const suffixes[] = { "", "_L", "_R" };
    const auto extension = juce::String(extensions[data[0] % 6]);
    const auto suffix = juce::String(suffixes[(data[0] / 6) % 3]);
    const auto text = textFrom(data + 1, size - 1);

    checkExportName(text);
    checkViv2Uza(text, suffix);
    const auto name = asFileName(text);
    if (name.isEmpty())
        return 0;
    checkCopyFilename(name + extension);
    checkRenameFile(name, extension);
    return 0;
}
