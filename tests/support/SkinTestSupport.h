#pragma once

// Skins for tests: the built skin beside the test executable, and small packages made in the
// test itself.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class SkinManager;

// The skin document that the build put beside the test executable (Skin/TM_v3.tovip).
juce::File builtSkinDocument();

// Loads the built skin into the manager; false when it did not load.
bool loadBuiltSkin(SkinManager& skin);

using ZipEntries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

// A zip archive of the entries, in the order given.
juce::MemoryBlock makeZip(const ZipEntries& entries);

// A PNG of the size filled with one colour.
juce::MemoryBlock makePng(int width, int height, juce::Colour colour);

// A typeface in the framework's stream format, holding the glyphs 'A' to 'Z' as boxes whose
// width tells the faces apart (wider for bold), named family in the style.
juce::MemoryBlock makeTypefaceStream(const juce::String& family, bool bold, bool italic);

juce::MemoryBlock toBlock(const juce::String& text);
