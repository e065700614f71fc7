/*
 * Loads a skin: an XML document that names a zip package lying beside it, whose images, SVG
 * drawables and typeface streams become the manager's assets, looked up by entry name or name
 * hash. readDocument does all the reading apart from any manager, so preloadSkin can run it on a
 * thread of its own. loadDocument, reached from loadSkin through the framework's loadFrom, takes a
 * matching preload or reads at once, makes the drawables and moves everything into the members.
 * Sizes, counts and paths taken from the package are capped or checked before use, and saving
 * always fails.
 */
#include "SkinManager.h"

#include "ZELAlerts.h"
#include "ZELFileUtilities.h"
#include "ZELImageDecoding.h"
#include "ZELUtilities.h"
#include "ZELXmlGuard.h"

#include <atomic>
#include <future>
#include <mutex>
#include <cmath>
#include <set>
#include <thread>

// Fallback entry names: an image lookup by hash or a typeface lookup by file name that finds
// nothing tries the entry of this name, if the package had one.
const char* const missingImageFileName = "missing_image_release.png";
const char* const missingFontFileName = "_missing_font.stf";

namespace
{
const char* const kNotAValidSkin = "Not a valid Skin file";

// A typeface stream holds outlines normalised to a height of 1; coordinates far outside that
// belong to no real glyph.
constexpr float kMaxOutlineCoordinate = 64.0f;
// Cap on a typeface stream after decompression (8 << 20 bytes); addTypeface drops the typeface
// once its output passes it.
constexpr juce::int64 kMaxTypefaceStreamBytes = 8 << 20;
// Cap on the .tovip files listSkins visits, counted whether or not they parse as skins.
constexpr int kMaxListedSkins = 256;

// A package name must name a file in the document's own folder: no separators, no dot entries,
// nothing absolute. Example: "skin.zip" passes, while "../skin.zip", "a/b" and "/x" fail.
bool isPlainFileName(const juce::String& name)
{
    return name.isNotEmpty() && !name.containsAnyOf("/\\") && name != "." && name != ".."
           && !juce::File::isAbsolutePath(name);
}

// Case-insensitive suffix test, so "Font.STF" counts as a typeface entry.
bool hasExtension(const juce::String& name, const char* extension)
{
    return name.endsWithIgnoreCase(extension);
}

// Reads an entry whole, refusing one whose stated or actual size is above the cap or which
// decompresses to more than it states.
bool readEntry(juce::ZipFile& zip, int index, juce::MemoryBlock& out)
{
    const auto* entry = zip.getEntry(index);
    // A negative stated size, or one above kMaxEntryBytes, is refused before any byte is read.
    if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > SkinManager::kMaxEntryBytes)
        return false;
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(index));
    if (in == nullptr)
        return false;
    const auto stated = static_cast<size_t>(entry->uncompressedSize);
    // One byte more than stated is allocated and asked for: if the stream yields it, the entry
    // holds more than its header says and the got != stated check refuses it. Example: stated 100,
    // stream yields 101, refused; yields 100 then ends, kept.
    out.setSize(stated + 1, false);
    size_t got = 0;
    while (got < stated + 1)
    {
        const int n = in->read(static_cast<char*>(out.getData()) + got, static_cast<int>(stated + 1 - got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got != stated)
        return false;
    // Trims the spare byte.
    out.setSize(stated);
    return true;
}

uint16_t littleEndian16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Depth-first search for an element with this tag, namespace prefix dropped and case ignored, at
// this element or anywhere below it.
bool containsElement(const juce::XmlElement& element, const juce::String& tag)
{
    if (element.getTagNameWithoutNamespace().equalsIgnoreCase(tag))
        return true;
    for (auto* child : element.getChildIterator())
        if (containsElement(*child, tag))
            return true;
    return false;
}

// Reads the framework's custom-typeface stream (after its gzip wrapping) with every count and
// coordinate checked, into a new typeface. The framework's own reader trusts the counts, so a
// short stream stating two thousand million glyphs would run the process out of memory.
class TypefaceStreamReader
{
public:
    TypefaceStreamReader(const void* data, size_t size) : p(static_cast<const uint8_t*>(data)), n(size) {}

    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> read()
    {
        // The header in stream order: name, bold, italic, ascent, default character, glyph count;
        // a short read anywhere leaves ok false and the values zero.
        const juce::String name = readString();
        const bool bold = readByte() != 0;
        const bool italic = readByte() != 0;
        const float ascent = readFloat();
        const juce::juce_wchar defaultCharacter = readChar();
        const int glyphCount = readInt();
        // Each glyph takes at least kSmallestGlyphBytes, so a count above the remaining bytes
        // divided by that cannot be met and is refused before anything is built. Example: 70 bytes
        // left allow at most 10 glyphs.
        if (!ok || !(ascent >= 0.0f && ascent <= 1.0f) || glyphCount < 0
            || size_t(glyphCount) > remaining() / kSmallestGlyphBytes)
            return nullptr;

        juce::ReferenceCountedObjectPtr<juce::CustomTypeface> typeface(new juce::CustomTypeface());
        typeface->setCharacteristics(name, ascent, bold, italic, defaultCharacter);
        // A character met twice refuses the whole typeface.
        std::set<juce::juce_wchar> seen;
        for (int i = 0; i < glyphCount && ok; ++i)
        {
            const juce::juce_wchar c = readChar();
            const float width = readFloat();
            juce::Path path;
            readPath(path);
            if (!ok || !std::isfinite(width) || std::abs(width) > kMaxOutlineCoordinate || !seen.insert(c).second)
                return nullptr;
            typeface->addGlyph(c, path, width);
        }
        // Kerning pairs take a fixed kKerningPairBytes each and are checked against what is left,
        // as the glyph count was.
        const int pairCount = readInt();
        if (!ok || pairCount < 0 || size_t(pairCount) > remaining() / kKerningPairBytes)
            return nullptr;
        for (int i = 0; i < pairCount && ok; ++i)
        {
            const juce::juce_wchar first = readChar();
            const juce::juce_wchar second = readChar();
            const float amount = readFloat();
            if (!ok || !std::isfinite(amount) || std::abs(amount) > kMaxOutlineCoordinate)
                return nullptr;
            typeface->addKerningPair(first, second, amount);
        }
        // A failure on the last read still drops the typeface.
        return ok ? typeface : nullptr;
    }

private:
    // Two bytes of character, four of width and the one-byte 'e' that ends an empty path.
    static constexpr size_t kSmallestGlyphBytes = 2 + 4 + 1; // character, width, end of path
    static constexpr size_t kKerningPairBytes = 2 + 2 + 4;

    size_t remaining() const { return n - pos; }

    // Every read passes through here: once ok is false it stays false, and each later read returns
    // 0 without moving pos.
    bool take(size_t count)
    {
        if (!ok || count > remaining())
        {
            ok = false;
            return false;
        }
        return true;
    }

    uint8_t readByte()
    {
        if (!take(1))
            return 0;
        return p[pos++];
    }

    uint32_t readUint32()
    {
        if (!take(4))
            return 0;
        // Little-endian, least significant byte first.
        const uint32_t v = uint32_t(p[pos]) | (uint32_t(p[pos + 1]) << 8) | (uint32_t(p[pos + 2]) << 16)
                           | (uint32_t(p[pos + 3]) << 24);
        pos += 4;
        return v;
    }

    // Reinterprets the unsigned value, so a top bit of 1 gives a negative count, which read
    // refuses.
    int readInt() { return static_cast<int>(readUint32()); }

    float readFloat()
    {
        const uint32_t bits = readUint32();
        float f;
        // memcpy moves the bits into the float without pointer punning.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    uint16_t readShort()
    {
        if (!take(2))
            return 0;
        const uint16_t v = littleEndian16(p + pos);
        pos += 2;
        return v;
    }

    juce::juce_wchar readChar()
    {
        // UTF-16: a high surrogate is joined with the low one after it into one code point; a low
        // surrogate first or a bad second half sets ok false. Example: D83D then DE00 gives
        // 0x10000 + ((0x3D << 10) | 0x200) = 0x1F600.
        uint32_t c = readShort();
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            const uint32_t low = readShort();
            if (c > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
                ok = false;
            c = 0x10000 + (((c - 0xD800) << 10) | (low - 0xDC00));
        }
        return static_cast<juce::juce_wchar>(c);
    }

    juce::String readString()
    {
        // A string runs to its first zero byte; no zero before the end, or bytes that are not
        // valid UTF-8, set ok false.
        if (remaining() == 0)
        {
            ok = false;
            return {};
        }
        const auto* start = p + pos;
        const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, remaining()));
        if (end == nullptr)
        {
            ok = false;
            return {};
        }
        const size_t length = size_t(end - start);
        // pos passes the terminator before the UTF-8 check, so a failed check still consumes the
        // string.
        pos += length + 1;
        if (!juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(start), int(length)))
        {
            ok = false;
            return {};
        }
        return juce::String::fromUTF8(reinterpret_cast<const char*>(start), int(length));
    }

    // Every path coordinate must be finite and no further than kMaxOutlineCoordinate from zero, or
    // the stream is refused.
    float coordinate()
    {
        const float v = readFloat();
        if (!std::isfinite(v) || std::abs(v) > kMaxOutlineCoordinate)
            ok = false;
        return v;
    }

    // Reads path commands until 'e': m move, l line, q quadratic, b cubic, c close, n and z the
    // winding rule. Any other byte, including the 0 readByte gives past the end, ends the path
    // with ok false.
    void readPath(juce::Path& path)
    {
        while (ok)
        {
            switch (readByte())
            {
                case 'm': { const float x = coordinate(), y = coordinate(); path.startNewSubPath(x, y); break; }
                case 'l': { const float x = coordinate(), y = coordinate(); path.lineTo(x, y); break; }
                case 'q':
                {
                    const float x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
                    path.quadraticTo(x1, y1, x2, y2);
                    break;
                }
                case 'b':
                {
                    const float x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
                    const float x3 = coordinate(), y3 = coordinate();
                    path.cubicTo(x1, y1, x2, y2, x3, y3);
                    break;
                }
                case 'c': path.closeSubPath(); break;
                case 'n': path.setUsingNonZeroWinding(true); break;
                case 'z': path.setUsingNonZeroWinding(false); break;
                case 'e': return;
                default: ok = false; return;
            }
        }
    }

    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    bool ok = true;
};

