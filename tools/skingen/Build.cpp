/*
 * Builds the skin in order: fonts into the package, then each section's painted images, then the
 * document from the sources. Lint runs only when assembly left no errors, and a font failure stops
 * the build at once.
 */
#include "SkinGen.h"

namespace skingen
{
bool buildSkin(const juce::File& sourceFolder, const juce::File& fontFolder, BuiltSkin& out, juce::StringArray& errors)
{
    juce::String error;
    if (!addFonts(out.package, fontFolder, sourceFolder.getChildFile("fonts/LICENSE-DejaVu.txt"), error))
    {
        errors.add(error);
        return false;
    }
    for (const auto& section : allSections())
        if (section.paint != nullptr)
            section.paint(out.package);
    out.document = assembleDocument(sourceFolder, errors);
    if (errors.isEmpty())
        errors.addArray(lintSkin(*out.document, out.package.entries()));
    return errors.isEmpty();
}
} // namespace skingen
