// The IR search path list as the preferences file holds it, and the search for a session's
// moved files in those folders, on arbitrary text: no crash, no read out of bounds, no walk that
// never ends, and
// - the stored text splits at every ";" into pieces that join back into the same text;
// - a file found for a name is a regular file of exactly that name inside the folders searched;
// - a name present in the first usable folder itself is found there (each folder is searched
//   before its subfolders, the folders in their order).
//
// Input: the stored list, a 0 byte, then the paths a session document holds, one a line.
// Each piece of the list is taken as a folder of a small tree made for the run (links to other
// folders of the tree and a link loop among them); the document's paths give the names looked for,
// as the session opener takes them.

#include <FuzzSupport.h>
#include <TonmiraSessionOpener.h>
#include <Tools/IRSearchPathDialog.h>
#include <ZELXmlGuard.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using fuzz::check;

constexpr int kMaxFolders = 48;

juce::String resolved(const juce::File& file)
{
    char buffer[PATH_MAX];
    return ::realpath(file.getFullPathName().toRawUTF8(), buffer) != nullptr ? juce::String::fromUTF8(buffer)
                                                                              : juce::String();
}

// The tree: files of the same name at several depths, a link to a sibling folder and a loop.
const juce::File& tree()
{
    static const juce::File root = [] {
        const auto r = fuzz::scratchFolder().getChildFile("tree");
        for (const char* file : { "a/Cab.wav", "a/sub/Other.syx", "a/sub/Cab.wav", "b/Cab.wav", "b/c/d/Deep.ir",
                                  "Ünï cöde/Mono Cab.ir", "e/Other.syx" })
        {
            const auto f = r.getChildFile(juce::CharPointer_UTF8(file));
            f.getParentDirectory().createDirectory();
            check(f.replaceWithText("IR"));
        }
        r.getChildFile("b/to-a").createSymbolicLink(r.getChildFile("a"), true);
        r.getChildFile("a/sub/loop").createSymbolicLink(r.getChildFile("a"), true);
        r.getChildFile("e/Cab.wav").createDirectory(); // a folder named like a file looked for
        return r;
    }();
    return root;
}

juce::String textFrom(const uint8_t* data, size_t size)
{
    if (ZELXml_IsWellFormedUtf8(data, size))
        return juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    juce::String text;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            text += juce::String::charToString(static_cast<juce::juce_wchar>(data[i]));
    return text;
}

// A piece of the list as a folder of the tree; pieces that climb out of it are left out.
bool folderInTree(const juce::String& piece, juce::String& folder)
{
    for (const auto& part : juce::StringArray::fromTokens(piece, "/", ""))
        if (part == "..")
            return false;
    folder = tree().getFullPathName() + (piece.startsWithChar('/') ? "" : "/") + piece;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const auto stored = textFrom(data, split);
    const auto documentText = split < size ? textFrom(data + split + 1, size - split - 1) : juce::String();

    const auto pieces = IRSearchPathDialog::splitSearchPaths(stored);
    check(pieces.isEmpty() == stored.isEmpty());
    check(pieces.joinIntoString(";") == stored);
    int separators = 0;
    for (auto c : stored)
        separators += c == ';' ? 1 : 0;
    check(stored.isEmpty() || pieces.size() == separators + 1);

    juce::StringArray folders;
    for (const auto& piece : pieces)
    {
        juce::String folder;
        if (folders.size() < kMaxFolders && folderInTree(piece, folder))
            folders.add(folder);
    }
    // The opener looks for each file by the name its path ends in.
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines(documentText))
        names.add(line.fromLastOccurrenceOf("/", false, false));

    const auto found = TonmiraSessionOpener::findInFolders(names, folders);
    check(found.size() == names.size());
    const auto root = resolved(tree()) + "/";
    juce::File first;
    for (const auto& folder : folders)
        if (juce::File(folder).isDirectory())
        {
            first = juce::File(folder);
            break;
        }
    for (int i = 0; i < names.size(); ++i)
    {
        if (found[i] != juce::File())
        {
            check(names[i].isNotEmpty() && found[i].getFileName() == names[i]);
            check(ZELFile_IsRegularFile(found[i]) && resolved(found[i]).startsWith(root));
        }
        if (first != juce::File() && names[i].isNotEmpty() && ZELFile_IsRegularFile(first.getChildFile(names[i]))
            && first.getChildFile(names[i]).getFileName() == names[i])
            check(found[i] == first.getChildFile(names[i]));
    }
    return 0;
}
