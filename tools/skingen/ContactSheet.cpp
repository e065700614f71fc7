// The contact sheet: every image of the package at its own size with its entry name, and a
// sample line of each typeface, for reviewing the skin at a glance.

#include "Paint.h"
#include "SkinGen.h"

namespace skingen
{
namespace
{
using namespace palette;

// Sizes are in pixels. The sheet's width is fixed, and its height follows from how many rows the
// tiles and typefaces need.
constexpr int kWidth = 1026, kMargin = 16, kGap = 8, kTilePadding = 8, kLabelHeight = 18, kMinTileWidth = 136;
constexpr int kSampleRow = 24;

constexpr int kMagnifyUpTo = 32; // images this small are also shown at twice their size

struct Tile
{
    juce::String name;
    juce::Image image;
    juce::Rectangle<int> bounds;

    // The larger side decides, so a 32 by 20 image is magnified and a 33 by 4 one is not.
    // Magnified images are never wider than the room below, so they are never reduced.
    bool magnified() const { return juce::jmax(image.getWidth(), image.getHeight()) <= kMagnifyUpTo; }
    // Images wider than the sheet are shown reduced to fit it.
    float reduction() const
    {
        // The room is the sheet less both margins and both tile paddings: 1026 - 32 - 16 = 978. A
        // 1956-pixel-wide image is therefore shown at 0.5.
        const int room = kWidth - 2 * kMargin - 2 * kTilePadding;
        return image.getWidth() > room ? float(room) / float(image.getWidth()) : 1.0f;
    }
    int shownWidth() const { return juce::roundToInt(float(image.getWidth()) * reduction()); }
    int shownHeight() const { return juce::roundToInt(float(image.getHeight()) * reduction()); }
    // A magnified tile holds the image once and then twice its size, side by side with padding
    // between, so a 16 by 16 image needs 56 by 32.
    int contentWidth() const { return magnified() ? 3 * image.getWidth() + kTilePadding : shownWidth(); }
    int contentHeight() const { return magnified() ? 2 * image.getHeight() : shownHeight(); }
    juce::String label() const
    {
        // The percentage is rounded, so a reduction of 0.5 gives the label "(shown at 50 %)".
        return reduction() < 1.0f ? name + " (shown at " + juce::String(juce::roundToInt(reduction() * 100.0f)) + " %)"
                                  : name;
    }
};

// One line for every typeface: ASCII letters, digits and signs, four Latin-1 characters and the
// three marks, so each face's marks can be judged beside ordinary text.
juce::String sampleText()
{
    return juce::String("The quick brown fox jumps over the lazy dog. 0123456789 (-4.50 dB) ")
           + juce::String::charToString(0xC4) + juce::String::charToString(0xE9) + juce::String::charToString(0xDF)
           + juce::String::charToString(0xB0) + "   marks: " + juce::String::charToString(199) + " "
           + juce::String::charToString(209) + " " + juce::String::charToString(214);
}

// A dark checker behind each image, so transparent parts show as such.
void checker(juce::Graphics& g, juce::Rectangle<int> area)
{
    // Cells are 4 pixels, and those at the area's edge are clipped to it. Parity is counted from
    // the area's corner, so every checker starts with the same shade.
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4)
        {
            const bool odd = (((x - area.getX()) / 4) + ((y - area.getY()) / 4)) % 2 != 0;
            g.setColour(juce::Colour(odd ? 0xff22262bu : 0xff1a1d21u));
            g.fillRect(juce::Rectangle<int>(x, y, 4, 4).getIntersection(area));
        }
}
} // namespace

