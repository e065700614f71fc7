/*
 * Tests the preferences object against a settings file under a temporary home folder. The cases
 * cover defaults with no file, the exact save path and key order, a round trip of all 35 keys, and
 * stored values too poor to use falling back to defaults. They also cover XML-like values being
 * dropped, case-sensitive keys, unreadable files and a settings folder that cannot be made.
 * Helpers write a properties-format file directly, read the saved file back in order, and turn
 * every field of the object into text by key, so a whole object compares with one map equality.
 */
#include "ScopedHome.h"
#include "TonmiraPreferences.h"
#include "ZELXmlGuard.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::File settingsPath(const ScopedHome& home)
{
    // The settings file expected below the scoped home; one test compares it with getSettingsFile,
    // so the two must agree.
    return home.get().getChildFile(".config/Application Support/Orvane Audio/Tonmira 3/Tonmira 3.settings");
}

// Writes a settings file in the framework's properties format with the given keys.
void writeSettings(const ScopedHome& home, const std::map<juce::String, juce::String>& values)
{
    // A PROPERTIES root with one VALUE child per key, each holding name and val attributes; keys
    // come out in the map's sorted order.
    juce::XmlElement root("PROPERTIES");
    for (const auto& [key, value] : values)
    {
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", key);
        e->setAttribute("val", value);
    }
    const auto file = settingsPath(home);
    // createDirectory also makes the missing parent folders; failing to make them, or to write the
    // file, stops the test.
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(root.writeTo(file));
}

// The saved file's keys in file order, and their values.
juce::StringPairArray readSavedValues(const ScopedHome& home)
{
    juce::StringPairArray out;
    // A missing or unparsable file yields an empty array, and StringPairArray keeps keys in
    // insertion order, so the result follows the file.
    if (auto xml = ZELXml_ParseFile(settingsPath(home), 1 << 20))
        for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
            out.set(e->getStringAttribute("name"), e->getStringAttribute("val"));
    return out;
}

// Every value of the object, by key, as text (numbers as they would be compared).
std::map<juce::String, juce::String> fieldsByKey(const TonmiraPreferences& p)
{
    // Numbers are turned into text the way the tests compare them: the sample rate with one
    // decimal place, so 48000 becomes "48000.0", and each boolean as "1" or "0".
    return {
        { "MAIN_WINDOW_STATE", p.mainWindowState },
        { "SAVE_DIR_SESSION", p.saveDirSession },
        { "LAST_SESSION", p.lastSessionFolder },
        { "IR_SEARCH_PATH_BROWSE_DIR", p.irSearchPathBrowseDir },
        { "IR_SEARCH_PATHS", p.irSearchPaths },
        { "BROWSE_DIR", p.browseDir },
        { "BROWSE_REFIR_DIR", p.browseRefIrDir },
        { "SAVE_DIR", p.saveDir },
        { "IR_CAPTURE_SAVE_DIR", p.irCaptureSaveDir },
        { "IR_RENAME_BROWSE_DIR", p.irRenameBrowseDir },
        { "COPY_FILENAME_TO_IR_NAME_SOURCE_DIR", p.copyFilenameToIrNameSourceDir },
        { "VIV2UZA_SOURCE_DIR", p.viv2UzaSourceDir },
        { "VIV2UZA_DEST_DIR", p.viv2UzaDestDir },
        { "IR2SYX_SOURCE_DIR", p.ir2SyxSourceDir },
        { "IR2SYX_DEST_DIR", p.ir2SyxDestDir },
        { "IRPHASEINVERT_SOURCE_DIR", p.irPhaseInvertSourceDir },
        { "IRPHASEINVERT_DEST_DIR", p.irPhaseInvertDestDir },
        { "RAWSYX2IR_SOURCE_DIR", p.rawSyx2IrSourceDir },
        { "RAWSYX2IR_DEST_DIR", p.rawSyx2IrDestDir },
        { "IR2RAWSYX_SOURCE_DIR", p.ir2RawSyxSourceDir },
        { "IR2RAWSYX_DEST_DIR", p.ir2RawSyxDestDir },
        { "BATCHCOMP_SOURCE_DIR", p.batchCompSourceDir },
        { "BATCHCOMP_REFIR_DIR", p.batchCompRefIrDir },
        { "BATCHCOMP_DEST_DIR", p.batchCompDestDir },
        { "AUDIO_DEVICE_TYPE", p.audio.deviceType },
        { "AUDIO_INPUT_DEVICE", p.audio.inputDevice },
        { "AUDIO_OUTPUT_DEVICE", p.audio.outputDevice },
        { "AUDIO_SAMPLE_RATE", juce::String(p.audio.sampleRate, 1) },
        { "AUDIO_BUFFER_SIZE", juce::String(p.audio.bufferSize) },
        { "AUDIO_INPUT_CHANNEL", p.audio.inputChannels },
        { "AUDIO_OUTPUT_CHANNEL", p.audio.outputChannels },
        { "ENABLE_ANIMATION", p.enableAnimation ? "1" : "0" },
        { "SINGLE_SOLO_MODE", p.singleSoloMode ? "1" : "0" },
        { "OUTPUT_FORMAT", juce::String(p.outputFormat) },
        { "DEFAULT_PROCESSING_MODE", juce::String(p.defaultProcessingMode) },
    };
}

