/*
 * Tests SkinManager: loading a skin document and its zip package, reading either ahead through the
 * static preload or during loadSkin, and then looking up images, typefaces, fonts in a style and
 * drawables from the loaded package. Each test gets a fresh temporary folder whose "doc" folder
 * holds the document and, beside it, the package the document names. Failures are seen through the
 * recorded alert boxes, which the tests take and inspect. The preload is static state shared by
 * every SkinManager, so a test that leaves one behind discards it.
 */
#include "ScopedTempFolder.h"
#include "SkinTestSupport.h"
#include "TestSeams.h"
#include "UI/SkinManager.h"

#include <gtest/gtest.h>

namespace
{
// Fallback image lookups return the picture of missing_image_release.png, so a pixel in
// kMissingColour shows that a lookup missed, while red and green mark the two real pictures.
const juce::Colour kMissingColour(0xffff00ff), kRed(0xffff0000), kGreen(0xff00ff00);

// A package with both fallbacks, a typeface family in two styles, images in and out of folders,
// an image stored under another extension, a broken image and typeface-converter input.
ZipEntries fullPackage()
{
    // Entry names are full paths inside the archive; "fonts/Converted.ttf" and "../outside.ttf"
    // are the typeface-converter input, which the tests check leaves no file written and no
    // typeface listed.
    return {
        { "missing_image_release.png", makePng(4, 4, kMissingColour) },
        { "_missing_font.stf", makeTypefaceStream("Fallback Sans", false, false) },
        { "fonts/Test.stf", makeTypefaceStream("Test Sans", false, false) },
        { "fonts/Test-Bold.stf", makeTypefaceStream("Test Sans", true, false) },
        { "icons/a.png", makePng(3, 3, kRed) },
        { "picture.dat", makePng(2, 2, kGreen) },
        { "broken.png", toBlock("this is no picture") },
        { "fonts/Converted.ttf", toBlock("not read") },
        { "../outside.ttf", toBlock("not read") },
    };
}

// The fixture owns the temporary folder, so everything written under it goes when the test ends,
// and alerts records the boxes the manager shows instead of putting them on screen.
class SkinManagerTest : public ::testing::Test
{
protected:
    SkinManagerTest()
    {
        docFolder.createDirectory();
        // The package sits in the same folder as the document, where a document's skin="p.zip"
        // attribute is resolved.
        write(docFolder.getChildFile("p.zip"), makeZip(fullPackage()));
    }

    static void write(const juce::File& file, const juce::MemoryBlock& data)
    {
        file.getParentDirectory().createDirectory();
        // ASSERT_TRUE inside this void helper returns only from the helper, so a failed write is
        // reported but the calling test carries on.
        ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
    }

    juce::File writeDocument(const std::string& bytes)
    {
        // Every document goes to the same "skin.tovip", so each call replaces the previous one;
        // the document title "skin" checked later comes from this file name.
        const auto file = docFolder.getChildFile("skin.tovip");
        write(file, juce::MemoryBlock(bytes.data(), bytes.size()));
        return file;
    }

    static std::string document(const std::string& attributes)
    {
        // Wraps the given attributes in a SKIN root named "Test" with one TitlebarSkin child, so
        // callers only vary the package and version.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN name=\"Test\" " + attributes
               + "><TitlebarSkin height=\"20\"/></SKIN>\n";
    }

    bool load(const std::string& bytes, SkinManager& skin)
    {
        // Version 3.0 matches the skinEngineVersion="3.0" that the tests' documents carry.
        return skin.loadSkin(writeDocument(bytes).getFullPathName(), 3.0);
    }