// Every .stf entry becomes a typeface row and every entry that decodes as an image becomes a tile;
// any other entry is left out. The tiles are laid out first so the sheet can be sized to fit them,
// and then the title, tiles and sample lines are painted.
juce::Image contactSheet(const Package& package)
{
    std::vector<Tile> tiles;
    juce::StringArray typefaces;
    for (const auto& [name, data] : package.entries())
    {
        if (name.endsWithIgnoreCase(".stf"))
        {
            typefaces.add(name);
            continue;
        }
        auto image = juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
        if (image.isValid())
            tiles.push_back({ name, image, {} });
    }

    // Lay the tiles out in rows.
    int x = kMargin, y = 64, rowHeight = 0;
    for (auto& tile : tiles)
    {
        // A tile is at least 136 wide so that short images keep room for their label. A tile that
        // would cross the right margin starts a new row, below the tallest tile of the current
        // one.
        const int w = juce::jmax(kMinTileWidth, tile.contentWidth() + 2 * kTilePadding);
        const int h = tile.contentHeight() + 2 * kTilePadding + kLabelHeight;
        if (x + w > kWidth - kMargin)
        {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        tile.bounds = { x, y, w, h };
        x += w + kGap;
        rowHeight = juce::jmax(rowHeight, h);
    }
    // The 40 pixels below the last row leave room for the TYPEFACES heading, which is drawn at
    // typefaceTop - 28.
    const int typefaceTop = y + rowHeight + 40;
    const int height = typefaceTop + typefaces.size() * kSampleRow + kMargin;

    // A cleared software image, so the pixels come from the software renderer alone and the
    // committed sheet can be compared with a new one pixel for pixel.
    auto sheet = juce::Image(juce::Image::RGB, kWidth, height, true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(bg0));
    paint::text(g, package.font(15.0f, juce::Font::bold), "Skin contact sheet: " + juce::String(kPackageName),
                { float(kMargin), 12.0f, 700.0f, 20.0f }, text1, juce::Justification::centredLeft);
    paint::text(g, package.font(12.0f),
                "Every image at its own size with its entry name (small ones also at twice their size), and a "
                "sample line of each typeface.",
                { float(kMargin), 34.0f, 900.0f, 16.0f }, text3, juce::Justification::centredLeft);

    const auto label = package.font(11.0f);
    for (const auto& tile : tiles)
    {
        paint::frame(g, tile.bounds.toFloat(), bg1, line, 6.0f);
        // The content is centred across the tile and starts kTilePadding below the tile's top.
        const auto content = juce::Rectangle<int>(tile.contentWidth(), tile.contentHeight())
                                 .withCentre({ tile.bounds.getCentreX(),
                                               tile.bounds.getY() + kTilePadding + tile.contentHeight() / 2 });
        const int w = tile.shownWidth(), h = tile.shownHeight();
        // The single-size copy sits at the content's left edge, centred vertically. In a magnified
        // tile the content is twice the image's height, so this copy is centred beside the larger
        // one.
        const juce::Rectangle<int> actual(content.getX(), content.getCentreY() - h / 2, w, h);
        checker(g, actual);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(tile.image, actual.toFloat());
        if (tile.magnified())
        {
            // The doubled copy is flush with the content's right edge. With the content 3w + 8
            // wide, this leaves 8 pixels between the two copies.
            const juce::Rectangle<int> twice(content.getRight() - 2 * w, content.getY(), 2 * w, 2 * h);
            checker(g, twice);
            // Low resampling quality keeps each source pixel a sharp block at twice the size,
            // while the single-size copy used high quality.
            g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
            g.drawImage(tile.image, twice.toFloat());
        }
        g.setColour(juce::Colour(text2));
        g.setFont(label);
        // The label takes the tile's bottom 18 pixels, less 4 at each side, on one line, squeezed
        // to as little as 0.8 of its width before it is cut short.
        g.drawFittedText(tile.label(), tile.bounds.withTrimmedTop(tile.bounds.getHeight() - kLabelHeight).reduced(4, 0),
                         juce::Justification::centred, 1, 0.8f);
    }

    paint::text(g, package.font(12.0f, juce::Font::bold), "TYPEFACES", { float(kMargin), float(typefaceTop - 28), 300.0f, 18.0f },
                text1, juce::Justification::centredLeft);
    int row = typefaceTop;
    for (const auto& name : typefaces)
    {
        paint::text(g, label, name, { float(kMargin), float(row), 220.0f, float(kSampleRow) }, text3,
                    juce::Justification::centredLeft);
        // The fallback entry is a copy of the regular face.
        const auto typeface = package.typeface(name);
        // When package.typeface gives null, the sample uses package.font instead; either way the
        // height is then set to 13.
        auto sample = typeface != nullptr ? juce::Font(typeface) : package.font(13.0f);
        sample.setHeight(13.0f);
        paint::text(g, sample, sampleText(), { float(kMargin + 230), float(row), float(kWidth - kMargin - 246), float(kSampleRow) },
                    text1, juce::Justification::centredLeft);
        row += kSampleRow;
    }
    return sheet;
}
} // namespace skingen
