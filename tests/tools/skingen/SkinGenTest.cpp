/*
 * Tests of the skin generator. Two builds, and the files the build step placed beside the test
 * executable, must agree byte for byte. The linter must report each kind of broken attribute or
 * section with its location, and a source file naming an unknown section must fail the build. The
 * generated typefaces must cover printable ASCII, carry the marks at their code points and lean
 * the italic by the set angle, and the icon face must draw the Send mark as the text faces do. The
 * committed contact sheet must equal the one just built.
 */
#include "SkinGen.h"

#include "GuiSnapshot.h"
#include "SkinTestSupport.h"
#include "ZELXmlGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Both folders come from macros given to the compiler, so the tests read the repository's skin
// sources and fonts wherever the executable runs.
const juce::File kSources(TONMIRA_SKIN_SOURCE_DIR);
const juce::File kFonts(TONMIRA_DEJAVU_DIR);

// A failed build is reported as a non-fatal failure listing every error, one per line, and the
// skin is still returned so the caller's own checks also run and fail on it.
skingen::BuiltSkin build()
{
    skingen::BuiltSkin skin;
    juce::StringArray errors;
    EXPECT_TRUE(skingen::buildSkin(kSources, kFonts, skin, errors)) << errors.joinIntoString("\n");
    return skin;
}