// The 22 keys that name remembered folders; together with the 13 other keys in the defaults there
// are 35.
const char* const kFolderKeys[] = {
    "SAVE_DIR_SESSION", "LAST_SESSION", "IR_SEARCH_PATH_BROWSE_DIR", "BROWSE_DIR", "BROWSE_REFIR_DIR", "SAVE_DIR",
    "IR_CAPTURE_SAVE_DIR", "IR_RENAME_BROWSE_DIR", "COPY_FILENAME_TO_IR_NAME_SOURCE_DIR", "VIV2UZA_SOURCE_DIR",
    "VIV2UZA_DEST_DIR", "IR2SYX_SOURCE_DIR", "IR2SYX_DEST_DIR", "IRPHASEINVERT_SOURCE_DIR", "IRPHASEINVERT_DEST_DIR",
    "RAWSYX2IR_SOURCE_DIR", "RAWSYX2IR_DEST_DIR", "IR2RAWSYX_SOURCE_DIR", "IR2RAWSYX_DEST_DIR", "BATCHCOMP_SOURCE_DIR",
    "BATCHCOMP_REFIR_DIR", "BATCHCOMP_DEST_DIR",
};

std::map<juce::String, juce::String> expectedDefaults(const ScopedHome& home)
{
    std::map<juce::String, juce::String> d = {
        { "MAIN_WINDOW_STATE", "" },     { "IR_SEARCH_PATHS", "" },       { "AUDIO_DEVICE_TYPE", "" },
        { "AUDIO_INPUT_DEVICE", "" },    { "AUDIO_OUTPUT_DEVICE", "" },   { "AUDIO_SAMPLE_RATE", "48000.0" },
        { "AUDIO_BUFFER_SIZE", "64" },   { "AUDIO_INPUT_CHANNEL", "" },   { "AUDIO_OUTPUT_CHANNEL", "" },
        { "ENABLE_ANIMATION", "1" },     { "SINGLE_SOLO_MODE", "1" },     { "OUTPUT_FORMAT", "2" },
        { "DEFAULT_PROCESSING_MODE", "2" },
    };
    // Every folder key defaults to the home path.
    for (auto* key : kFolderKeys)
        d[key] = home.path();
    return d;
}
} // namespace

TEST(TonmiraPreferencesTest, WithoutAFileEveryKeyHasItsDefaultAndSaveWritesThemAtTheExactPath)
{
    ScopedHome home;
    const auto expected = expectedDefaults(home);
    // 22 folder keys plus 13 others.
    ASSERT_EQ(expected.size(), 35u);

    // Before load (an object that never finds a file) and after.
    TonmiraPreferences prefs;
    // A new object already holds the defaults, and loading with no file leaves them as they are.
    EXPECT_EQ(fieldsByKey(prefs), expected);
    prefs.load();
    EXPECT_EQ(fieldsByKey(prefs), expected);
    EXPECT_FALSE(settingsPath(home).exists()); // nothing is written before save

    EXPECT_EQ(TonmiraPreferences::getSettingsFile(), settingsPath(home));
    ASSERT_TRUE(prefs.save());
    ASSERT_TRUE(settingsPath(home).existsAsFile());

    const auto saved = readSavedValues(home);
    // The saved keys must match getKeyNames in both content and order.
    EXPECT_EQ(saved.getAllKeys(), TonmiraPreferences::getKeyNames()); // all 35, in the written order
    EXPECT_EQ(saved.size(), 35);
    EXPECT_EQ(saved["ENABLE_ANIMATION"], "1");
    EXPECT_EQ(saved["OUTPUT_FORMAT"], "2");
    EXPECT_EQ(saved["VIV2UZA_SOURCE_DIR"], home.path());

    // Nothing changed: a second save needs no writing and succeeds.
    EXPECT_TRUE(prefs.save());
}

