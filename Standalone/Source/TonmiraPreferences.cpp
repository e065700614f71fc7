#include "TonmiraPreferences.h"

#include "ZELXmlGuard.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Far above any settings file this application writes.
constexpr size_t kMaxSettingsFileBytes = 1024 * 1024;

// The text fields in the order in which their keys are written, with the folder rule.
struct TEXT_KEY
{
    const char* key;
    juce::String TonmiraPreferences::*field;
    bool isFolder;
};

const TEXT_KEY g_textKeys[] = {
    { "MAIN_WINDOW_STATE", &TonmiraPreferences::mainWindowState, false },
    { "SAVE_DIR_SESSION", &TonmiraPreferences::saveDirSession, true },
    { "LAST_SESSION", &TonmiraPreferences::lastSessionFolder, true },
    { "IR_SEARCH_PATH_BROWSE_DIR", &TonmiraPreferences::irSearchPathBrowseDir, true },
    { "IR_SEARCH_PATHS", &TonmiraPreferences::irSearchPaths, false },
    { "BROWSE_DIR", &TonmiraPreferences::browseDir, true },
    { "BROWSE_REFIR_DIR", &TonmiraPreferences::browseRefIrDir, true },
    { "SAVE_DIR", &TonmiraPreferences::saveDir, true },
    { "IR_CAPTURE_SAVE_DIR", &TonmiraPreferences::irCaptureSaveDir, true },
    { "IR_RENAME_BROWSE_DIR", &TonmiraPreferences::irRenameBrowseDir, true },
    { "COPY_FILENAME_TO_IR_NAME_SOURCE_DIR", &TonmiraPreferences::copyFilenameToIrNameSourceDir, true },
    { "VIV2UZA_SOURCE_DIR", &TonmiraPreferences::viv2UzaSourceDir, true },
    { "VIV2UZA_DEST_DIR", &TonmiraPreferences::viv2UzaDestDir, true },
    { "IR2SYX_SOURCE_DIR", &TonmiraPreferences::ir2SyxSourceDir, true },
    { "IR2SYX_DEST_DIR", &TonmiraPreferences::ir2SyxDestDir, true },
    { "IRPHASEINVERT_SOURCE_DIR", &TonmiraPreferences::irPhaseInvertSourceDir, true },
    { "IRPHASEINVERT_DEST_DIR", &TonmiraPreferences::irPhaseInvertDestDir, true },
    { "RAWSYX2IR_SOURCE_DIR", &TonmiraPreferences::rawSyx2IrSourceDir, true },
    { "RAWSYX2IR_DEST_DIR", &TonmiraPreferences::rawSyx2IrDestDir, true },
    { "IR2RAWSYX_SOURCE_DIR", &TonmiraPreferences::ir2RawSyxSourceDir, true },
    { "IR2RAWSYX_DEST_DIR", &TonmiraPreferences::ir2RawSyxDestDir, true },
    { "BATCHCOMP_SOURCE_DIR", &TonmiraPreferences::batchCompSourceDir, true },
    { "BATCHCOMP_REFIR_DIR", &TonmiraPreferences::batchCompRefIrDir, true },
    { "BATCHCOMP_DEST_DIR", &TonmiraPreferences::batchCompDestDir, true },
};

constexpr const char* kAudioDeviceType = "AUDIO_DEVICE_TYPE";
constexpr const char* kAudioInputDevice = "AUDIO_INPUT_DEVICE";
constexpr const char* kAudioOutputDevice = "AUDIO_OUTPUT_DEVICE";
constexpr const char* kAudioSampleRate = "AUDIO_SAMPLE_RATE";
constexpr const char* kAudioBufferSize = "AUDIO_BUFFER_SIZE";
constexpr const char* kAudioInputChannel = "AUDIO_INPUT_CHANNEL";
constexpr const char* kAudioOutputChannel = "AUDIO_OUTPUT_CHANNEL";
constexpr const char* kEnableAnimation = "ENABLE_ANIMATION";
constexpr const char* kSingleSoloMode = "SINGLE_SOLO_MODE";
constexpr const char* kOutputFormat = "OUTPUT_FORMAT";
constexpr const char* kDefaultProcessingMode = "DEFAULT_PROCESSING_MODE";