    ScopedTempFolder temp;
    juce::File docFolder = temp.child("doc");
    RecordingAlerts alerts;
};

struct LoadCase
{
    const char* what;
    std::string document;
    // Compared with the last paragraph of the alert's message, after its blank line.
    const char* error; // nullptr: the skin loads
};

TEST_F(SkinManagerTest, DocumentsLoadOrFailWithTheirMessageAndNothingHalfLoaded)
{
    // Real copies of the package in the parent folder and in a sub-folder, so the "../p.zip",
    // absolute-path and "sub/p.zip" cases fail because of where the package is named, not because
    // it is missing.
    write(temp.child("p.zip"), makeZip(fullPackage()));
    write(docFolder.getChildFile("sub/p.zip"), makeZip(fullPackage()));
    // Starts with "PK" like a zip signature but is no archive.
    write(docFolder.getChildFile("text.zip"), toBlock("PK but not really a zip archive"));
    write(docFolder.getChildFile("empty.zip"), makeZip({}));
    const std::string absolute = temp.child("p.zip").getFullPathName().toStdString();
    const char* invalid = "Not a valid Skin file";

    // The version is compared as a number, so "3" and "3.00" equal 3.0 while "3.01" does not; a
    // misspelt attribute name reads as 0, and the root tag matches in any case. The oversized
    // document is the normal one padded with a comment of 1 << 20, i.e. 1048576, characters.
    const LoadCase cases[] = {
        { "lower-case root", "<skin skin=\"p.zip\" skinEngineVersion=\"3.0\"/>", nullptr },
        { "version 3", document("skin=\"p.zip\" skinEngineVersion=\"3\""), nullptr },
        { "version 3.00", document("skin=\"p.zip\" skinEngineVersion=\"3.00\""), nullptr },
        { "version 3.01", document("skin=\"p.zip\" skinEngineVersion=\"3.01\""),
          "Wrong Skin Engine Version; 3.01 != 3" },
        { "misspelt version attribute", document("skin=\"p.zip\" skinengineversion=\"3.0\""),
          "Wrong Skin Engine Version; 0 != 3" },
        { "empty package name", document("skin=\"\" skinEngineVersion=\"3.0\""), invalid },
        { "package in the parent folder", document("skin=\"../p.zip\" skinEngineVersion=\"3.0\""), invalid },
        { "package by absolute path", document("skin=\"" + absolute + "\" skinEngineVersion=\"3.0\""), invalid },
        { "package in a sub-folder", document("skin=\"sub/p.zip\" skinEngineVersion=\"3.0\""), invalid },
        { "missing package", document("skin=\"none.zip\" skinEngineVersion=\"3.0\""), invalid },
        { "package not a zip", document("skin=\"text.zip\" skinEngineVersion=\"3.0\""), invalid },
        { "empty package", document("skin=\"empty.zip\" skinEngineVersion=\"3.0\""), invalid },
        { "text cut inside a UTF-8 character",
          "<SKIN skin=\"p.zip\" skinEngineVersion=\"3.0\" name=\"Caf\xC3", invalid },
        { "not XML", "just some words", invalid },
        { "other root", "<THEME skin=\"p.zip\" skinEngineVersion=\"3.0\"/>", invalid },
        { "document over 1 MiB",
          document("skin=\"p.zip\" skinEngineVersion=\"3.0\"") + "<!--" + std::string(1 << 20, 'x') + "-->",
          invalid },
    };
    // Each document loads alike when it was read ahead (preloadSkin).
    for (const bool preloaded : { false, true })
    for (const auto& c : cases)
    {
        // Two traces, so a failure names both the case and whether it was preloaded.
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(preloaded ? "preloaded" : "read by the load");
        SkinManager skin;
        const auto path = writeDocument(c.document).getFullPathName();
        if (preloaded)
            SkinManager::preloadSkin(path, 3.0);
        const bool loaded = skin.loadSkin(path, 3.0);
        // taken() drains the recorded boxes, which is why each iteration sees only its own single
        // box.
        const auto shown = alerts.taken();
        EXPECT_EQ(loaded, c.error == nullptr);
        EXPECT_EQ(skin.isSkinLoaded(), loaded);
        // A failed load leaves no document behind either: loaded, isSkinLoaded and the XML all
        // agree.
        EXPECT_EQ(skin.getSkinXML() != nullptr, loaded);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(shown.empty());
            // Reading an image proves the package was opened, not only the document parsed.
            EXPECT_TRUE(skin.getImageByEntryName("icons/a.png").isValid());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
        EXPECT_EQ(shown[0].title, "Failed to open file...");
        EXPECT_TRUE(shown[0].message.startsWith("There was an error while trying to load the file: \n"));
        // The message is the fixed prefix, then whatever the manager puts between, then a blank
        // line and the case's error text.
        EXPECT_TRUE(shown[0].message.endsWith("\n\n" + juce::String(c.error))) << shown[0].message;
        // Nothing of a failed skin is served: no image, not even the fallback, and no typeface.
        EXPECT_FALSE(skin.getImageByEntryName("icons/a.png").isValid());
        // Even the lookup that falls back to the missing font gives null once the load has failed.
        EXPECT_EQ(skin.getTypefaceAssetByFileNameAndTest("fonts/Test.stf"), nullptr);
    }
}

TEST_F(SkinManagerTest, APreloadIsTakenOnceAndOnlyByALoadOfTheSameFileAndVersion)
{
    const auto doc = writeDocument(document("skin=\"p.zip\" skinEngineVersion=\"3.0\"")).getFullPathName();
    const auto package = docFolder.getChildFile("p.zip");

    // A preload that would fail (another version, another file) is not taken: the load reads.
    for (const auto& [path, version] : { std::make_pair(doc, 2.0),
                                         std::make_pair(docFolder.getChildFile("other.tovip").getFullPathName(), 3.0) })
    {
        SCOPED_TRACE(path + " " + juce::String(version));
        SkinManager::preloadSkin(path, version);
        SkinManager skin;
        EXPECT_TRUE(skin.loadSkin(doc, 3.0));
        EXPECT_EQ(skin.getImageByEntryName("icons/a.png").getPixelAt(0, 0), kRed);
    }

    // A second preload replaces the first; the load takes it, with everything a read gives.
    SkinManager::preloadSkin(doc, 3.0);
    // The second preload of the same document and version replaces the first one.
    SkinManager::preloadSkin(doc, 3.0);
    SkinManager skin;
    EXPECT_TRUE(skin.loadSkin(doc, 3.0));
    EXPECT_EQ(skin.getImageByEntryName("icons/a.png").getPixelAt(0, 0), kRed);
    // A taken preload serves typefaces as well as images, the same as a load that reads.
    EXPECT_EQ(skin.getTypefaceAssetByFileName("fonts/Test.stf")->getName(), "Test Sans");

    // Taken once: without its package the next load fails.
    ASSERT_TRUE(package.moveFileTo(docFolder.getChildFile("kept.zip")));
    SkinManager again;
    EXPECT_FALSE(again.loadSkin(doc, 3.0));
    ASSERT_TRUE(docFolder.getChildFile("kept.zip").moveFileTo(package));
    // The single box is from the failed load; the loads before it showed none.
    EXPECT_EQ(alerts.taken().size(), 1u);
    // Preload state is static, so nothing is left over for other tests.
    SkinManager::discardPreload();
}

TEST_F(SkinManagerTest, AMissingDocumentFailsWithTheFrameworksMessage)
{
    SkinManager skin;
    EXPECT_FALSE(skin.loadSkin(docFolder.getChildFile("absent.tovip").getFullPathName(), 3.0));
    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    // The error paragraph is the framework's own text for an absent file.
    EXPECT_TRUE(shown[0].message.endsWith("\n\nThe file doesn't exist"));
    EXPECT_FALSE(skin.isSkinLoaded());
}

TEST_F(SkinManagerTest, TheCallerLearnsWhenTheFailureBoxHasBeenDismissed)
{
    SkinManager skin;
    int dismissed = 0;
    // The callback runs only when the box is dismissed, not while loadSkin returns false.
    EXPECT_FALSE(skin.loadSkin(writeDocument("not xml").getFullPathName(), 3.0, [&] { ++dismissed; }));
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(alerts.openBoxes(), 1u);
    alerts.dismissAll();
    EXPECT_EQ(dismissed, 1);

    SkinManager good;
    EXPECT_TRUE(good.loadSkin(writeDocument(document("skin=\"p.zip\" skinEngineVersion=\"3.0\"")).getFullPathName(),
                              3.0, [&] { ++dismissed; }));
    // A load that succeeds opens no box, so its callback has nothing to wait for.
    EXPECT_EQ(alerts.openBoxes(), 0u);
}

TEST_F(SkinManagerTest, ImagesAreFoundByTheHashOfTheirFullEntryNameAndByContent)
{
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));
    const auto pixel = [&](const char* name) {
        // Images are keyed by the 64-bit hash of the full entry name, e.g. "icons/a.png", not
        // "a.png".
        return skin.getImageFromHashcodeAndTest(juce::String(name).hashCode64()).getPixelAt(0, 0);
    };
    EXPECT_EQ(pixel("icons/a.png"), kRed);
    EXPECT_EQ(pixel("a.png"), kMissingColour) << "the bare file name is another entry name";
    EXPECT_EQ(pixel("picture.dat"), kGreen) << "a PNG is an image whatever its extension";
    EXPECT_EQ(pixel("broken.png"), kMissingColour) << "an undecodable .png is no image";
    EXPECT_EQ(pixel("nothing.png"), kMissingColour);
    // The framework's image cache serves them under the same codes.
    EXPECT_EQ(juce::ImageCache::getFromHashCode(juce::String("icons/a.png").hashCode64()).getPixelAt(0, 0), kRed);
}