// Compares only the bold and italic flags against the typeface's style name; other flag bits are
// ignored. Example: style "Bold Oblique" matches bold|italic but not bold alone.
bool styleMatches(const juce::Typeface& typeface, int styleFlags)
{
    const auto style = typeface.getStyle();
    const bool bold = style.containsIgnoreCase("Bold");
    const bool italic = style.containsIgnoreCase("Italic") || style.containsIgnoreCase("Oblique");
    return bold == ((styleFlags & juce::Font::bold) != 0) && italic == ((styleFlags & juce::Font::italic) != 0);
}
} // namespace

// What a package yields; each names array matches its asset list by index, while images are keyed
// by the 64-bit hash of their entry name.
struct SkinManager::Assets
{
    juce::StringArray drawableNames;
    std::vector<std::unique_ptr<juce::Drawable>> drawables;
    juce::StringArray imageNames;
    std::map<juce::int64, juce::Image> images;
    juce::StringArray typefaceNames;
    std::vector<juce::ReferenceCountedObjectPtr<juce::CustomTypeface>> typefaces;
    // The SVG entries' trees, made into drawables on the message thread.
    juce::StringArray svgNames;
    std::vector<std::unique_ptr<juce::XmlElement>> svgs;
};

SkinManager::SkinManager()
    : juce::FileBasedDocument(".quvml", "*.quvml", "Load Skin", "Save Skin")
{
    // Lists the skins found in the Skins folder under the document path.
    initialize();
}

