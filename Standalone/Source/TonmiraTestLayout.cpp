#include "TonmiraTestLayout.h"

namespace
{
// Lines go to a stream, which grows by doubling: with a list of 100,000 entries a string grown
// one line at a time would be copied once per line.
void line(juce::MemoryOutputStream& out, const juce::Rectangle<int>& r, bool showing, const juce::String& path)
{
    out << r.getX() << " " << r.getY() << " " << r.getWidth() << " " << r.getHeight() << " " << (showing ? "1" : "0")
        << " " << path << "\n";
}

// showing: the parent shows; worked out down the tree instead of asking each component, which
// would ask the window system whether the window is minimised once per component.
void describe(juce::Component& c, const juce::String& parentPath, bool parentShowing, juce::MemoryOutputStream& out)
{
    const bool showing = parentShowing && c.isVisible();
    auto path = parentPath;
    const auto id = c.getComponentID();
    const auto label = id.isNotEmpty() ? id : c.getName();
    if (label.isNotEmpty())
        line(out, c.getScreenBounds(), showing, parentPath + "/" + label);
    if (id.isNotEmpty())
        path << "/" << id;

    // A menu bar's titles are parts of it without names of their own, in the model's order.
    if (auto* bar = dynamic_cast<juce::MenuBarComponent*>(&c); bar != nullptr && bar->getModel() != nullptr)
    {
        const auto titles = bar->getModel()->getMenuBarNames();
        for (int i = 0; i < bar->getNumChildComponents() && i < titles.size(); ++i)
        {
            auto* item = bar->getChildComponent(i);
            line(out, item->getScreenBounds(), showing && item->isVisible(), path + "/" + titles[i]);
        }
        return;
    }
    for (auto* child : c.getChildren())
        describe(*child, path, showing, out);
}

juce::Array<juce::Component*> desktopWindows()
{
    juce::Array<juce::Component*> out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        out.add(desktop.getComponent(i));
    return out;
}
} // namespace

TonmiraTestLayout::TonmiraTestLayout(const juce::File& f) : file(f)
{
    update();
    startTimer(kWindowCheckMs);
}

TonmiraTestLayout::~TonmiraTestLayout()
{
    stopTimer();
    cancelPendingUpdate();
    for (auto* c : watched)
        c->removeComponentListener(this);
}

juce::String TonmiraTestLayout::describeDesktop()
{
    juce::MemoryOutputStream out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i))
        {
            const auto name = window->getName().isNotEmpty() ? window->getName() : "window" + juce::String(i + 1);
            auto* peer = window->getPeer();
            const bool showing = window->isVisible() && (peer == nullptr || !peer->isMinimised());
            for (auto* child : window->getChildren())
                describe(*child, name, showing, out);
        }
    return out.toUTF8();
}

void TonmiraTestLayout::timerCallback()
{
    const auto now = desktopWindows();
    if (now == windows)
        return;
    windows = now;
    update();
}

void TonmiraTestLayout::watch(juce::Component& c)
{
    if (watched.insert(&c).second)
        c.addComponentListener(this);
    for (auto* child : c.getChildren())
        watch(*child);
}

void TonmiraTestLayout::forget(juce::Component& c)
{
    if (watched.erase(&c) > 0)
        c.removeComponentListener(this);
}

void TonmiraTestLayout::componentBeingDeleted(juce::Component& c)
{
    forget(c);
    changed();
}

void TonmiraTestLayout::update()
{
    windows = desktopWindows();
    for (auto* window : windows)
        if (window != nullptr)
            watch(*window);
    ++descriptions;
    const auto now = describeDesktop();
    if (now == written)
        return;
    // Into a file beside it first, then renamed over it: a reader never sees half a layout.
    const auto temporary = file.getSiblingFile("." + file.getFileName() + ".part");
    if (temporary.replaceWithText(now, false, false, "\n") && temporary.moveFileTo(file))
        written = now;
}