TEST_F(SkinManagerTest, TypefacesAreLookedUpCaseSensitivelyWithTheFallback)
{
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));
    ASSERT_NE(skin.getTypefaceAssetByFileName("fonts/Test.stf"), nullptr);
    EXPECT_EQ(skin.getTypefaceAssetByFileName("fonts/Test.stf")->getName(), "Test Sans");
    // File names are case-sensitive: "test.stf" is not "Test.stf".
    EXPECT_EQ(skin.getTypefaceAssetByFileName("fonts/test.stf"), nullptr);
    ASSERT_NE(skin.getTypefaceAssetByFileNameAndTest("fonts/test.stf"), nullptr);
    // The AndTest variant falls back to the typeface from _missing_font.stf.
    EXPECT_EQ(skin.getTypefaceAssetByFileNameAndTest("fonts/test.stf")->getName(), "Fallback Sans");
    // The three .stf entries; the two .ttf converter-input entries add no typeface.
    EXPECT_EQ(skin.getTypefaceNames().size(), 3);
}

TEST_F(SkinManagerTest, TheFontHelperPicksTheSkinsStylesAndFallsBackToTheDefaultFont)
{
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));

    // The skin and style are passed in, so the helper also works with a null skin.
    const auto regular = SkinManager::fontInStyle(&skin, "fonts/Test.stf", 20.0f);
    EXPECT_EQ(regular.getTypefaceName(), "Test Sans");
    EXPECT_FLOAT_EQ(regular.getHeight(), 20.0f);
    EXPECT_FALSE(regular.isBold());

    // Bold is the family's bold face, from its own entry: its glyphs are wider.
    const auto bold = SkinManager::fontInStyle(&skin, "fonts/Test.stf", 20.0f, juce::Font::bold);
    EXPECT_EQ(bold.getTypefaceName(), "Test Sans");
    EXPECT_TRUE(bold.isBold());
    // The bold face advances 0.8 of the height per glyph, the regular 0.5, so "AB" at height 20 is
    // 32 wide bold and 20 regular.
    EXPECT_NEAR(bold.getStringWidthFloat("AB"), 2 * 0.8f * 20.0f, 0.01f);
    EXPECT_NEAR(regular.getStringWidthFloat("AB"), 2 * 0.5f * 20.0f, 0.01f);

    // No italic face in this skin: the regular face rather than a system font.
    const auto italic = SkinManager::fontInStyle(&skin, "fonts/Test.stf", 20.0f, juce::Font::italic);
    EXPECT_EQ(italic.getTypefaceName(), "Test Sans");
    EXPECT_NEAR(italic.getStringWidthFloat("AB"), 2 * 0.5f * 20.0f, 0.01f);

    // An entry the skin does not have gives the fallback typeface from _missing_font.stf.
    EXPECT_EQ(SkinManager::fontInStyle(&skin, "fonts/Unknown.stf", 12.0f).getTypefaceName(), "Fallback Sans");
    // Without any skin: the framework's default font.
    const auto none = SkinManager::fontInStyle(nullptr, "fonts/Test.stf", 12.0f);
    EXPECT_EQ(none.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(none.getHeight(), 12.0f);
}