SkinManager::~SkinManager()
{
    clearXML();
    clearCaches();
}

bool SkinManager::loadSkin(const juce::String& path, double requiredVersion, std::function<void()> afterFailureShown)
{
    // Set before loadFrom, which calls loadDocument, so that the reading can demand this version.
    m_requiredEngineVersion = requiredVersion;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const auto result = loadFrom(file, false, false);
    m_loaded = result.wasOk();
    // On failure the alert is shown and afterFailureShown runs once the user has read it, while
    // the return value comes at once.
    if (!m_loaded)
    {
        // The framework's own document-loading wording, shown through the alert seam so that the
        // caller learns when the user has read it.
        const auto message = TRANS("There was an error while trying to load the file: FLNM")
                                 .replace("FLNM", "\n" + file.getFullPathName())
                             + "\n\n" + result.getErrorMessage();
        ZELAlerts_Get().showMessageAndThen(ZELAlerts::Icon::Warning, TRANS("Failed to open file..."), message,
                                           std::move(afterFailureShown));
    }
    return m_loaded;
}

juce::Image SkinManager::getImageFromHashcodeAndTest(juce::int64 hashCode) const
{
    // Falls back to the missing-image entry, and to an empty image when neither is present.
    auto found = m_images.find(hashCode);
    if (found == m_images.end())
        found = m_images.find(juce::String(missingImageFileName).hashCode64());
    return found != m_images.end() ? found->second : juce::Image();
}

