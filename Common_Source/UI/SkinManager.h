#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Entry names of the fallbacks at the root of every asset package.
extern const char* const missingImageFileName; // "missing_image_release.png"
extern const char* const missingFontFileName;  // "_missing_font.stf"

// The skin services every panel uses: the skin document (an XML tree whose root is SKIN),
// the images of its asset package by the 64-bit hash of their entry name, and its
// typefaces by entry name, each with a fixed fallback.
//
// The document is loaded once at start-up from a ".tovip" file; its `skin` attribute names
// the zip asset package, a plain file name in the document's own folder. Either the whole
// skin loads or nothing does: after a failed load there is no tree, no image and no typeface,
// and isSkinLoaded() is false.
//
// Bad input is refused rather than trusted: a document above kMaxDocumentBytes or not
// well-formed UTF-8, a package above kMaxPackageBytes, and (skipped one by one, as if they
// could not be decoded) entries above kMaxEntryBytes, images above kMaxImageSide pixels on a
// side and typeface streams that do not hold together.
//
// Threading: the skin is read (the document parsed, the package unpacked, its images decoded on
// up to kMaxDecodeThreads threads) either by loadSkin itself or ahead of it on a thread of its
// own (preloadSkin, as the application starts); the reading touches no manager. The preload is
// kept in one slot guarded by a mutex; loadSkin, on the message thread, takes it and waits for
// what is left of it. Everything else (the tree, images, typefaces, drawables) belongs to the
// message thread.
class SkinManager : public juce::FileBasedDocument
{
public:
    static constexpr size_t kMaxDocumentBytes = 1u << 20;
    static constexpr juce::int64 kMaxPackageBytes = 64 << 20;
    static constexpr juce::int64 kMaxEntryBytes = 16 << 20;
    static constexpr int kMaxImageSide = 4096;
    // Threads that decode the package's images at once, this one among them.
    static constexpr int kMaxDecodeThreads = 4;

    SkinManager();
    ~SkinManager() override;

    // Loads the skin document at the path and its asset package; returns whether both loaded.
    // On a failure the reason is shown in a warning box through the alert seam (ZELAlerts),
    // and afterFailureShown, when given, runs once the user has dismissed it.
    bool loadSkin(const juce::String& path, double requiredVersion,
                  std::function<void()> afterFailureShown = nullptr);
    // Starts reading the skin document at the path (resolved as loadSkin resolves it) and its
    // package, images decoded, on a thread of its own, so that the reading runs while the program
    // sets up its window system. The next load of the same file and version takes the result,
    // waiting for the rest of it if need be; the result is the same as a load's own reading.
    static void preloadSkin(const juce::String& path, double requiredVersion);
    // Drops a preload no load took, once its thread has ended.
    static void discardPreload();

    // The root element of the loaded document, owned here; null unless a load succeeded.
    juce::XmlElement* getSkinXML() const { return m_skinXml.get(); }

    // True once a load has succeeded.
    bool isSkinLoaded() const { return m_loaded; }

    // The image whose entry name hashes to the code (juce::String::hashCode64); else the
    // missing-image picture; else an invalid image, which draws nothing.
    juce::Image getImageFromHashcodeAndTest(juce::int64 hashCode) const;

    // The same lookup by entry name.
    juce::Image getImageByEntryName(const juce::String& entryName) const;

    // The typeface of the ".stf" entry of exactly that name (case-sensitive); else the
    // missing-font typeface; else null. Owned here; fonts made on it keep their own reference.
    juce::CustomTypeface* getTypefaceAssetByFileNameAndTest(const juce::String& fileName) const;

    // The same lookup without the fallback.
    juce::CustomTypeface* getTypefaceAssetByFileName(const juce::String& fileName) const;

    // The style fontInStyle keeps when asked for it: the entry's own (a bold entry gives bold).
    static constexpr int kStyleOfEntry = -1;

    // The one way to make a font from the skin: the typeface of the entry (with the missing-font
    // fallback) at the height, in the style asked (juce::Font flags) whatever the entry's own
    // style. Bold and italic come from the skin's typeface of the entry's family in that style,
    // so a bold entry asked for plain gives the family's regular face; where the family has no
    // face in that style the entry stays (bold-italic first tries bold). kStyleOfEntry keeps the
    // entry's own style instead. Underlined is kept. Never setBold/setItalic on the result: on a
    // skin typeface that swaps it for a system font. Without a skin or any skin typeface: the
    // framework's default font at the height, in the style asked.
    static juce::Font fontInStyle(const SkinManager* skin, const juce::String& fileName, float height,
                                  int styleFlags = juce::Font::plain);

    // The skin's typeface of the family in the style (juce::Font style flags), or null.
    juce::Typeface::Ptr findTypeface(const juce::String& family, int styleFlags) const;

    // The skin typeface a font built by getFont stands for, whether or not the font still holds
    // it: the same family and style. Null when the skin has no such typeface.
    juce::Typeface::Ptr findTypefaceForFont(const juce::Font& font) const;

    // Display names and paths (relative to "Skins") of the skin documents found at start-up in
    // the folder "Skins" beside the executable.
    const juce::StringArray& getSkinNames() const { return m_skinNames; }
    const juce::StringArray& getSkinPaths() const { return m_skinPaths; }

    // Entry names of what the package held, in package order.
    const juce::StringArray& getImageNames() const { return m_imageNames; }
    const juce::StringArray& getTypefaceNames() const { return m_typefaceNames; }
    const juce::StringArray& getDrawableNames() const { return m_drawableNames; }

    // juce::FileBasedDocument
    juce::String getDocumentTitle() override;
    juce::Result loadDocument(const juce::File& file) override;
    juce::Result saveDocument(const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened(const juce::File& file) override;

    // Lists the skin documents under a folder as the start-up listing does (for tests).
    void listSkins(const juce::File& skinsFolder);

private:
    struct Assets;
    struct Reading;
    struct Preload;
    static Preload& preloadSlot();
    static std::unique_ptr<Reading> takePreload(const juce::File& file, double requiredVersion);
    static std::unique_ptr<Reading> readDocument(const juce::File& file, double requiredVersion);

    void initialize();
    static juce::Result loadAssetsFromZip(juce::ZipFile& zip, Assets& assets);
    static void addDrawable(const juce::String& name, const juce::MemoryBlock& data, Assets& assets);
    static void addTypeface(const juce::String& name, const juce::MemoryBlock& data, Assets& assets);
    void clearXML();
    void clearCaches();

    std::unique_ptr<juce::XmlElement> m_skinXml;
    juce::String m_packageName;
    double m_requiredEngineVersion = 0.0;
    double m_documentEngineVersion = 0.0;
    bool m_loaded = false;
    juce::StringArray m_drawableNames;
    std::vector<std::unique_ptr<juce::Drawable>> m_drawables;
    juce::StringArray m_imageNames;
    std::map<juce::int64, juce::Image> m_images;
    juce::StringArray m_typefaceNames;
    std::vector<juce::ReferenceCountedObjectPtr<juce::CustomTypeface>> m_typefaces;
    juce::StringArray m_skinNames, m_skinPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SkinManager)
};