// A stored number: the whole text (blanks around it aside) must be one, else the default.
double readNumber(const juce::PropertySet& set, const char* key, double fallback)
{
    const auto text = set.getValue(key).trim();
    if (text.isEmpty())
        return fallback;
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    return (end == utf8.c_str() + utf8.size() && std::isfinite(value)) ? value : fallback;
}

int readInteger(const juce::PropertySet& set, const char* key, int minimum, int maximum, int fallback)
{
    const double value = readNumber(set, key, fallback);
    if (value != std::floor(value) || value < minimum || value > maximum)
        return fallback;
    return (int) value;
}
} // namespace

TonmiraPreferences::TonmiraPreferences() : lock(getSettingsFolder().getChildFile("Prefs Lock").getFullPathName())
{
    // The lock lives in the user's own settings folder: a lock of that name shared by every
    // user of the machine would let one user's file lock out another's settings.
    juce::PropertiesFile::Options storage;
    storage.applicationName = kApplicationName;
    storage.filenameSuffix = kFileSuffix;
    storage.folderName = getSettingsFolder().getFullPathName();
    storage.osxLibrarySubFolder = "Application Support";
    storage.commonToAllUsers = false;
    storage.ignoreCaseOfKeyNames = false;
    storage.storageFormat = juce::PropertiesFile::storeAsXML;
    storage.processLock = &lock;
    setStorageParameters(storage);

    initializeClassVariables();
}

TonmiraPreferences::~TonmiraPreferences()
{
    // The settings object goes while the lock it uses is still there.
    closeFiles();
}

juce::PropertiesFile* TonmiraPreferences::openSettings(bool forSaving)
{
    // The framework's parser is handed the file only once the XML gate has passed it. A file
    // the gate refuses gives the defaults; it is removed only when the fields are saved over it.
    if (!settingsOpened)
    {
        const auto file = getSettingsFile();
        if (file.exists() && ZELXml_ParseFile(file, kMaxSettingsFileBytes) == nullptr)
        {
            if (!forSaving || file.isDirectory() || !file.deleteFile())
                return nullptr;
        }
        settingsOpened = true;
        if (auto* settings = getUserSettings())
        {
            // The framework opens a settings file "common to all users" beside the user's own and
            // reads missing keys from it; with the absolute folder given here, that is the same
            // file. The settings are the user's alone: a key absent from them is absent.
            settings->setFallbackPropertySet(nullptr);
            // Values the framework would parse as XML when it saves them go before anything reads
            // them (see isStorableText), those of keys this application does not know included.
            juce::StringArray unusable;
            const auto& all = settings->getAllProperties();
            for (int i = 0; i < all.size(); ++i)
                if (!isStorableText(all.getAllValues()[i]))
                    unusable.add(all.getAllKeys()[i]);
            for (const auto& key : unusable)
                settings->removeValue(key);
        }
    }
    return getUserSettings();
}

bool TonmiraPreferences::isStorableText(const juce::String& value)
{
    return !value.trimStart().startsWithChar('<');
}

juce::File TonmiraPreferences::getSettingsFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Orvane Audio")
        .getChildFile(kApplicationName);
}

juce::File TonmiraPreferences::getSettingsFile()
{
    return getSettingsFolder().getChildFile(juce::String(kApplicationName) + kFileSuffix);
}

void TonmiraPreferences::initializeClassVariables()
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    for (const auto& k : g_textKeys)
        this->*k.field = k.isFolder ? home : juce::String();

    audio.deviceType = {};
    audio.inputDevice = {};
    audio.outputDevice = {};
    audio.sampleRate = 48000.0;
    audio.bufferSize = 64;
    audio.inputChannels = {};
    audio.outputChannels = {};
    enableAnimation = true;
    singleSoloMode = true;
    outputFormat = 2;
    defaultProcessingMode = 2;
}