juce::Image SkinManager::getImageByEntryName(const juce::String& entryName) const
{
    // Hashing the entry name gives the key loadAssetsFromZip stored the image under.
    return getImageFromHashcodeAndTest(entryName.hashCode64());
}

juce::CustomTypeface* SkinManager::getTypefaceAssetByFileName(const juce::String& fileName) const
{
    // Case-insensitive name lookup; the index is shared with m_typefaces.
    const int index = m_typefaceNames.indexOf(fileName, false);
    return index >= 0 ? m_typefaces[size_t(index)].get() : nullptr;
}

juce::CustomTypeface* SkinManager::getTypefaceAssetByFileNameAndTest(const juce::String& fileName) const
{
    if (auto* typeface = getTypefaceAssetByFileName(fileName))
        return typeface;
    return getTypefaceAssetByFileName(missingFontFileName);
}

// Returns the first typeface whose name and bold/italic style both match, or nullptr when none
// does.
juce::Typeface::Ptr SkinManager::findTypeface(const juce::String& family, int styleFlags) const
{
    for (const auto& typeface : m_typefaces)
        if (typeface->getName() == family && styleMatches(*typeface, styleFlags))
            return typeface.get();
    return nullptr;
}

juce::Typeface::Ptr SkinManager::findTypefaceForFont(const juce::Font& font) const
{
    return findTypeface(font.getTypefaceName(), font.getStyleFlags());
}

// Makes a font from a skin typeface file at a height. kStyleOfEntry takes the typeface as the
// entry is; any other style, when the entry's own differs, looks for a typeface of the same name
// in that style, with bold alone as second choice for bold italic. With no skin or no typeface,
// not even the fallback, a default font of the asked style is made.
juce::Font SkinManager::fontInStyle(const SkinManager* skin, const juce::String& fileName, float height,
                                    int styleFlags)
{
    const bool ofEntry = styleFlags == kStyleOfEntry;
    const int asked = ofEntry ? juce::Font::plain : styleFlags;
    juce::Typeface::Ptr typeface = skin != nullptr ? skin->getTypefaceAssetByFileNameAndTest(fileName) : nullptr;
    if (typeface == nullptr)
        return juce::Font(height, asked);

    // Only bold and italic pick a typeface, and underline is set on the font afterwards. Example:
    // a plain entry asked for bold|underlined takes a bold typeface of the same name if present,
    // then is underlined.
    const int wanted = asked & (juce::Font::bold | juce::Font::italic);
    if (!ofEntry && !styleMatches(*typeface, wanted))
    {
        auto styled = skin->findTypeface(typeface->getName(), wanted);
        if (styled == nullptr && wanted == (juce::Font::bold | juce::Font::italic))
            styled = skin->findTypeface(typeface->getName(), juce::Font::bold);
        if (styled != nullptr)
            typeface = styled;
    }
    juce::Font font(typeface);
    font.setHeight(height);
    if ((asked & juce::Font::underlined) != 0)
        font.setUnderline(true);
    return font;
}

juce::String SkinManager::getDocumentTitle()
{
    const auto file = getFile();
    // "Unnamed" when the document file no longer exists.
    return file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String("Unnamed");
}