// getNumBytesAsUTF8 leaves out the terminating zero, so the block has the same length as the
// document file written to disk and can be compared with it directly.
juce::MemoryBlock documentBytes(const skingen::BuiltSkin& skin)
{
    const auto text = skingen::documentText(*skin.document);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The read's result is ignored, so a missing file shows up as a mismatch in the comparison that
// follows rather than as a separate failure.
juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

// Equal zip bytes and document text from two builds in one process show that nothing varying
// between runs enters the output.
TEST(SkinGenTest, TwoRunsAndTheBuildStepGiveTheSameBytes)
{
    const auto first = build(), second = build();
    EXPECT_EQ(first.package.zip(), second.package.zip());
    EXPECT_EQ(documentBytes(first), documentBytes(second));

    // The skin the build placed beside this executable is the same skin.
    const auto placed = builtSkinDocument();
    // The package sits next to the document under kPackageName, so a stale or separately generated
    // copy of either file fails here.
    EXPECT_EQ(fileBytes(placed), documentBytes(first));
    EXPECT_EQ(fileBytes(placed.getSiblingFile(skingen::kPackageName)), first.package.zip());
    EXPECT_TRUE(skingen::lintSkinFiles(placed).isEmpty()) << skingen::lintSkinFiles(placed).joinIntoString("\n");
}

// Each case spoils one attribute or section of a fresh copy of the built document and expects
// exactly one lint error. Only the start of the error is compared, so the reason may go on with
// more detail. A removed fontSize, for example, is reported against the font attribute, which
// stays set.
TEST(SkinGenTest, LintNamesSectionWidgetAttributeAndValueOfEveryProblem)
{
    const auto skin = build();
    const struct
    {
        const char* what;
        void (*spoil)(juce::XmlElement& root);
        const char* expected;
    } cases[] = {
        { "image naming no entry",
          [](juce::XmlElement& root) {
              // getChildByName and getChildByAttribute give null when nothing matches, so these
              // cases depend on the built document having these sections and widgets.
              root.getChildByName("TitlebarSkin")->getChildByAttribute("name", "closeButton")
                  ->setAttribute("upImage", "titlebar/close-upp.png");
          },
          "TitlebarSkin, Widget \"closeButton\", attribute upImage=\"titlebar/close-upp.png\": no image entry" },
        { "font naming no entry",
          [](juce::XmlElement& root) { root.getChildByName("PopupMenuSkin")->setAttribute("font", "fonts/Sans.stf"); },
          "PopupMenuSkin, attribute font=\"fonts/Sans.stf\": no .stf typeface entry" },
        { "image entry used as a font",
          [](juce::XmlElement& root) { root.getChildByName("MenuBarSkin")->setAttribute("font", "plus.png"); },
          "MenuBarSkin, attribute font=\"plus.png\": no .stf typeface entry" },
        { "misspelt section attribute",
          [](juce::XmlElement& root) { root.getChildByName("TitlebarSkin")->setAttribute("fontColour", "FF000000"); },
          "TitlebarSkin, attribute fontColour=\"FF000000\": attribute not in the schema table" },
        { "misspelt widget attribute",
          [](juce::XmlElement& root) {
              root.getChildByName("AlertWindowSkin")->getChildByAttribute("name", "infoIcon")
                  ->setAttribute("Icon", "alert/info.png");
          },
          "AlertWindowSkin, Widget \"infoIcon\", attribute Icon=\"alert/info.png\": attribute not in the schema table" },
        { "unknown widget",
          [](juce::XmlElement& root) {
              // The new widget has only a name attribute, so its error points at that attribute.
              root.getChildByName("TitlebarSkin")->createNewChildElement("Widget")->setAttribute("name", "helpButton");
          },
          "TitlebarSkin, Widget \"helpButton\", attribute name=\"helpButton\": no Widget of that name" },
        { "font without its size",
          [](juce::XmlElement& root) { root.getChildByName("TitlebarSkin")->removeAttribute("fontSize"); },
          "TitlebarSkin, attribute font=\"fonts/TonmiraSans.stf\": a font needs a size above 0 in fontSize" },
        { "colour not ARGB",
          [](juce::XmlElement& root) { root.getChildByName("InputMeterSkin")->setAttribute("clippingColour", "red"); },
          "InputMeterSkin, attribute clippingColour=\"red\": a colour is eight hexadecimal digits" },
        { "wrong engine version",
          [](juce::XmlElement& root) { root.setAttribute("skinEngineVersion", "2.0"); },
          "SKIN, attribute skinEngineVersion=\"2.0\": must be 3.0" },
        { "package elsewhere",
          [](juce::XmlElement& root) { root.setAttribute("skin", "../TM_v3_assets.zip"); },
          "SKIN, attribute skin=\"../TM_v3_assets.zip\": must name the package" },
        { "extra root attribute",
          [](juce::XmlElement& root) { root.setAttribute("skinEngineVersio", "3.0"); },
          "SKIN, attribute skinEngineVersio=\"3.0\": the root holds only" },
        { "unknown section",
          [](juce::XmlElement& root) { root.createNewChildElement("TitleBarSkin"); },
          "TitleBarSkin: section not in the schema table" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, so one case's change cannot add a second error to
        // another case.
        juce::XmlElement document(*skin.document);
        c.spoil(document);
        // Image and font attributes are checked against the entries the build actually produced.
        const auto errors = skingen::lintSkin(document, skin.package.entries());
        // ASSERT stops the case here, so errors[0] below is never read from an empty list.
        ASSERT_EQ(errors.size(), 1) << errors.joinIntoString("\n");
        EXPECT_TRUE(errors[0].startsWith(c.expected)) << errors[0];
    }
}

TEST(SkinGenTest, ASourceFileOutsideTheSectionTableFailsTheBuild)
{
    // createTempFile only picks a name; copyDirectoryTo creates the folder there.
    const auto copy = juce::File::createTempFile("skin-sources");
    ASSERT_TRUE(kSources.copyDirectoryTo(copy));
    copy.getChildFile("UnknownSkin.xml").replaceWithText("<UnknownSkin/>");
    skingen::BuiltSkin skin;
    juce::StringArray errors;
    EXPECT_FALSE(skingen::buildSkin(copy, kFonts, skin, errors));
    // Deleted before the assertions, which leave the test early on failure, so the copy never
    // outlives the test.
    copy.deleteRecursively();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith("UnknownSkin.xml: no section of that name in the generator's section table"));
}

TEST(SkinGenTest, EveryTypefaceHasPrintableAsciiTheMarksAndItsStyle)
{
    const auto skin = build();
    const struct
    {
        const char* entry;
        bool bold, italic;
    } faces[] = { { "fonts/TonmiraSans.stf", false, false },
                  { "fonts/TonmiraSans-Bold.stf", true, false },
                  { "fonts/TonmiraSans-Italic.stf", false, true },
                  { "fonts/TonmiraSans-BoldItalic.stf", true, true },
                  { "_missing_font.stf", false, false } };
    // DejaVu Sans is loaded alongside so the checks can show the source font draws something else
    // at the marks' code points.
    juce::MemoryBlock ttf;
    ASSERT_TRUE(kFonts.getChildFile("DejaVuSans.ttf").loadFileAsData(ttf));
    const auto dejaVu = juce::Typeface::createSystemTypefaceFor(ttf.getData(), ttf.getSize());

    // Gives the outline bounds of a character's first glyph, in units of font height with y
    // growing downwards from the baseline. It gives an empty rectangle when there is no glyph or
    // no outline, which the checks treat as missing.
    auto bounds = [](juce::Typeface& typeface, juce::juce_wchar c) {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
        juce::Path path;
        if (glyphs.isEmpty() || !typeface.getOutlineForGlyph(glyphs[0], path))
            return juce::Rectangle<float>();
        return path.getBounds();
    };

    for (const auto& face : faces)
    {
        SCOPED_TRACE(face.entry);
        // The fallback entry is checked like the real faces: it must carry the family name and no
        // bold or italic style.
        juce::MemoryInputStream in(skin.package.entries().at(face.entry), false);
        juce::Typeface::Ptr typeface = new juce::CustomTypeface(in);
        EXPECT_EQ(typeface->getName(), "Tonmira Sans");
        EXPECT_EQ(typeface->getStyle().contains("Bold"), face.bold);
        EXPECT_EQ(typeface->getStyle().contains("Italic"), face.italic);
        // 33 to 126 is every printable ASCII character except the space, which has no outline.
        for (juce::juce_wchar c = 33; c < 127; ++c)
            EXPECT_FALSE(bounds(*typeface, c).isEmpty()) << "no glyph for '" << char(c) << "'";

        // The marks replace the Latin-1 letters: no cedilla under the Send mark, the Quelvar mark
        // a small diamond high above the baseline, the arrow on the baseline's level of a capital.
        EXPECT_LT(bounds(*typeface, 199).getBottom(), 0.0f);
        // DejaVu's own glyph here reaches more than 0.1 below the baseline, so the check above
        // would fail if the mark had not been drawn in.
        EXPECT_GT(bounds(*dejaVu, 199).getBottom(), 0.1f);
        // The diamond has h = 0.16 and centre y = -(0.626 - 0.16) = -0.466, so its bottom is at
        // -0.306 and its height 0.32. Shearing moves only x, so the italic gives the same numbers.
        EXPECT_LT(bounds(*typeface, 209).getBottom(), -0.25f);
        EXPECT_LT(bounds(*typeface, 209).getHeight(), 0.4f);
        // The arrow is centred at y = -0.313. Its height is 0.6 of the cap height plus the stroke,
        // about 0.46 in the regular face, so DejaVu's glyph must be taller than about 0.69.
        EXPECT_LT(bounds(*typeface, 214).getY(), -0.1f);
        EXPECT_GT(bounds(*dejaVu, 214).getHeight(), bounds(*typeface, 214).getHeight() * 1.5f);
    }

    // The italic leans by 12 degrees: an upright bar's outline widens by tan(12) x its height.
    juce::MemoryInputStream regularIn(skin.package.entries().at("fonts/TonmiraSans.stf"), false);
    juce::MemoryInputStream italicIn(skin.package.entries().at("fonts/TonmiraSans-Italic.stf"), false);
    juce::Typeface::Ptr regular = new juce::CustomTypeface(regularIn), italic = new juce::CustomTypeface(italicIn);
    const auto upright = bounds(*regular, 'l'), leaning = bounds(*italic, 'l');
    // 'l' is a single upright bar, so the difference in widths cancels the bar's own thickness and
    // leaves only the lean.
    EXPECT_NEAR(leaning.getWidth() - upright.getWidth(), std::tan(12.0 * juce::MathConstants<double>::pi / 180.0)
                                                             * upright.getHeight(), 1e-4);
}

// Both faces must give 199 the same advance and outline, so a label set in either face places and
// draws the mark alike.
TEST(SkinGenTest, TheIconTypefaceDrawsTheSendMarkAsTheTextFacesDo)
{
    const auto skin = build();
    juce::MemoryInputStream iconsIn(skin.package.entries().at("fonts/TonmiraIcons.stf"), false);
    juce::MemoryInputStream regularIn(skin.package.entries().at("fonts/TonmiraSans.stf"), false);
    juce::Typeface::Ptr icons = new juce::CustomTypeface(iconsIn), regular = new juce::CustomTypeface(regularIn);
    EXPECT_EQ(icons->getName(), "Tonmira Icons");
    const auto send = juce::String::charToString(199);
    // The advance sets where a centred label puts the mark; the outline is the same path.
    EXPECT_GT(icons->getStringWidth(send), 0.5f);
    EXPECT_FLOAT_EQ(icons->getStringWidth(send), regular->getStringWidth(send));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    icons->getGlyphPositions(send, glyphs, offsets);
    ASSERT_EQ(glyphs.size(), 1);
    juce::Path mark, textMark;
    ASSERT_TRUE(icons->getOutlineForGlyph(glyphs[0], mark));
    // getLast takes this second call's glyph in case the arrays still hold the icon face's entry
    // from the first call.
    regular->getGlyphPositions(send, glyphs, offsets);
    ASSERT_TRUE(regular->getOutlineForGlyph(glyphs.getLast(), textMark));
    // Both paths come from sendMark without shearing, so their bounds must be equal exactly.
    EXPECT_EQ(mark.getBounds(), textMark.getBounds());
    EXPECT_FALSE(mark.getBounds().isEmpty());
}

// Every failure message tells how to refresh the committed copy from the freshly built one.
TEST(SkinGenTest, TheCommittedContactSheetIsCurrent)
{
    const auto committed = juce::File(TONMIRA_REPO_DIR).getChildFile("docs/skin/contact-sheet.png");
    const auto built = juce::File(TONMIRA_SKIN_BUILD_DIR).getChildFile("contact-sheet.png");
    const auto a = juce::ImageFileFormat::loadFrom(committed), b = juce::ImageFileFormat::loadFrom(built);
    ASSERT_TRUE(b.isValid()) << built.getFullPathName();
    // The snapshot is saved before the committed image is checked, so it exists even when the test
    // fails.
    saveImageSnapshot(b, "SkinContactSheet");
    const juce::String stale = "docs/skin/contact-sheet.png is stale: copy " + built.getFullPathName() + " over it";
    ASSERT_TRUE(a.isValid()) << stale;
    ASSERT_EQ(a.getBounds(), b.getBounds()) << stale;
    int differing = 0;
    // All pixels are counted rather than stopping at the first, so the failure tells how large the
    // difference is.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << stale;
}
} // namespace
