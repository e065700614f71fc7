#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The application's one settings store: a per-user properties file of 35 keys, mirrored in
// 35 public fields. The central component loads the file once at start and saves it once on
// the way out; between the two every part reads and writes the fields directly.
//
// The file is "Tonmira 3.settings" in "Application Support/Orvane Audio/Tonmira 3" of the
// user's application data folder (~/.config here), in the framework's XML properties format,
// with case-sensitive key names. A remembered folder that is empty or gone loads as the home
// folder; a value that is not a number, or a number out of range, loads as its default.
class TonmiraPreferences : public juce::ApplicationProperties
{
public:
    static constexpr const char* kApplicationName = "Tonmira 3";
    static constexpr const char* kFileSuffix = ".settings";
    static constexpr int kKeyCount = 35;

    TonmiraPreferences();
    ~TonmiraPreferences();

    // The folder of the settings file (also home to the single-instance lock), and the file.
    static juce::File getSettingsFolder();
    static juce::File getSettingsFile();

    // Puts every field to its default: the values a missing file gives.
    void initializeClassVariables();

    // Reads the file; keys that are absent or unusable keep their defaults. A file that is
    // not a properties file (or not well-formed) gives the defaults, and is replaced by the
    // next save.
    void load();

    // Writes all 35 fields under their keys and saves the file when anything changed.
    // True when the file holds the fields afterwards.
    bool save();

    // Leaves a path naming something that exists on disk as it is; anything else becomes
    // the full path of the user's home folder.
    static void validateDirectory(juce::String& path);

    // The folder a remembered place stands for, for a chooser to open at or a file to be saved
    // in: the folder the path names, or the folder of the file it names; the fallback for a path
    // that is empty, relative or names nothing on disk. Every folder preference is read so.
    static juce::File rememberedFolder(const juce::String& path, const juce::File& fallback);

    // The key names, in the order in which save writes them.
    static juce::StringArray getKeyNames();

    // Whether a text can be kept in the file as it is. The framework's properties file hands
    // every value it saves to its XML parser, unguarded, and stores one that parses as a child
    // element: a text that begins with "<" (blanks aside) would come back reformatted, or lose
    // parts, or (a processing instruction between texts, deep nesting) hang or overflow the
    // parser while the application quits. No text this application writes begins so; one read
    // from the file is taken as absent, and one set while it runs is saved as empty.
    static bool isStorableText(const juce::String& value);

    juce::String mainWindowState;                // MAIN_WINDOW_STATE: the main window's place
    juce::String lastSessionFolder;              // LAST_SESSION
    juce::String saveDirSession;                 // SAVE_DIR_SESSION
    juce::String irSearchPathBrowseDir;          // IR_SEARCH_PATH_BROWSE_DIR
    juce::String irSearchPaths;                  // IR_SEARCH_PATHS: folders joined with ";"
    juce::String browseDir;                      // BROWSE_DIR
    juce::String saveDir;                        // SAVE_DIR
    juce::String browseRefIrDir;                 // BROWSE_REFIR_DIR
    juce::String irCaptureSaveDir;               // IR_CAPTURE_SAVE_DIR
    juce::String irRenameBrowseDir;              // IR_RENAME_BROWSE_DIR
    juce::String copyFilenameToIrNameSourceDir;  // COPY_FILENAME_TO_IR_NAME_SOURCE_DIR
    juce::String viv2UzaSourceDir;               // VIV2UZA_SOURCE_DIR
    juce::String viv2UzaDestDir;                 // VIV2UZA_DEST_DIR
    juce::String ir2SyxSourceDir;                // IR2SYX_SOURCE_DIR
    juce::String ir2SyxDestDir;                  // IR2SYX_DEST_DIR
    juce::String rawSyx2IrSourceDir;             // RAWSYX2IR_SOURCE_DIR (kept, read by nothing)
    juce::String rawSyx2IrDestDir;               // RAWSYX2IR_DEST_DIR (kept, read by nothing)
    juce::String ir2RawSyxSourceDir;             // IR2RAWSYX_SOURCE_DIR (kept, read by nothing)
    juce::String ir2RawSyxDestDir;               // IR2RAWSYX_DEST_DIR (kept, read by nothing)
    juce::String batchCompSourceDir;             // BATCHCOMP_SOURCE_DIR
    juce::String batchCompRefIrDir;              // BATCHCOMP_REFIR_DIR
    juce::String batchCompDestDir;               // BATCHCOMP_DEST_DIR
    juce::String irPhaseInvertSourceDir;         // IRPHASEINVERT_SOURCE_DIR
    juce::String irPhaseInvertDestDir;           // IRPHASEINVERT_DEST_DIR

    // The Live Mode audio set-up. An empty device type means it was never set up.
    struct
    {
        juce::String deviceType;      // AUDIO_DEVICE_TYPE
        juce::String inputDevice;     // AUDIO_INPUT_DEVICE
        juce::String outputDevice;    // AUDIO_OUTPUT_DEVICE
        double sampleRate = 48000.0;  // AUDIO_SAMPLE_RATE
        int bufferSize = 64;          // AUDIO_BUFFER_SIZE
        juce::String inputChannels;   // AUDIO_INPUT_CHANNEL: base-10 bit mask
        juce::String outputChannels;  // AUDIO_OUTPUT_CHANNEL: base-10 bit mask
    } audio;

    bool enableAnimation = true;      // ENABLE_ANIMATION
    bool singleSoloMode = true;       // SINGLE_SOLO_MODE
    int outputFormat = 2;             // OUTPUT_FORMAT: TONMIRA_OUTPUT_FORMAT_ID, 1 or 2
    int defaultProcessingMode = 2;    // DEFAULT_PROCESSING_MODE: IR_PROCESSING_MODE, 1 to 3

private:
    juce::PropertiesFile* openSettings(bool forSaving);

    juce::InterProcessLock lock;
    bool settingsOpened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraPreferences)
};
