/*
 * Checks ZELImage_Decode against images that the framework itself encodes. picture draws a red
 * image with a half-transparent blue right half, encode writes it through a given format into
 * memory, and decode passes the bytes to ZELImage_Decode with a side limit of 64 unless another is
 * given. One test compares decoded pixels with the drawn ones. The other feeds damaged, cut,
 * oversized and foreign data, then null, and expects an invalid image every time.
 */
#include "ZELImageDecoding.h"

#include <gtest/gtest.h>

namespace
{
// The format is taken by rvalue so that either a temporary or a configured one, such as the JPEG
// format with its quality set, can be passed and written from.
juce::MemoryBlock encode(juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(image, out);
    return out.getMemoryBlock();
}

juce::Image picture(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xffff0000));
    g.setColour(juce::Colour(0x800000ff)); // half-transparent blue over the right half
    // For w = 8 the blue starts at x = 4 and covers 4 columns; for an odd width the right part
    // gets the extra column.
    g.fillRect(w / 2, 0, w - w / 2, h);
    return image;
}

juce::Image decode(const juce::MemoryBlock& data, int maxSide = 64)
{
    return ZELImage_Decode(data.getData(), data.getSize(), maxSide);
}

TEST(ZELImageDecodingTest, DecodesPngAndJpegAsTheFrameworkDrawsThem)
{
    const auto png = decode(encode(juce::PNGImageFormat(), picture(8, 4)));
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.getBounds(), juce::Rectangle<int>(8, 4));
    EXPECT_EQ(png.getPixelAt(1, 1), juce::Colour(0xffff0000));
    // Pixel (6, 1) lies in the blended half, so it is compared with the drawn picture rather than
    // with a fixed colour, and the blend arithmetic is left to the framework.
    EXPECT_EQ(png.getPixelAt(6, 1), picture(8, 4).getPixelAt(6, 1));

    juce::JPEGImageFormat jpegFormat;
    jpegFormat.setQuality(1.0f);
    const auto jpeg = decode(encode(std::move(jpegFormat), picture(16, 16)));
    ASSERT_TRUE(jpeg.isValid());
    EXPECT_EQ(jpeg.getBounds(), juce::Rectangle<int>(16, 16));
    // Pixel (2, 8) lies in the plain red half; JPEG is lossy even at quality 1.0, so each channel
    // may be off by up to 6.
    EXPECT_NEAR(jpeg.getPixelAt(2, 8).getRed(), 255, 6);
    EXPECT_NEAR(jpeg.getPixelAt(2, 8).getBlue(), 0, 6);
}

TEST(ZELImageDecodingTest, DamagedOversizedAndForeignDataGiveNoImageAndNoCrash)
{
    const auto png = encode(juce::PNGImageFormat(), picture(8, 4));
    const auto jpeg = encode(juce::JPEGImageFormat(), picture(16, 16));
    // A well-formed 1 x 1 GIF: the framework's GIF decoder indexes outside its tables on it.
    const unsigned char gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0,
                                  ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';' };

    auto damaged = png; // a byte of the pixel data changed: the chunk's checksum no longer holds
    static_cast<uint8_t*>(damaged.getData())[damaged.getSize() - 20] ^= 0x5a;
    auto badHeader = jpeg; // a start-of-frame claiming zero components
    // FF C0 is the baseline start-of-frame marker; the byte at i + 9 follows the marker (2),
    // length (2), precision (1), height (2) and width (2), so it is the component count, and i +
    // 10 < size keeps it inside the block.
    for (size_t i = 2; i + 10 < badHeader.getSize(); ++i)
        if (static_cast<uint8_t*>(badHeader.getData())[i] == 0xFF && static_cast<uint8_t*>(badHeader.getData())[i + 1] == 0xC0)
        {
            static_cast<uint8_t*>(badHeader.getData())[i + 9] = 0;
            break;
        }

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
        int maxSide;
    } cases[] = {
        { "PNG with a damaged data chunk", damaged, 64 },
        { "PNG cut in half", juce::MemoryBlock(png.getData(), png.getSize() / 2), 64 },
        { "PNG wider than allowed", png, 7 },
        { "JPEG with a broken frame header", badHeader, 64 },
        { "JPEG larger than allowed", jpeg, 15 },
        { "text", juce::MemoryBlock("just some text", 14), 64 },
        { "GIF", juce::MemoryBlock(gif, sizeof gif), 64 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decode(c.data, c.maxSide).isValid()) << c.what;
    // Null data with a size of zero must also give an invalid image.
    EXPECT_FALSE(ZELImage_Decode(nullptr, 0, 64).isValid());
}
} // namespace