// What reading a skin document and its package gives, apart from any manager: it can be made on
// a thread of its own. The drawables (components) are made from their SVG trees on the
// message thread as the reading is taken.
struct SkinManager::Reading
{
    juce::Result result = juce::Result::ok();
    std::unique_ptr<juce::XmlElement> root;
    juce::String packageName;
    double documentVersion = 0.0;
    Assets assets;
};

// The skin being read ahead of its load (preloadSkin), if any.
struct SkinManager::Preload
{
    std::mutex lock;
    juce::File file;
    double version = 0.0;
    std::future<std::unique_ptr<Reading>> reading;
};

SkinManager::Preload& SkinManager::preloadSlot()
{
    // One slot for the whole process, shared by every manager and made on first use.
    static Preload slot;
    return slot;
}

// Starts reading on a thread of its own; a later loadDocument of the same file and version takes
// the result instead of reading again.
void SkinManager::preloadSkin(const juce::String& path, double requiredVersion)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    auto& slot = preloadSlot();
    std::future<std::unique_ptr<Reading>> earlier;
    {
        const std::lock_guard<std::mutex> guard(slot.lock);
        // The earlier future is moved out under the lock and destroyed after it; a std::async
        // future's destructor waits for its thread, so that wait happens outside the lock.
        earlier = std::move(slot.reading);
        slot.file = file;
        slot.version = requiredVersion;
        slot.reading = std::async(std::launch::async, [file, requiredVersion] { return readDocument(file, requiredVersion); });
    }
    // An earlier preload no load took ends here.
}

// Drops any pending preload and waits for its thread, outside the lock.
void SkinManager::discardPreload()
{
    std::future<std::unique_ptr<Reading>> reading;
    {
        auto& slot = preloadSlot();
        const std::lock_guard<std::mutex> guard(slot.lock);
        reading = std::move(slot.reading);
    }
    if (reading.valid())
        reading.wait();
}

std::unique_ptr<SkinManager::Reading> SkinManager::takePreload(const juce::File& file, double requiredVersion)
{
    std::future<std::unique_ptr<Reading>> reading;
    {
        auto& slot = preloadSlot();
        const std::lock_guard<std::mutex> guard(slot.lock);
        // A preload for another file or version stays in the slot and the caller reads by itself.
        if (!slot.reading.valid() || slot.file != file || slot.version != requiredVersion)
            return nullptr;
        reading = std::move(slot.reading);
    }
    // get() waits for the reading to finish, outside the lock.
    return reading.get();
}

// Parses the document, checks its tag and version, loads the package beside it and reads its
// assets, touching no manager. Failures come back in result, with packageName and documentVersion
// filled as far as the reading got.
std::unique_ptr<SkinManager::Reading> SkinManager::readDocument(const juce::File& file, double requiredVersion)
{
    auto reading = std::make_unique<Reading>();
    // Records the failure and hands the reading back, so each check can return fail(...) directly.
    const auto fail = [&reading](const juce::String& why) {
        reading->result = juce::Result::fail(why);
        return std::move(reading);
    };
    auto root = ZELXml_ParseFile(file, kMaxDocumentBytes);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase("SKIN"))
        return fail(kNotAValidSkin);

    reading->packageName = root->getStringAttribute("skin");
    reading->documentVersion = root->getDoubleAttribute("skinEngineVersion", 0.0);
    // The version must match exactly: 2.0 asked and 2.1 found fails, with both numbers in the
    // message.
    if (reading->documentVersion != requiredVersion)
        return fail("Wrong Skin Engine Version; " + juce::String(reading->documentVersion) + " != "
                    + juce::String(requiredVersion));

    // The package lies beside the document: a name with a folder part could reach anywhere.
    if (!isPlainFileName(reading->packageName))
        return fail(kNotAValidSkin);

    juce::MemoryBlock packageBytes;
    if (ZELFile_LoadWhole(file.getParentDirectory().getChildFile(reading->packageName), packageBytes, kMaxPackageBytes)
        != eZELFileLoadOk)
        return fail(kNotAValidSkin);

    // The stream reads packageBytes in place and the zip deletes the stream, so packageBytes must
    // outlive zip, as it does in this scope.
    juce::ZipFile zip(new juce::MemoryInputStream(packageBytes, false), true);
    const auto result = loadAssetsFromZip(zip, reading->assets);
    if (result.failed())
        return fail(result.getErrorMessage());
    reading->root = std::move(root);
    return reading;
}