TEST(TonmiraPreferencesTest, EveryFieldSurvivesARoundTrip)
{
    ScopedHome home;
    std::map<juce::String, juce::String> written;
    {
        // Lives in an inner scope, so this object is destroyed before a second one loads the file.
        TonmiraPreferences prefs;
        prefs.load();
        // Each folder key gets a folder of its own that exists.
        for (auto* key : kFolderKeys)
        {
            // Each folder is actually created, because a stored folder that does not exist loads
            // as home.
            const auto folder = home.get().getChildFile(juce::String("folder ") + key);
            ASSERT_TRUE(folder.createDirectory());
            written[key] = folder.getFullPathName();
        }
        prefs.saveDirSession = written["SAVE_DIR_SESSION"];
        prefs.lastSessionFolder = written["LAST_SESSION"];
        prefs.irSearchPathBrowseDir = written["IR_SEARCH_PATH_BROWSE_DIR"];
        prefs.browseDir = written["BROWSE_DIR"];
        prefs.browseRefIrDir = written["BROWSE_REFIR_DIR"];
        prefs.saveDir = written["SAVE_DIR"];
        prefs.irCaptureSaveDir = written["IR_CAPTURE_SAVE_DIR"];
        prefs.irRenameBrowseDir = written["IR_RENAME_BROWSE_DIR"];
        prefs.copyFilenameToIrNameSourceDir = written["COPY_FILENAME_TO_IR_NAME_SOURCE_DIR"];
        prefs.viv2UzaSourceDir = written["VIV2UZA_SOURCE_DIR"];
        prefs.viv2UzaDestDir = written["VIV2UZA_DEST_DIR"];
        prefs.ir2SyxSourceDir = written["IR2SYX_SOURCE_DIR"];
        prefs.ir2SyxDestDir = written["IR2SYX_DEST_DIR"];
        prefs.irPhaseInvertSourceDir = written["IRPHASEINVERT_SOURCE_DIR"];
        prefs.irPhaseInvertDestDir = written["IRPHASEINVERT_DEST_DIR"];
        prefs.rawSyx2IrSourceDir = written["RAWSYX2IR_SOURCE_DIR"];
        prefs.rawSyx2IrDestDir = written["RAWSYX2IR_DEST_DIR"];
        prefs.ir2RawSyxSourceDir = written["IR2RAWSYX_SOURCE_DIR"];
        prefs.ir2RawSyxDestDir = written["IR2RAWSYX_DEST_DIR"];
        prefs.batchCompSourceDir = written["BATCHCOMP_SOURCE_DIR"];
        prefs.batchCompRefIrDir = written["BATCHCOMP_REFIR_DIR"];
        prefs.batchCompDestDir = written["BATCHCOMP_DEST_DIR"];
        // Chained assignment sets the field and records the text expected after the reload in one
        // step.
        prefs.mainWindowState = written["MAIN_WINDOW_STATE"] = "120 80 1026 674";
        prefs.irSearchPaths = written["IR_SEARCH_PATHS"] = "/gone/a;/gone/b";
        prefs.audio.deviceType = written["AUDIO_DEVICE_TYPE"] = "ALSA";
        // Holds characters that XML must escape, to check that they survive the save and load.
        prefs.audio.inputDevice = written["AUDIO_INPUT_DEVICE"] = "In <1> & \"2\"";
        prefs.audio.outputDevice = written["AUDIO_OUTPUT_DEVICE"] = "Out";
        prefs.audio.sampleRate = 44100.0;
        // 44100.0 written with one decimal place reads back as "44100.0".
        written["AUDIO_SAMPLE_RATE"] = "44100.0";
        prefs.audio.bufferSize = 256;
        written["AUDIO_BUFFER_SIZE"] = "256";
        prefs.audio.inputChannels = written["AUDIO_INPUT_CHANNEL"] = "3";
        prefs.audio.outputChannels = written["AUDIO_OUTPUT_CHANNEL"] = "12";
        prefs.enableAnimation = false;
        written["ENABLE_ANIMATION"] = "0";
        prefs.singleSoloMode = false;
        written["SINGLE_SOLO_MODE"] = "0";
        prefs.outputFormat = 1;
        written["OUTPUT_FORMAT"] = "1";
        prefs.defaultProcessingMode = 3;
        written["DEFAULT_PROCESSING_MODE"] = "3";
        // All 35 keys now hold values other than their defaults.
        ASSERT_EQ(written.size(), 35u);
        ASSERT_TRUE(prefs.save());
    }
    TonmiraPreferences again;
    again.load();
    EXPECT_EQ(fieldsByKey(again), written);
}

