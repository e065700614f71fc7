/*
 * Picks a decoder by the data's leading bytes (the eight-byte PNG signature or the JPEG start
 * marker FF D8) and hands the bytes to libpng's simplified reader or to libjpeg. Each decoder
 * checks both sides against maxSide before allocating pixels, and returns an invalid image on any
 * failure. JPEG is decoded in two passes: the first reads only the output size, and the second
 * writes RGB rows into a buffer that is then copied into the image.
 */
#include "ZELImageDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{
juce::Image decodePng(const void* data, size_t size, int maxSide)
{
    // libpng's simplified reader handles its own errors and reports them as a failed call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
        return {};
    // Refusing zero or oversized sides here keeps int(png.width) in range and bounds the image
    // allocated below; png_image_free releases what begin_read set up.
    if (png.width == 0 || png.height == 0 || png.width > png_uint_32(maxSide) || png.height > png_uint_32(maxSide))
    {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_BGRA; // the byte order of juce::PixelARGB, alpha not yet premultiplied
    juce::Image image(juce::Image::ARGB, int(png.width), int(png.height), false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        if (png_image_finish_read(&png, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
        {
            png_image_free(&png);
            return {};
        }
        // libpng gives straight alpha, while an ARGB image holds premultiplied pixels, so each
        // pixel is premultiplied in place before the BitmapData goes out of scope.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(x, y))->premultiply();
    }
    return image;
}

// libjpeg reports errors through a handler that must not return: it jumps back to the caller.
// Nothing with a destructor lives between the jump's two ends.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Jumps back to the setjmp in runJpeg instead of returning, so libjpeg stops at its first error;
// info->err points at manager, the first member of JpegErrors, which is what makes the cast reach
// jump.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
// Drops libjpeg's warning and trace messages instead of printing them.
void jpegQuiet(j_common_ptr) {}

// Reads the header (and, with rgb set, the pixels into rows of 3 bytes each). False on any error.
bool runJpeg(const void* data, size_t size, unsigned& width, unsigned& height, unsigned char* rgb, size_t stride)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegQuiet;
    // Control lands here again through jpegFail on any libjpeg error; destroying the decompressor
    // frees what it had allocated.
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    // The size pass (rgb null) starts decompression only to learn the output size, then destroys
    // the decompressor without reading rows; the result is false unless output_components is 3.
    if (rgb != nullptr && info.output_components == 3)
    {
        while (info.output_scanline < info.output_height)
        {
            // Rows are read one at a time at output_scanline times stride; width 640 gives stride
            // 1920, so row 2 starts at byte 3840.
            JSAMPROW row = rgb + size_t(info.output_scanline) * stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    const bool ok = info.output_components == 3;
    jpeg_destroy_decompress(&info);
    return ok;
}

juce::Image decodeJpeg(const void* data, size_t size, int maxSide)
{
    unsigned width = 0, height = 0;
    if (!runJpeg(data, size, width, height, nullptr, 0) || width == 0 || height == 0
        || width > unsigned(maxSide) || height > unsigned(maxSide))
        return {};
    // Both sides were checked against maxSide, so this buffer holds at most maxSide squared times
    // 3 bytes.
    juce::HeapBlock<unsigned char> rgb(size_t(width) * height * 3);
    unsigned w = 0, h = 0;
    // A second pass that reports a size other than the first's is refused.
    if (!runJpeg(data, size, w, h, rgb.get(), size_t(width) * 3) || w != width || h != height)
        return {};
    juce::Image image(juce::Image::RGB, int(width), int(height), false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
        {
            // The buffer is packed at 3 bytes per pixel, with row y starting at y*width*3; setARGB
            // with alpha 255 stores each pixel in the RGB image's own byte order.
            const unsigned char* p = rgb.get() + (size_t(y) * width + size_t(x)) * 3;
            reinterpret_cast<juce::PixelRGB*>(pixels.getPixelPointer(x, y))->setARGB(255, p[0], p[1], p[2]);
        }
    return image;
}

} // namespace

juce::Image ZELImage_Decode(const void* data, size_t size, int maxSide)
{
    // Eight bytes are needed for the PNG signature comparison, so shorter data is refused before
    // any byte is read.
    if (data == nullptr || size < 8)
        return {};
    const auto* p = static_cast<const unsigned char*>(data);
    if (std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return decodePng(data, size, maxSide);
    if (p[0] == 0xFF && p[1] == 0xD8)
        return decodeJpeg(data, size, maxSide);
    return {};
}
