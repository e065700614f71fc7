// The preferences file on arbitrary bytes: the XML gate, the framework's properties file behind
// it, and the settings read from it. No input may crash, hang or read out of bounds. Whatever the
// file held, the numbers come out within their ranges and every remembered folder names a folder
// or file that exists; saving writes a file that loads back to the same settings, so that a
// second save writes the same bytes.
//
// The process runs with a home folder of its own (HOME and XDG_CONFIG_HOME), where the settings
// file lives and where the seeds' remembered folders are made.

#include <FuzzSupport.h>
#include <TonmiraPreferences.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using fuzz::check;

// Folders the seeds remember (seedgen/preferences_fuzz.cpp), made in the home folder.
const char* const kRememberedFolders[] = { "IRs", "IRs/Cabs & Co", "Sessions", "Ünïcödé Ìrs" };

juce::MemoryBlock savedSettings()
{
    juce::MemoryBlock bytes;
    check(TonmiraPreferences::getSettingsFile().loadFileAsData(bytes));
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The properties file starts its save timer on every change.
    fuzz::useMessageThread();
    const auto home = fuzz::scratchFolder().getChildFile("home");
    check(home.getChildFile(".config").createDirectory().wasOk());
    ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    for (const auto* folder : kRememberedFolders)
        home.getChildFile(juce::CharPointer_UTF8(folder)).createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = TonmiraPreferences::getSettingsFile();
    check(ZELFile_ReplaceContents(file, data, size) == eZELFileWriteOk);

    TonmiraPreferences loaded;
    loaded.load();
    check(loaded.outputFormat == 1 || loaded.outputFormat == 2);
    check(loaded.defaultProcessingMode >= 1 && loaded.defaultProcessingMode <= 3);
    check(std::isfinite(loaded.audio.sampleRate) && loaded.audio.sampleRate > 0.0);
    check(loaded.audio.bufferSize >= 1 && loaded.audio.bufferSize <= (1 << 20));
    for (const auto* folder : { &loaded.saveDirSession, &loaded.lastSessionFolder, &loaded.browseDir, &loaded.saveDir,
                                &loaded.viv2UzaSourceDir, &loaded.batchCompDestDir, &loaded.irPhaseInvertDestDir })
        check(juce::File::isAbsolutePath(*folder) && juce::File(*folder).exists());

    check(loaded.save());
    const auto first = savedSettings();

    TonmiraPreferences reloaded;
    reloaded.load();
    check(reloaded.outputFormat == loaded.outputFormat && reloaded.defaultProcessingMode == loaded.defaultProcessingMode
          && reloaded.audio.bufferSize == loaded.audio.bufferSize && reloaded.enableAnimation == loaded.enableAnimation
          && reloaded.singleSoloMode == loaded.singleSoloMode && reloaded.irSearchPaths == loaded.irSearchPaths
          && reloaded.mainWindowState == loaded.mainWindowState && reloaded.browseDir == loaded.browseDir);
    // A change forces the save, which must write what the first one wrote.
    reloaded.audio.bufferSize = reloaded.audio.bufferSize == 64 ? 128 : 64;
    check(reloaded.save());
    reloaded.audio.bufferSize = loaded.audio.bufferSize;
    check(reloaded.save());
    check(savedSettings() == first);
    return 0;
}
