// The skin loader on arbitrary documents and packages: no crash, no read or write out of
// bounds, no runaway allocation, and either a whole skin or none at all.
//
// The first byte picks what the rest becomes: the skin document (beside a small sound package)
// or the asset package (beside a sound document).

#include <FuzzSupport.h>
#include <UI/SkinManager.h>
#include <TestSeams.h>

#include <cstddef>
#include <cstdint>

namespace
{
using fuzz::check;

juce::MemoryBlock soundPackage()
{
    juce::Image image(juce::Image::ARGB, 2, 2, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(image, png);
    juce::ZipFile::Builder builder;
    builder.addEntry(new juce::MemoryInputStream(png.getMemoryBlock(), true), 6, "a.png", juce::Time(2024, 0, 1, 0, 0, 0, 0, true));
    juce::MemoryOutputStream zip;
    builder.writeToStream(zip, nullptr);
    return zip.getMemoryBlock();
}

const juce::File& folder() { return fuzz::scratchFolder(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::useMessageThread();
    static RecordingAlerts alerts;
    static const juce::MemoryBlock package = soundPackage();
    alerts.taken();

    const auto document = folder().getChildFile("skin.tovip");
    const auto packageFile = folder().getChildFile("p.zip");
    if (data[0] % 2 == 0)
    {
        check(document.replaceWithData(data + 1, size - 1));
        check(packageFile.replaceWithData(package.getData(), package.getSize()));
    }
    else
    {
        check(document.replaceWithText("<SKIN name=\"F\" skin=\"p.zip\" skinEngineVersion=\"3.0\"/>"));
        check(packageFile.replaceWithData(data + 1, size - 1));
    }

    SkinManager skin;
    const bool loaded = skin.loadSkin(document.getFullPathName(), 3.0);
    check(loaded == skin.isSkinLoaded());
    check(loaded == (skin.getSkinXML() != nullptr));
    if (!loaded)
        check(skin.getImageNames().isEmpty() && skin.getTypefaceNames().isEmpty());
    for (const auto& name : skin.getTypefaceNames())
    {
        auto font = SkinManager::fontInStyle(&skin, name, 12.0f);
        check(font.getStringWidthFloat("Skin 0123") >= 0.0f);
    }
    return 0;
}
