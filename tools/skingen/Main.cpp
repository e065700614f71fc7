// skingen: makes the application's skin from source.
//
//   skingen build --sources <skin folder> --fonts <folder of DejaVu .ttf> --out <Skin folder>
//                 [--contact-sheet <file.png>]
//   skingen lint <document.tovip>
//
// "build" paints every image with juce::Graphics, converts DejaVu Sans into the skin's
// typefaces, assembles the skin document TM_v3.tovip from the committed sources skin/*.xml and
// writes it with its asset package TM_v3_assets.zip; two runs give the same bytes. "lint" reads
// a built skin back and fails on anything the schema table does not know. CMake runs both on
// every build (tools/skingen/CMakeLists.txt) and copies Skin/ beside the application and the
// test executables.
//
// Adding to the skin (a panel's section, a painted image, a schema entry):
//
// 1. A section: write skin/<Tag>.xml holding the one element <Tag ...> with its attributes and
//    Widget children, exactly as the readers of the section expect them. Add a source file
//    tools/skingen/Section<Tag>.cpp with a function returning its SkinSection (copy
//    SectionTitlebar.cpp): the tag, the schema of the section's own attributes, the schema of
//    its Widget elements by name ("*" for any name) and, when the section has images, a paint
//    function. Declare the function in Sections.h and list it in allSections() (Sections.cpp);
//    the list's order is the document's order. A source file left out of the table fails the
//    build, and so does an attribute the schema does not list.
// 2. An image: in the section's paint function, paint into paint::canvas(w, h) with
//    juce::Graphics and the palette (SkinGen.h) and call package.addImage("<folder>/<name>.png",
//    image). Use package.font(height, style) for text, so it is drawn in the skin's own
//    typeface. Name the entry in the section's XML; the lint checks that it exists and is an
//    image. Images shared by several sections go into SectionCommon.cpp.
// 3. A schema entry: add { "attributeName", AttrKind::... } to the section's list, or to the
//    Widget's list. A font attribute names the attribute that holds its size:
//    { "font", AttrKind::Font, "fontSize" }; the lint then also requires a size above 0.
//
// Every image, font and text in the skin comes from this tool; nothing is copied in.

#include "SkinGen.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: skingen build --sources DIR --fonts DIR --out DIR [--contact-sheet FILE.png]\n"
                 "       skingen lint DOCUMENT.tovip\n";
    return 2;
}

juce::String option(const juce::StringArray& args, const juce::String& name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
}

juce::File absolute(const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile(path); }

bool writeIfChanged(const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock old;
    if (file.existsAsFile() && file.loadFileAsData(old) && old == data)
        return true;
    return file.replaceWithData(data.getData(), data.getSize());
}

void report(const juce::StringArray& errors)
{
    for (const auto& e : errors)
        std::cerr << "skingen: " << e << "\n";
}

int build(const juce::StringArray& args)
{
    const auto sources = option(args, "--sources"), fonts = option(args, "--fonts"), out = option(args, "--out");
    if (sources.isEmpty() || fonts.isEmpty() || out.isEmpty())
        return usage();
    skingen::BuiltSkin skin;
    juce::StringArray errors;
    if (!skingen::buildSkin(absolute(sources), absolute(fonts), skin, errors))
    {
        report(errors);
        return 1;
    }
    const auto folder = absolute(out);
    if (!folder.createDirectory())
    {
        report({ "cannot create " + folder.getFullPathName() });
        return 1;
    }
    const auto text = skingen::documentText(*skin.document);
    bool ok = writeIfChanged(folder.getChildFile(skingen::kDocumentName),
                             juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    ok = ok && writeIfChanged(folder.getChildFile(skingen::kPackageName), skin.package.zip());
    const auto sheetPath = option(args, "--contact-sheet");
    if (ok && sheetPath.isNotEmpty())
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(skingen::contactSheet(skin.package), png);
        ok = writeIfChanged(absolute(sheetPath), png.getMemoryBlock());
    }
    if (!ok)
    {
        report({ "cannot write the skin into " + folder.getFullPathName() });
        return 1;
    }
    return 0;
}

int lint(const juce::StringArray& args)
{
    if (args.size() != 2)
        return usage();
    const auto errors = skingen::lintSkinFiles(absolute(args[1]));
    report(errors);
    return errors.isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    if (args.isEmpty())
        return usage();
    if (args[0] == "build")
        return build(args);
    if (args[0] == "lint")
        return lint(args);
    return usage();
}