// What the font entry point does with bold and italic, over both entries of a family that has
// a regular and a bold face but no italic one. The faces tell apart by their advance: 0.5 of
// the height per glyph for the regular face, 0.8 for the bold.
TEST_F(SkinManagerTest, TheFontIsInTheStyleAskedNotTheEntrysUnlessTheEntrysStyleIsAsked)
{
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));
    // Glyph advances per unit of height, told apart by measuring "AB": 2 × 0.5 × 20 = 20 for
    // regular, 2 × 0.8 × 20 = 32 for bold.
    constexpr float regular = 0.5f, bold = 0.8f;
    struct Case
    {
        const char* entry;
        int style;
        float advance;
        const char* why;
    };
    const Case cases[] = {
        { "fonts/Test.stf", juce::Font::plain, regular, "the entry is the style asked" },
        { "fonts/Test.stf", juce::Font::bold, bold, "the family's bold face" },
        { "fonts/Test.stf", juce::Font::italic, regular, "no italic face: the entry stays" },
        { "fonts/Test.stf", juce::Font::bold | juce::Font::italic, bold, "no bold italic face: bold" },
        { "fonts/Test.stf", SkinManager::kStyleOfEntry, regular, "the entry's own style" },
        { "fonts/Test-Bold.stf", juce::Font::plain, regular, "a bold entry asked for plain: the regular face" },
        { "fonts/Test-Bold.stf", juce::Font::bold, bold, "the entry is the style asked" },
        { "fonts/Test-Bold.stf", juce::Font::italic, bold, "no italic face: the entry stays" },
        { "fonts/Test-Bold.stf", SkinManager::kStyleOfEntry, bold, "the entry's own style" },
    };
    for (const auto& c : cases)
    {
        // Every case keeps the family name and height; only the measured width tells which face
        // was chosen.
        const auto font = SkinManager::fontInStyle(&skin, c.entry, 20.0f, c.style);
        EXPECT_EQ(font.getTypefaceName(), "Test Sans") << c.entry << " " << c.why;
        EXPECT_FLOAT_EQ(font.getHeight(), 20.0f) << c.entry << " " << c.why;
        EXPECT_NEAR(font.getStringWidthFloat("AB"), 2 * c.advance * 20.0f, 0.01f) << c.entry << " " << c.why;
    }
    // Underlined is kept; the entry's own style underlines nothing.
    EXPECT_TRUE(SkinManager::fontInStyle(&skin, "fonts/Test.stf", 20.0f, juce::Font::underlined).isUnderlined());
    // kStyleOfEntry takes the entry's own style, which for Test.stf has no underline.
    EXPECT_FALSE(SkinManager::fontInStyle(&skin, "fonts/Test.stf", 20.0f, SkinManager::kStyleOfEntry).isUnderlined());
    // Without a skin: the framework's font in the style asked, plain for the entry's own.
    EXPECT_TRUE(SkinManager::fontInStyle(nullptr, "fonts/Test.stf", 12.0f, juce::Font::bold).isBold());
    // Without a skin the style asked is still applied, and the entry's own style falls to plain.
    EXPECT_FALSE(SkinManager::fontInStyle(nullptr, "fonts/Test.stf", 12.0f, SkinManager::kStyleOfEntry).isBold());
}

