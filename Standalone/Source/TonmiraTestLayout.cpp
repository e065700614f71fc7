#include "TonmiraTestLayout.h"

namespace
{
void describe(juce::Component& c, const juce::String& parentPath, juce::String& out)
{
    auto path = parentPath;
    if (c.getComponentID().isNotEmpty())
    {
        path << "/" << c.getComponentID();
        const auto r = c.getScreenBounds();
        out << r.getX() << " " << r.getY() << " " << r.getWidth() << " " << r.getHeight() << " "
            << (c.isShowing() ? 1 : 0) << " " << path << "\n";
    }
    for (auto* child : c.getChildren())
        describe(*child, path, out);
}
} // namespace

TonmiraTestLayout::TonmiraTestLayout(const juce::File& f) : file(f)
{
    update();
    startTimer(kIntervalMs);
}

TonmiraTestLayout::~TonmiraTestLayout() { stopTimer(); }

juce::String TonmiraTestLayout::describeDesktop()
{
    juce::String out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i))
        {
            const auto name = window->getName().isNotEmpty() ? window->getName() : "window" + juce::String(i + 1);
            for (auto* child : window->getChildren())
                describe(*child, name, out);
        }
    return out;
}

void TonmiraTestLayout::update()
{
    const auto now = describeDesktop();
    if (now == written)
        return;
    // Into a file beside it first, then renamed over it: a reader never sees half a layout.
    const auto temporary = file.getSiblingFile("." + file.getFileName() + ".part");
    if (temporary.replaceWithText(now, false, false, "\n") && temporary.moveFileTo(file))
        written = now;
}