juce::Result SkinManager::loadDocument(const juce::File& file)
{
    // Everything is cleared first, so a failed load leaves no skin; packageName and
    // documentVersion are kept even from a failed reading.
    clearXML();
    clearCaches();
    m_loaded = false;
    m_packageName = {};
    m_documentEngineVersion = 0.0;

    // Read ahead by preloadSkin, or read now.
    auto reading = takePreload(file, m_requiredEngineVersion);
    if (reading == nullptr)
        reading = readDocument(file, m_requiredEngineVersion);
    m_packageName = reading->packageName;
    m_documentEngineVersion = reading->documentVersion;
    if (reading->result.failed())
        return reading->result;

    auto& assets = reading->assets;
    // SVG trees become drawables here, on the message thread; a tree that gives no drawable is
    // dropped without failing the load.
    for (int k = 0; k < assets.svgNames.size(); ++k)
        if (auto drawable = juce::Drawable::createFromSVG(*assets.svgs[(size_t) k]))
        {
            assets.drawableNames.add(assets.svgNames[k]);
            assets.drawables.push_back(std::move(drawable));
        }

    m_skinXml = std::move(reading->root);
    m_drawableNames = std::move(assets.drawableNames);
    m_drawables = std::move(assets.drawables);
    m_imageNames = std::move(assets.imageNames);
    m_images = std::move(assets.images);
    m_typefaceNames = std::move(assets.typefaceNames);
    m_typefaces = std::move(assets.typefaces);
    // The framework's image cache serves the images by hash code to anyone who asks it; the
    // manager's own references keep it from dropping them.
    for (const auto& [hash, image] : m_images)
        juce::ImageCache::addImageToCache(image, hash);
    return juce::Result::ok();
}

juce::Result SkinManager::saveDocument(const juce::File&)
{
    // Skins are only read; saving always fails.
    return juce::Result::fail("Couldn't create Skin file.");
}

// No recent-file memory is kept.
juce::File SkinManager::getLastDocumentOpened() { return {}; }

void SkinManager::setLastDocumentOpened(const juce::File&) {}

juce::Result SkinManager::loadAssetsFromZip(juce::ZipFile& zip, Assets& assets)
{
    // A package with no entries, or one the zip reader cannot list, is not a skin.
    if (zip.getNumEntries() <= 0)
        return juce::Result::fail(kNotAValidSkin);

    // The entries are read in package order; the images among them, the bulk of the load (tens
    // of megabytes of pixels), are decoded on a few threads at once while this thread reads the
    // typefaces and drawables. They are then taken in package order, as if read one by one.
    struct PendingImage
    {
        juce::String name;
        juce::MemoryBlock data;
        juce::Image decoded;
    };
    std::vector<PendingImage> images;
    struct Other
    {
        juce::String name;
        juce::MemoryBlock data;
        bool typeface;
    };
    std::vector<Other> others;
    // Entries that cannot be read whole are skipped. An entry a known image format recognises is
    // an image whatever its name; otherwise .svg and .stf entries are kept by name and the rest
    // dropped.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry(i);
        if (entry == nullptr)
            continue;
        const auto name = entry->filename;
        const bool typefaceEntry = hasExtension(name, ".stf");
        // A ".ttf" entry is never read: typefaces come converted by the skin generator.
        if (hasExtension(name, ".ttf"))
            continue;

        juce::MemoryBlock data;
        if (!readEntry(zip, i, data))
            continue;

        juce::MemoryInputStream probe(data, false);
        if (juce::ImageFileFormat::findImageFormatForStream(probe) != nullptr)
            images.push_back({ name, std::move(data), {} });
        else if (hasExtension(name, ".svg") || typefaceEntry)
            others.push_back({ name, std::move(data), typefaceEntry });
    }

    // The threads share one counter: each fetch_add hands out the next index, so each image is
    // decoded once, by whichever thread takes it.
    std::atomic<size_t> nextImage { 0 };
    const auto decodeImages = [&images, &nextImage] {
        for (size_t k; (k = nextImage.fetch_add(1)) < images.size();)
            images[k].decoded = ZELImage_Decode(images[k].data.getData(), images[k].data.getSize(), kMaxImageSide);
    };
    // Helpers number one fewer than the hardware threads, between 0 and kMaxDecodeThreads - 1,
    // since this thread decodes too. Example: 8 hardware threads and a cap of 4 give 3 helpers; an
    // unknown count of 0 gives none.
    const int helpers = juce::jlimit(0, kMaxDecodeThreads - 1, (int) std::thread::hardware_concurrency() - 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(decodeImages);

    for (const auto& o : others)
        if (o.typeface)
            addTypeface(o.name, o.data, assets);
        else
            addDrawable(o.name, o.data, assets);

    // This thread joins the decoding once typefaces and drawables are done, then waits for every
    // helper before any result is read.
    decodeImages();
    for (auto& t : threads)
        t.join();
    // Images that fail to decode are dropped; when two names share a hash, emplace leaves the
    // first image under it.
    for (auto& image : images)
        if (image.decoded.isValid())
        {
            assets.imageNames.add(image.name);
            assets.images.emplace(image.name.hashCode64(), image.decoded);
        }
    return juce::Result::ok();
}