TEST(TonmiraPreferencesTest, StoredValuesThatCannotBeUsedLoadAsTheirDefaults)
{
    ScopedHome home;
    const auto existing = home.get().getChildFile("kept");
    ASSERT_TRUE(existing.createDirectory());
    const auto aFile = home.get().getChildFile("last.cls");
    ASSERT_TRUE(aFile.replaceWithText("x"));

    // Each case stores one key by itself, loads it, and expects the listed text for that key.
    struct Case
    {
        const char* key;
        const char* stored;
        juce::String loaded;
    };
    const Case cases[] = {
        // Remembered folders: gone, empty or relative read as home; an existing folder or file stays.
        { "VIV2UZA_SOURCE_DIR", "/no/such/folder", home.path() },
        { "SAVE_DIR", "", home.path() },
        { "BROWSE_DIR", "relative/folder", home.path() },
        { "SAVE_DIR_SESSION", existing.getFullPathName().toRawUTF8(), existing.getFullPathName() },
        { "LAST_SESSION", aFile.getFullPathName().toRawUTF8(), aFile.getFullPathName() },
        // Texts without the folder rule are taken as they are, unless the framework would take
        // them for XML when it saves them: no text of this application begins with "<".
        { "IR_SEARCH_PATHS", "/gone/a;/gone/b", "/gone/a;/gone/b" },
        { "MAIN_WINDOW_STATE", "garbage", "garbage" },
        { "AUDIO_OUTPUT_DEVICE", "USB <2> & Co", "USB <2> & Co" },
        { "MAIN_WINDOW_STATE", "<WINDOW x=\"1\"/>", "" },
        { "IR_SEARCH_PATHS", "<a/>;/gone", "" },
        { "AUDIO_DEVICE_TYPE", " \t<a>text<?pi?>more</a>", "" },
        // Numbers: not a number, out of range or not whole give the default.
        { "OUTPUT_FORMAT", "7", "2" },
        { "OUTPUT_FORMAT", "0", "2" },
        { "OUTPUT_FORMAT", "1", "1" },
        { "OUTPUT_FORMAT", "Quelvar", "2" },
        { "DEFAULT_PROCESSING_MODE", "-1", "2" },
        { "DEFAULT_PROCESSING_MODE", "4", "2" },
        { "DEFAULT_PROCESSING_MODE", "3", "3" },
        { "DEFAULT_PROCESSING_MODE", "2.5", "2" },
        { "AUDIO_SAMPLE_RATE", "fast", "48000.0" },
        { "AUDIO_SAMPLE_RATE", "-44100", "48000.0" },
        { "AUDIO_SAMPLE_RATE", "nan", "48000.0" },
        { "AUDIO_SAMPLE_RATE", " 96000 ", "96000.0" },
        { "AUDIO_BUFFER_SIZE", "64x", "64" },
        { "AUDIO_BUFFER_SIZE", "0", "64" },
        { "AUDIO_BUFFER_SIZE", "512", "512" },
        { "ENABLE_ANIMATION", "no", "1" },
        { "ENABLE_ANIMATION", "0", "0" },
        { "SINGLE_SOLO_MODE", "5", "1" },
    };
    for (const auto& c : cases)
    {
        // Each case rewrites the whole file with just its own key, so earlier cases leave nothing
        // behind.
        writeSettings(home, { { c.key, c.stored } });
        TonmiraPreferences prefs;
        prefs.load();
        // On failure the key and its stored text are printed.
        EXPECT_EQ(fieldsByKey(prefs)[c.key], c.loaded) << c.key << " stored as '" << c.stored << "'";
    }
}

