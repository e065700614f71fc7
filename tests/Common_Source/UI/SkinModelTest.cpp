// The skin model: typed reads of a skin element (present, absent and malformed attributes) and
// the sections of a loaded skin.

#include "ControlTestRig.h"

#include "UI/SkinModel.h"

namespace
{
constexpr const char* kTyped = R"(<Widget name="knob" count="12" scale="0.75" on="1" off="0" ink="FF4CC38A" )"
                               R"(half="804CC38A" short="7F" bounds="3 4 50 60" positionX="7" positionY="-2" )"
                               R"(caption="Level" empty="" garbage="x!" partial="1 2 3"/>)";

TEST(SkinModelTest, NumbersAndFlagsReadAsTheirTypeWithDefaultsForAbsentAndMalformedValues)
{
    auto xml = widgetXml(kTyped);
    // With a null skin, attribute reads that need no skin still work.
    const SkinValues w(nullptr, *xml);

    EXPECT_EQ(w.name(), "knob");
    EXPECT_EQ(w.text("caption"), "Level");
    EXPECT_EQ(w.text("absent"), "");

    const struct
    {
        const char* attribute;
        int integer;        // with no default given
        int integerOr9;     // with 9 for an absent one
        float decimal;
    } numbers[] = {
        { "count", 12, 12, 12.0f },   { "scale", 0, 0, 0.75f }, // "0.75" read as a whole number is 0
        { "absent", 0, 9, 0.0f },     { "garbage", 0, 0, 0.0f }, { "empty", 0, 0, 0.0f },
    };
    for (const auto& n : numbers)
    {
        SCOPED_TRACE(n.attribute);
        EXPECT_EQ(w.integer(n.attribute), n.integer);
        EXPECT_EQ(w.integer(n.attribute, 9), n.integerOr9);
        EXPECT_FLOAT_EQ(w.decimal(n.attribute), n.decimal);
    }
    // An absent decimal takes the given default.
    EXPECT_FLOAT_EQ(w.decimal("absent", 1.5), 1.5f);

    EXPECT_TRUE(w.flag("on"));
    // A given "0" overrides the default of true.
    EXPECT_FALSE(w.flag("off", true));
    EXPECT_FALSE(w.flag("absent"));
    EXPECT_TRUE(w.flag("absent", true));

    EXPECT_EQ(w.position(), juce::Point<int>(7, -2));
    // Without positionX and positionY the position is (0, 0).
    EXPECT_EQ(juce::Point<int>(), SkinValues(nullptr, *widgetXml("<Widget/>")).position());
}

TEST(SkinModelTest, ColoursAreHexadecimalArgbAndTransparentOrTheFallbackWhenNotGiven)
{
    auto xml = widgetXml(kTyped);
    const SkinValues w(nullptr, *xml);
    const auto fallback = juce::Colour(0xFF102030);

    const struct
    {
        const char* attribute;
        juce::uint32 plain, orFallback;
    } cases[] = {
        { "ink", 0xFF4CC38A, 0xFF4CC38A },
        { "half", 0x804CC38A, 0x804CC38A },
        { "short", 0x0000007F, 0x0000007F }, // alpha and the high channels not given are 0
        { "absent", 0, fallback.getARGB() },
        { "empty", 0, fallback.getARGB() },
        { "garbage", 0, 0 }, // given, but no hexadecimal digit in it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // The fallback applies only when the attribute is absent or empty; a given value with no
        // hexadecimal digit is 0 either way.
        EXPECT_EQ(w.colour(c.attribute).getARGB(), c.plain);
        EXPECT_EQ(w.colour(c.attribute, fallback).getARGB(), c.orFallback);
    }
}

TEST(SkinModelTest, RectanglesReadAsXYWidthHeightAndEmptyWhenAbsentOrMalformed)
{
    auto xml = widgetXml(kTyped);
    const SkinValues w(nullptr, *xml);

    EXPECT_EQ(w.rectangle("bounds"), juce::Rectangle<int>(3, 4, 50, 60));
    // "1 2 3" has no height, so the height is 0 and the rectangle is empty.
    EXPECT_EQ(w.rectangle("partial"), juce::Rectangle<int>(1, 2, 3, 0));
    EXPECT_TRUE(w.rectangle("partial").isEmpty());
    EXPECT_EQ(w.rectangle("absent"), juce::Rectangle<int>());
    EXPECT_EQ(w.rectangle("garbage"), juce::Rectangle<int>());
}

TEST(SkinModelTest, AnEmptyAttributeIsThereButNotGiven)
{
    auto xml = widgetXml(kTyped);
    const SkinValues w(nullptr, *xml);

    // has() is true for any present attribute; given() needs a non-empty value.
    EXPECT_TRUE(w.has("empty"));
    EXPECT_FALSE(w.given("empty"));
    EXPECT_TRUE(w.has("caption"));
    EXPECT_TRUE(w.given("caption"));
    EXPECT_FALSE(w.has("absent"));
    EXPECT_FALSE(w.given("absent"));
}

TEST(SkinModelTest, ImagesComeFromTheSkinWithTheMissingPictureUnlessOnlyAGivenOneIsAsked)
{
    auto& skin = controlSkin();
    auto xml = widgetXml(R"(<Widget up="controls/help-up.png" unknown="controls/none.png" empty=""/>)");
    const SkinValues w(&skin, *xml);
    // The skin's missing picture, against which failed lookups are compared.
    const auto missing = skinImage(missingImageFileName);
    ASSERT_TRUE(missing.isValid());

    EXPECT_EQ(w.image("up"), skinImage("controls/help-up.png"));
    EXPECT_EQ(w.givenImage("up"), skinImage("controls/help-up.png"));
    // A named entry the skin lacks gives the missing picture from both image() and givenImage().
    EXPECT_EQ(w.image("unknown"), missing);
    EXPECT_EQ(w.givenImage("unknown"), missing);
    for (auto attribute : { "absent", "empty" })
    {
        SCOPED_TRACE(attribute);
        EXPECT_EQ(w.image(attribute), missing);
        // Only givenImage() gives an invalid image when nothing is named.
        EXPECT_FALSE(w.givenImage(attribute).isValid());
    }

    // Without a skin there is no picture, not even the missing one.
    const SkinValues withoutSkin(nullptr, *xml);
    EXPECT_FALSE(withoutSkin.image("up").isValid());
    EXPECT_FALSE(withoutSkin.givenImage("up").isValid());
}

TEST(SkinModelTest, APictureRowReadsTheIconAndWhereItStandsWhenAsked)
{
    auto& skin = controlSkin();
    auto xml = widgetXml(R"(<Widget icon="controls/help-up.png" positionX="30" positionY="8"/>)");
    const SkinValues w(&skin, *xml);

    juce::Image image;
    // Starts at (-1, -1) so the check shows the row wrote it.
    juce::Point<int> position(-1, -1);
    // The row is built with the targets to fill, then called on the widget's values.
    SkinPictureRow(image, &position)(w);
    EXPECT_EQ(image, skinImage("controls/help-up.png"));
    EXPECT_EQ(position, juce::Point<int>(30, 8));

    juce::Image alone;
    // Without a position pointer the row fills only the image.
    SkinPictureRow(alone)(w);
    EXPECT_EQ(alone, skinImage("controls/help-up.png"));
}

TEST(SkinModelTest, FontsAreTheSkinsEntryAtTheHeightWithTheMissingFontForAnUnknownEntry)
{
    auto& skin = controlSkin();
    auto xml = widgetXml(R"(<Widget font="fonts/TonmiraSans-Bold.stf" unknown="fonts/None.stf"/>)");
    const SkinValues w(&skin, *xml);
    const auto* bold = skin.getTypefaceAssetByFileName("fonts/TonmiraSans-Bold.stf");
    const auto* missing = skin.getTypefaceAssetByFileName(missingFontFileName);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(missing, nullptr);

    const auto own = w.font("font", 13.0f);
    EXPECT_FLOAT_EQ(own.getHeight(), 13.0f);
    // With no style given the font is in the entry's own style, here bold.
    EXPECT_EQ(own.getTypefacePtr().get(), bold) << "the entry's own style by default";
    EXPECT_TRUE(own.isBold());
    EXPECT_FALSE(w.font("font", 13.0f, juce::Font::plain).isBold()) << "the style asked";
    // An unknown entry gives the skin's missing-font typeface.
    EXPECT_EQ(w.font("unknown", 9.0f).getTypefacePtr().get(), missing);
}

TEST(SkinModelTest, SectionsAreFoundByTagInALoadedSkinOnly)
{
    auto& skin = controlSkin();
    // A section is the skin element with this tag; its values are the element's attributes.
    const SkinSection about(&skin, "AboutSkin");
    ASSERT_TRUE(about.exists());
    EXPECT_EQ(about.values().integer("width"), 360);
    EXPECT_EQ(about.values().integer("height"), 184);

    EXPECT_FALSE(SkinSection(&skin, "NoSuchSkin").exists());
    EXPECT_FALSE(SkinSection(nullptr, "AboutSkin").exists());
    SkinManager unloaded;
    // A manager that loaded nothing has no sections.
    EXPECT_FALSE(SkinSection(&unloaded, "AboutSkin").exists());

    int visits = 0;
    // Visiting a missing section, or reading one from an unloaded skin, calls nothing.
    SkinSection(&skin, "NoSuchSkin").forEachWidget([&](const SkinValues&) { ++visits; });
    SkinSection(&unloaded, "AboutSkin").read({ { "okButton", [&](const SkinValues&) { ++visits; } } });
    EXPECT_EQ(visits, 0);
}

TEST(SkinModelTest, ASectionsWidgetsAreVisitedInDocumentOrder)
{
    juce::StringArray visited;
    SkinSection(&controlSkin(), "AboutSkin").forEachWidget([&](const SkinValues& w) { visited.add(w.name()); });
    // The order of skin/AboutSkin.xml.
    EXPECT_EQ(visited.joinIntoString(" "), "OrvaneLogo verionLabel linkLabel okButton");
}

TEST(SkinModelTest, ATableSendsEachWidgetToTheFirstRowOfItsNameAndSkipsTheRest)
{
    juce::StringArray built;
    // Each widget goes only to the first row of its name, so the second okButton row and the
    // unused row never run; positionX of OrvaneLogo gives "logo 24".
    SkinSection(&controlSkin(), "AboutSkin").read({
        { "okButton", [&](const SkinValues& w) { built.add("ok " + w.text("labelText")); } },
        { "OrvaneLogo", [&](const SkinValues& w) { built.add("logo " + juce::String(w.integer("positionX"))); } },
        { "okButton", [&](const SkinValues&) { built.add("second okButton row"); } },
        { "unused", [&](const SkinValues&) { built.add("unused"); } },
    });
    // In document order, whatever the order of the rows.
    EXPECT_EQ(built.joinIntoString(", "), "logo 24, ok OK");
}
} // namespace
