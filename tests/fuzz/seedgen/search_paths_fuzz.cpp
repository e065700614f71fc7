// Seeds of search_paths_fuzz: search path lists as the search path editor stores them (folders
// joined with ";", in the target's tree and outside it), a 0 byte, then the file paths of a
// session document as the session saves them, whose files moved into the tree.

#include <FuzzSupport.h>
#include <TonmiraSession.h>

#include <cstdio>
#include <initializer_list>
#include <memory>

namespace
{
juce::StringArray list(std::initializer_list<const char*> utf8)
{
    juce::StringArray texts;
    for (const auto* text : utf8)
        texts.add(juce::CharPointer_UTF8(text));
    return texts;
}

juce::MemoryBlock seed(std::initializer_list<const char*> folderList, std::initializer_list<const char*> fileList)
{
    const auto folders = list(folderList);
    const auto files = list(fileList);
    // The document's paths, as the session writes them.
    auto owned = std::make_unique<TonmiraSession>(nullptr);
    auto& session = *owned;
    for (int k = 0; k < files.size(); ++k)
    {
        IR_DATA record;
        record.valid = true;
        record.path = files[k];
        record.name = juce::File(files[k]).getFileName();
        record.sampleCount = 2040;
        session.loadIrs({ &record }, k);
    }
    juce::StringArray paths;
    for (int k = 0; k < TonmiraSession::kMaxSlots; ++k)
    {
        juce::String path;
        session.getPath(k, path);
        if (path.isNotEmpty())
            paths.add(path);
    }
    const auto stored = folders.joinIntoString(";");
    juce::MemoryBlock bytes(stored.toRawUTF8(), stored.getNumBytesAsUTF8());
    bytes.append("\0", 1);
    const auto document = paths.joinIntoString("\n");
    bytes.append(document.toRawUTF8(), document.getNumBytesAsUTF8());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    const bool ok =
        seeds.write("two_folders", seed({ "b", "a" }, { "/old/Cabs/Cab.wav", "/old/Cabs/Deep.ir" }))
        && seeds.write("links_and_loops", seed({ "b/to-a", "a/sub/loop/sub", "/e" },
                                               { "/Volumes/IRs/Other.syx", "/x/Cab.wav", "/x/Missing.wav" }))
        && seeds.write("odd_pieces", seed({ "", "Ünï cöde", "../a", "a//sub/", "gone", "" },
                                          { "/home/u/Ünï cöde/Mono Cab.ir", "relative/Cab.wav" }))
        && seeds.write("no_document", seed({ "a;b" }, {}));
    std::printf("search path seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
