// Writes the seed corpus of skin_fuzz into the folder given as the only argument: skin
// documents and asset packages as the project's own code makes them. Each seed starts with the
// byte that picks what it is for the fuzz target: 0 a skin document, 1 an asset package.

#include <SkinTestSupport.h>

#include <cstdio>

namespace
{
juce::File g_folder;
int g_written = 0;

void writeSeed(const char* name, uint8_t kind, const juce::MemoryBlock& data)
{
    juce::MemoryBlock seed;
    seed.append(&kind, 1);
    seed.append(data.getData(), data.getSize());
    if (g_folder.getChildFile(name).replaceWithData(seed.getData(), seed.getSize()))
        ++g_written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: skin_fuzz_seeds FOLDER\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    g_folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    g_folder.createDirectory();

    writeSeed("document-sections", 0,
              toBlock("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<SKIN name=\"Seed\" skin=\"p.zip\" skinEngineVersion=\"3.0\">\n"
                      "  <TitlebarSkin gradientTop=\"FF262A30\" height=\"26\" font=\"f.stf\" fontSize=\"13\">\n"
                      "    <Widget name=\"closeButton\" upImage=\"a.png\" positionX=\"-32\"/>\n"
                      "  </TitlebarSkin>\n"
                      "  <PopupMenuSkin menuBackgroundColor=\"FF181B1F\"/>\n"
                      "</SKIN>\n"));
    writeSeed("document-lower-case", 0, toBlock("<skin skin=\"p.zip\" skinEngineVersion=\"3\"/>"));

    const auto typeface = makeTypefaceStream("Seed Sans", false, false);
    writeSeed("package-every-kind", 1,
              makeZip({ { "missing_image_release.png", makePng(4, 4, juce::Colours::magenta) },
                        { "_missing_font.stf", typeface },
                        { "icons/a.png", makePng(3, 2, juce::Colours::red) },
                        { "picture.dat", makePng(2, 2, juce::Colours::green) },
                        { "shape.svg", toBlock("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                                               "<rect width=\"4\" height=\"4\"/></svg>") },
                        { "fonts/Bold.stf", makeTypefaceStream("Seed Sans", true, false) },
                        { "fonts/In.ttf", toBlock("not read") },
                        { "notes.txt", toBlock("ignored") } }));
    writeSeed("package-one-typeface", 1, makeZip({ { "f.stf", typeface } }));
    std::printf("%d seeds\n", g_written);
    return g_written == 4 ? 0 : 1;
}