TEST_F(SkinManagerTest, WithoutFallbackEntriesLookupsGiveNothingAndNeverCrash)
{
    // A package with neither missing_image_release.png nor _missing_font.stf, so failed lookups
    // have no fallback to give.
    write(docFolder.getChildFile("bare.zip"),
          makeZip({ { "fonts/Test.stf", makeTypefaceStream("Test Sans", false, false) },
                    { "icons/a.png", makePng(3, 3, kRed) } }));
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"bare.zip\" skinEngineVersion=\"3.0\""), skin));
    EXPECT_FALSE(skin.getImageByEntryName("nothing.png").isValid());
    EXPECT_EQ(skin.getTypefaceAssetByFileNameAndTest("fonts/Other.stf"), nullptr);
    // With no skin typeface for the entry, the helper still gives a usable font at the height and
    // style asked.
    const auto font = SkinManager::fontInStyle(&skin, "fonts/Other.stf", 14.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ(font.getHeight(), 14.0f);
    EXPECT_TRUE(font.isBold());
    EXPECT_GT(font.getStringWidthFloat("Text"), 0.0f);
}

TEST_F(SkinManagerTest, TypefaceConverterInputWritesNothing)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto work = temp.child("work/inner");
    work.createDirectory();
    // The working directory is moved into a nested folder so that anything written by a relative
    // path, including the "../" entry, would land under work or work/inner.
    work.setAsCurrentWorkingDirectory();
    {
        // The manager is destroyed inside this scope, before the folders are checked.
        SkinManager skin;
        EXPECT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));
    }
    // Restored before any expectation, so the rest of the run has its old working directory.
    cwd.setAsCurrentWorkingDirectory();
    EXPECT_EQ(work.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE(temp.child("work/outside.stf").exists());
    EXPECT_FALSE(temp.child("work/inner/fonts").exists());
}

