// Seeds of session_fuzz: session documents saved by the session itself, holding the files of
// fuzz::sessionFiles() (each kind of IR file, a stereo file's left and right channel, the
// reference slot), files that are gone, settings at the ends of their ranges, a series mix, and
// names with the characters XML escapes.

#include <FuzzSupport.h>
#include <IRFileParser.h>
#include <TonmiraSession.h>

#include <cstdio>
#include <functional>

namespace
{
// Each seed gets a new session, so no setting of one seed carries into the next; the document is
// saved to a temporary .cls file, read back as bytes and written as the seed, and the temporary
// file is deleted whether or not those steps succeeded.
bool saveSeed(const fuzz::SeedFolder& seeds, const std::string& name, const std::function<void(TonmiraSession&)>& fill)
{
    auto session = std::make_unique<TonmiraSession>(nullptr);
    fill(*session);
    const auto scratch = juce::File::createTempFile(".cls");
    juce::MemoryBlock bytes;
    // Short-circuits: a failed save skips the read, and a failed read skips the seed write, so the
    // seed is never written from partial bytes.
    const bool ok = session->saveDocument(scratch).wasOk() && scratch.loadFileAsData(bytes) && seeds.write(name, bytes);
    scratch.deleteFile();
    return ok;
}

// Imports the files into slots from first on, the stereo file's channel as given.
void load(TonmiraSession& session, const juce::StringArray& paths, int first, uint32_t stereoChannel)
{
    IRFileParser parser(paths);
    parser.parseFiles();
    juce::Array<IR_DATA*> records;
    parser.getIrData(records);
    // Only stereo records take the given channel; mono records keep the one the parser gave them.
    for (auto* r : records)
        if (r->stereo)
            r->channel = stereoChannel;
    session.loadIrs(records, first);
}

juce::StringArray pathOf(const juce::File& file)
{
    juce::StringArray paths;
    paths.add(file.getFullPathName());
    return paths;
}
} // namespace

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    const auto& files = fuzz::sessionFiles();
    juce::StringArray all;
    // The four fixture files in a fixed order, so a load from slot 0 fills slots in the order mono
    // WAV, stereo WAV, dump, .ir file.
    for (const auto& f : { files.monoWav, files.stereoWav, files.dump, files.irFile })
        all.add(f.getFullPathName());

    const bool ok =
        saveSeed(seeds, "empty", [](TonmiraSession&) {})
        && saveSeed(seeds, "every_kind_of_file",
                    [&](TonmiraSession& s) {
                        load(s, all, 0, 1);
                        // These values sit on the ends of the ranges the session target checks:
                        // level -68 and 12, delay 1, low cut 200, high cut 2000 and dephase at
                        // kMaxDephase.
                        s.setLevel(0, -68.0);
                        s.setLevel(1, 12.0);
                        s.setDelay(2, 1.0);
                        s.setLowCut(3, 200.0);
                        s.setHighCut(0, 2000.0);
                        s.setDephase(1, TonmiraSession::kMaxDephase);
                        s.setMute(2, true);
                        s.setSolo(3, true);
                        s.setPhase(0, true);
                        s.setIrProcessingMode(1, eIrModeAutoTrim);
                        s.setIrProcessingMode(2, eIrModeNone);
                    })
        && saveSeed(seeds, "stereo_right_series_reference",
                    [&](TonmiraSession& s) {
                        load(s, pathOf(files.stereoWav), 5, 2);
                        load(s, pathOf(files.irFile), 8, 1);
                        s.setMute(8, true);
                        s.setSerialMix(true);
                    })
        && saveSeed(seeds, "stereo_channel_not_chosen",
                    [&](TonmiraSession& s) { load(s, pathOf(files.stereoWav), 0, 3); })
        && saveSeed(seeds, "files_gone_and_odd_names", [&](TonmiraSession& s) {
               load(s, all, 2, 1);
               // Holds each of the characters XML escapes: <, >, &, double and single quote.
               s.setName(2, "Cab <4x12> & \"V30\" 'edge'");
               s.setName(3, juce::CharPointer_UTF8("Kabinett Ünïcödé \xe2\x80\x94 dry"));
               // Built by hand rather than parsed, because its path names a file that the fixture
               // folder never gets.
               IR_DATA gone;
               gone.valid = true;
               gone.path = files.folder.getChildFile("Gone Cab.wav").getFullPathName();
               gone.name = "Gone Cab.wav";
               gone.fileType = 3;
               gone.sampleCount = 8192;
               s.loadIrs({ &gone }, 7);
           });
    std::printf("session seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
