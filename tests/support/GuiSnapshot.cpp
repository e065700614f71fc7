/*
 * Paints components into images and writes them as PNG files into the directory named by
 * TONMIRA_SNAPSHOT_DIR, replacing any earlier file of the same name. When the file cannot be
 * opened or the image cannot be written, an empty File is returned, which is why callers compare
 * the result with juce::File().
 */
#include "GuiSnapshot.h"

#include <gtest/gtest.h>

juce::Image paintComponent(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
}

juce::File saveSnapshot(juce::Component& component, const juce::String& name)
{
    return saveImageSnapshot(paintComponent(component), name);
}

juce::File saveImageSnapshot(const juce::Image& image, const juce::String& name)
{
    const juce::File dir(TONMIRA_SNAPSHOT_DIR);
    dir.createDirectory();
    // createLegalFileName removes characters a file name cannot hold, so any test name gives a
    // usable path.
    const auto file = dir.getChildFile(juce::File::createLegalFileName(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return {};
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, out))
        return {};
    return file;
}

juce::File saveSnapshotIfFailed(juce::Component& component, const juce::String& name)
{
    if (!::testing::Test::HasFailure())
        return {};
    auto file = saveSnapshot(component, name);
    if (file != juce::File())
        std::cerr << "snapshot of the failed component: " << file.getFullPathName() << "\n";
    return file;
}