TEST_F(SkinManagerTest, OversizedAndMalformedEntriesAreSkippedAsUndecodable)
{
    // A PNG header stating 5000 x 10 pixels (the rest of the file does not matter).
    auto huge = makePng(4, 4, kRed);
    auto* bytes = static_cast<uint8_t*>(huge.getData());
    // Bytes 16 to 19 of a PNG are the big-endian width field of its IHDR header; only these four
    // are rewritten, so the width becomes 0x1388, i.e. 5000.
    bytes[16] = 0, bytes[17] = 0, bytes[18] = 0x13, bytes[19] = 0x88;
    // A typeface stream stating far more glyphs than it holds.
    juce::MemoryOutputStream lying;
    {
        // The gzip stream writes its end only when destroyed, so the braces finish it before its
        // block is read.
        juce::GZIPCompressorOutputStream gz(lying);
        gz.writeString("Liar");
        gz.writeBool(false);
        gz.writeBool(false);
        gz.writeFloat(0.8f);
        gz.writeShort(' ');
        // The stream stops right after this 0x7fffffff value, with none of what that count
        // promises following it.
        gz.writeInt(0x7fffffff);
    }
    // A typeface stream that holds nothing at all.
    juce::MemoryOutputStream nothing;
    {
        // Opened and closed at once, giving a gzip stream with no content.
        juce::GZIPCompressorOutputStream gz(nothing);
    }
    write(docFolder.getChildFile("bad.zip"),
          makeZip({ { "missing_image_release.png", makePng(4, 4, kMissingColour) },
                    { "huge.png", huge },
                    { "liar.stf", lying.getMemoryBlock() },
                    { "empty.stf", nothing.getMemoryBlock() },
                    { "notzip.stf", toBlock("plain text") },
                    { "bomb.svg", toBlock("<svg xmlns=\"http://www.w3.org/2000/svg\"><image width=\"9\" height=\"9\" "
                                          "href=\"data:image/png;base64,AAAA\"/></svg>") },
                    { "cut.svg", toBlock("<svg xmlns=\"http://www.w3.org/2000/svg\"><title>caf\xC3") },
                    { "shape.svg", toBlock("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                                           "<rect width=\"4\" height=\"4\"/></svg>") },
                    { "fine.png", makePng(2, 2, kGreen) } }));
    SkinManager skin;
    ASSERT_TRUE(load(document("skin=\"bad.zip\" skinEngineVersion=\"3.0\""), skin));
    // The oversized PNG decodes to nothing, so its lookup gives the fallback picture.
    EXPECT_EQ(skin.getImageByEntryName("huge.png").getPixelAt(0, 0), kMissingColour);
    EXPECT_EQ(skin.getImageByEntryName("fine.png").getPixelAt(0, 0), kGreen);
    // None of the three broken typeface streams yields a typeface, and the package has no others.
    EXPECT_TRUE(skin.getTypefaceNames().isEmpty());
    // Of the three SVGs only the well-formed shape becomes a drawable.
    EXPECT_EQ(skin.getDrawableNames(), juce::StringArray("shape.svg"));
}

TEST_F(SkinManagerTest, DocumentOverridesFailAsThePartSays)
{
    SkinManager skin;
    // Before any load the document title is "Unnamed", saving fails without creating the file, and
    // no last document is set.
    EXPECT_EQ(skin.getDocumentTitle(), "Unnamed");
    EXPECT_EQ(skin.saveDocument(temp.child("out.tovip")).getErrorMessage(), "Couldn't create Skin file.");
    EXPECT_FALSE(temp.child("out.tovip").exists());
    EXPECT_EQ(skin.getLastDocumentOpened(), juce::File());
    ASSERT_TRUE(load(document("skin=\"p.zip\" skinEngineVersion=\"3.0\""), skin));
    // After the load the title is the document's file name without its extension.
    EXPECT_EQ(skin.getDocumentTitle(), "skin");
}

TEST_F(SkinManagerTest, TheListingTakesEverySkinDocumentUnderTheFolder)
{
    const auto skins = temp.child("Skins");
    // Only .tovip files, searched into sub-folders, that parse with a SKIN root are listed, each
    // under its name attribute with its path relative to the folder.
    write(skins.getChildFile("one.tovip"), toBlock("<SKIN name=\"One\" skin=\"a.zip\"/>"));
    write(skins.getChildFile("deep/two.tovip"), toBlock("<SKIN name=\"Two\" skin=\"b.zip\"/>"));
    write(skins.getChildFile("other.tovip"), toBlock("<THEME name=\"Other\"/>"));
    write(skins.getChildFile("cut.tovip"), toBlock("<SKIN name=\"Caf\xC3"));
    write(skins.getChildFile("notes.txt"), toBlock("<SKIN name=\"Text\"/>"));
    SkinManager skin;
    skin.listSkins(skins);
    juce::StringArray found;
    for (int i = 0; i < skin.getSkinNames().size(); ++i)
        found.add(skin.getSkinNames()[i] + "=" + skin.getSkinPaths()[i]);
    // The listing order is not fixed, so the pairs are sorted before comparing.
    found.sort(false);
    EXPECT_EQ(found.joinIntoString(";"), "One=one.tovip;Two=deep/two.tovip");
}
} // namespace
