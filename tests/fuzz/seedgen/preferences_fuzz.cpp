// Seeds of preferences_fuzz: settings files written by the preferences themselves, with the
// defaults, with every field set (remembered folders that exist wherever the fuzzer runs, search
// paths, an audio set-up, the window's place) and with the numbers at the ends of their ranges.

#include <FuzzSupport.h>
#include <TonmiraPreferences.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
bool saveSeed(const fuzz::SeedFolder& seeds, const std::string& name,
              const std::function<void(TonmiraPreferences&)>& fill)
{
    TonmiraPreferences::getSettingsFile().deleteFile();
    juce::MemoryBlock bytes;
    {
        TonmiraPreferences preferences;
        preferences.load();
        fill(preferences);
        if (! preferences.save())
            return false;
    }
    return TonmiraPreferences::getSettingsFile().loadFileAsData(bytes) && seeds.write(name, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    // A home of its own, so that the user's settings are neither read nor written.
    const auto home = fuzz::scratchFolder().getChildFile("home");
    home.getChildFile(".config").createDirectory();
    ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);

    // Folders that exist in every run: the session fixture's and the system's temporary folder.
    const auto fixture = fuzz::sessionFiles().folder.getFullPathName();
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName();

    const bool ok =
        saveSeed(seeds, "defaults", [](TonmiraPreferences&) {})
        && saveSeed(seeds, "every_field",
                    [&](TonmiraPreferences& p) {
                        p.mainWindowState = "20 30 1026 674";
                        p.saveDirSession = fixture;
                        p.lastSessionFolder = fixture;
                        p.irSearchPathBrowseDir = temp;
                        p.irSearchPaths = fixture + ";" + temp + ";/gone/Cab Packs;" + juce::String(juce::CharPointer_UTF8("Ünïcödé;"));
                        p.browseDir = fixture;
                        p.saveDir = temp;
                        p.browseRefIrDir = fuzz::sessionFiles().irFile.getFullPathName();
                        p.irRenameBrowseDir = fuzz::sessionFiles().dump.getFullPathName();
                        p.viv2UzaSourceDir = fixture;
                        p.batchCompRefIrDir = temp;
                        p.audio.deviceType = "ALSA";
                        p.audio.inputDevice = "USB Audio <hw:2,0>";
                        p.audio.outputDevice = "USB Audio & Co";
                        p.audio.sampleRate = 44100.0;
                        p.audio.bufferSize = 256;
                        p.audio.inputChannels = "3";
                        p.audio.outputChannels = "18446744073709551615";
                        p.enableAnimation = false;
                        p.singleSoloMode = false;
                        p.outputFormat = 1;
                        p.defaultProcessingMode = 3;
                    })
        && saveSeed(seeds, "numbers_at_their_ends", [](TonmiraPreferences& p) {
               p.audio.sampleRate = 768000.0;
               p.audio.bufferSize = 1 << 20;
               p.outputFormat = 2;
               p.defaultProcessingMode = 1;
           });
    std::printf("preferences seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