// Keeps the parsed tree rather than a drawable, which loadDocument makes on the message thread.
void SkinManager::addDrawable(const juce::String& name, const juce::MemoryBlock& data, Assets& assets)
{
    auto xml = ZELXml_Parse(data, kMaxDocumentBytes);
    // An embedded picture would be decoded with no limit on its size; the skin has no use for one.
    if (xml == nullptr || containsElement(*xml, "image"))
        return;
    assets.svgNames.add(name);
    assets.svgs.push_back(std::move(xml));
}

// Decompresses in 16 KiB steps and gives up once the output passes kMaxTypefaceStreamBytes, so a
// small gzip entry cannot swell without bound. An entry that fails anywhere is dropped without
// failing the load.
void SkinManager::addTypeface(const juce::String& name, const juce::MemoryBlock& data, Assets& assets)
{
    juce::MemoryInputStream compressed(data, false);
    juce::GZIPDecompressorInputStream gzip(compressed);
    juce::MemoryBlock raw;
    char buffer[16384];
    for (;;)
    {
        const int n = gzip.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        raw.append(buffer, size_t(n));
        if (juce::int64(raw.getSize()) > kMaxTypefaceStreamBytes)
            return;
    }
    if (raw.isEmpty())
        return;
    if (auto typeface = TypefaceStreamReader(raw.getData(), raw.getSize()).read())
    {
        assets.typefaceNames.add(name);
        assets.typefaces.push_back(typeface);
    }
}

void SkinManager::clearXML() { m_skinXml.reset(); }

void SkinManager::clearCaches()
{
    m_typefaces.clear();
    m_typefaceNames.clear();
    m_drawables.clear();
    m_drawableNames.clear();
    m_images.clear();
    m_imageNames.clear();
    // The images stayed in the framework's cache only through the references above; nothing
    // else in the program keeps images there.
    juce::ImageCache::releaseUnusedImages();
}

void SkinManager::initialize()
{
    // Zero until loadSkin sets the version a load demands.
    m_requiredEngineVersion = 0.0;
    listSkins(juce::File(getDocumentPath()).getChildFile("Skins"));
}

// Fills names and paths, matched by index, from each .tovip file found under the folder and its
// subfolders whose root tag is exactly "SKIN"; paths are relative to the folder.
void SkinManager::listSkins(const juce::File& skinsFolder)
{
    m_skinNames.clear();
    m_skinPaths.clear();
    if (!skinsFolder.isDirectory())
        return;
    int looked = 0;
    for (const auto& item : juce::RangedDirectoryIterator(skinsFolder, true, "*.tovip", juce::File::findFiles))
    {
        // A link cycle under the folder must not keep start-up walking for ever.
        if (++looked > kMaxListedSkins)
            break;
        const auto file = item.getFile();
        auto root = ZELXml_ParseFile(file, kMaxDocumentBytes);
        if (root == nullptr || root->getTagName() != "SKIN")
            continue;
        m_skinNames.add(root->getStringAttribute("name"));
        m_skinPaths.add(file.getRelativePathFrom(skinsFolder));
    }
}