juce::StringArray TonmiraPreferences::getKeyNames()
{
    juce::StringArray keys;
    for (const auto& k : g_textKeys)
        keys.add(k.key);
    keys.addArray({ kAudioDeviceType, kAudioInputDevice, kAudioOutputDevice, kAudioSampleRate, kAudioBufferSize,
                    kAudioInputChannel, kAudioOutputChannel, kEnableAnimation, kSingleSoloMode, kOutputFormat,
                    kDefaultProcessingMode });
    return keys;
}

void TonmiraPreferences::load()
{
    initializeClassVariables();

    auto* settings = openSettings(false);
    if (settings == nullptr)
        return;

    for (const auto& k : g_textKeys)
    {
        auto& value = this->*k.field;
        value = settings->getValue(k.key, value);
        if (k.isFolder)
            validateDirectory(value);
    }

    audio.deviceType = settings->getValue(kAudioDeviceType);
    audio.inputDevice = settings->getValue(kAudioInputDevice);
    audio.outputDevice = settings->getValue(kAudioOutputDevice);
    audio.sampleRate = readNumber(*settings, kAudioSampleRate, audio.sampleRate);
    if (audio.sampleRate <= 0.0)
        audio.sampleRate = 48000.0;
    audio.bufferSize = readInteger(*settings, kAudioBufferSize, 1, 1 << 20, audio.bufferSize);
    audio.inputChannels = settings->getValue(kAudioInputChannel);
    audio.outputChannels = settings->getValue(kAudioOutputChannel);
    enableAnimation = readNumber(*settings, kEnableAnimation, enableAnimation ? 1 : 0) != 0.0;
    singleSoloMode = readNumber(*settings, kSingleSoloMode, singleSoloMode ? 1 : 0) != 0.0;
    // The engine and the session read these two as they stand: nothing out of range gets in.
    outputFormat = readInteger(*settings, kOutputFormat, 1, 2, 2);
    defaultProcessingMode = readInteger(*settings, kDefaultProcessingMode, 1, 3, 2);
}

bool TonmiraPreferences::save()
{
    auto* settings = openSettings(true);
    if (settings == nullptr)
        return false;

    // A text the framework would take for XML is stored as empty (see isStorableText).
    const auto storable = [](const juce::String& value) { return isStorableText(value) ? value : juce::String(); };
    for (const auto& k : g_textKeys)
        settings->setValue(k.key, storable(this->*k.field));
    settings->setValue(kAudioDeviceType, storable(audio.deviceType));
    settings->setValue(kAudioInputDevice, storable(audio.inputDevice));
    settings->setValue(kAudioOutputDevice, storable(audio.outputDevice));
    settings->setValue(kAudioSampleRate, audio.sampleRate);
    settings->setValue(kAudioBufferSize, audio.bufferSize);
    settings->setValue(kAudioInputChannel, storable(audio.inputChannels));
    settings->setValue(kAudioOutputChannel, storable(audio.outputChannels));
    settings->setValue(kEnableAnimation, enableAnimation);
    settings->setValue(kSingleSoloMode, singleSoloMode);
    settings->setValue(kOutputFormat, outputFormat);
    settings->setValue(kDefaultProcessingMode, defaultProcessingMode);

    // A settings file that was never written, or that vanished, is written even when the
    // values did not change.
    if (!getSettingsFile().existsAsFile())
        settings->setNeedsToBeSaved(true);
    return settings->saveIfNeeded();
}

juce::File TonmiraPreferences::rememberedFolder(const juce::String& path, const juce::File& fallback)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return fallback;
    const juce::File place(path);
    if (place.isDirectory())
        return place;
    if (place.existsAsFile())
        return place.getParentDirectory();
    return fallback;
}

void TonmiraPreferences::validateDirectory(juce::String& path)
{
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).exists())
        return;
    path = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
}