// The framework's properties file parses every value it saves with its own XML parser, which
// loops for ever on a processing instruction between texts: a settings file holding such a value
// (under a key of ours or another) would hang the application as it saves its settings on the
// way out. Such values are dropped when the file is read, and saved as empty when set later.
TEST(TonmiraPreferencesTest, TextsTheFrameworkWouldParseAsXmlAreNeitherKeptNorParsed)
{
    ScopedHome home;
    // Text holding a processing instruction between runs of text, the case described above.
    const juce::String hangs = "<a>text<?pi?>more</a>";
    // A key the object reads, a key it does not know, and another unknown key with a plain value.
    writeSettings(home, { { "AUDIO_DEVICE_TYPE", hangs }, { "LEFTOVER_KEY", hangs }, { "OTHER_KEY", "kept" } });
    {
        TonmiraPreferences prefs;
        prefs.load();
        EXPECT_EQ(prefs.audio.deviceType, "");
        // Leading spaces do not hide the markup: this value is still saved as empty.
        prefs.audio.outputDevice = "  " + hangs;
        // A "<" that does not begin the text is kept.
        prefs.audio.inputDevice = "In <1>";
        ASSERT_TRUE(prefs.save());
    }
    const auto saved = readSavedValues(home);
    EXPECT_EQ(saved["AUDIO_DEVICE_TYPE"], "");
    EXPECT_EQ(saved["AUDIO_OUTPUT_DEVICE"], "");
    EXPECT_EQ(saved["AUDIO_INPUT_DEVICE"], "In <1>");
    // The unknown key holding the XML-like value is gone from the saved file, while the plain
    // unknown key is carried over.
    EXPECT_FALSE(saved.containsKey("LEFTOVER_KEY"));
    EXPECT_EQ(saved["OTHER_KEY"], "kept");
}

TEST(TonmiraPreferencesTest, KeyNamesAreCaseSensitive)
{
    ScopedHome home;
    const auto folder = home.get().getChildFile("browse");
    ASSERT_TRUE(folder.createDirectory());
    // Lower-case and mixed-case forms of real keys match nothing, so both fields keep their
    // defaults.
    writeSettings(home, { { "browse_dir", folder.getFullPathName() }, { "Output_Format", "1" } });
    TonmiraPreferences prefs;
    prefs.load();
    EXPECT_EQ(prefs.browseDir, home.path());
    EXPECT_EQ(prefs.outputFormat, 2);
}

TEST(TonmiraPreferencesTest, AFileThatIsNotASettingsDocumentGivesTheDefaultsAndIsReplacedBySave)
{
    ScopedHome home;
    const auto file = settingsPath(home);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // Text that is not XML, a document cut off before its end tag, and an empty file.
    const char* const contents[] = {
        "not xml at all",
        "<PROPERTIES><VALUE name=\"OUTPUT_FORMAT\" val=\"1\"/>", // cut off
        "",
    };
    for (auto* text : contents)
    {
        ASSERT_TRUE(file.replaceWithText(text));
        TonmiraPreferences prefs;
        prefs.load();
        EXPECT_EQ(fieldsByKey(prefs), expectedDefaults(home)) << text;
        // Loading leaves the bad file in place, and save then replaces it with all 35 keys.
        EXPECT_TRUE(file.existsAsFile()) << "loading keeps the file";
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(readSavedValues(home).size(), 35) << text;
    }

    // Nested far deeper than the parser may be given.
    juce::String deep = "<PROPERTIES>";
    // Nests 5000 open tags under the root; loading must still come back with the defaults.
    for (int k = 0; k < 5000; ++k)
        deep << "<a>";
    ASSERT_TRUE(file.replaceWithText(deep));
    TonmiraPreferences prefs;
    prefs.load();
    EXPECT_EQ(prefs.outputFormat, 2);
}

TEST(TonmiraPreferencesTest, ASettingsFolderThatCannotBeMadeFailsTheSave)
{
    ScopedHome home;
    // A plain file stands where the settings folder belongs.
    const auto blocker = home.get().getChildFile(".config/Application Support/Orvane Audio");
    // File::create makes an empty file where a folder on the settings path belongs, so the folders
    // below it cannot be made.
    ASSERT_TRUE(blocker.create());
    TonmiraPreferences prefs;
    prefs.load();
    EXPECT_EQ(prefs.outputFormat, 2);
    prefs.outputFormat = 1;
    // The changed value requires a write, the write fails, and no settings file appears.
    EXPECT_FALSE(prefs.save());
    EXPECT_FALSE(TonmiraPreferences::getSettingsFile().exists());
}
