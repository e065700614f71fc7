/*
 * Keeps one SkinManager for the whole test binary in a file-scope pointer. controlSkin builds and
 * loads it on its first call, and a registered gtest Environment resets it at TearDown, so it is
 * released before the framework shuts down. skinImage and widgetXml report a failed load or parse
 * as a test failure but still return whatever they got. TestWindow puts itself on the desktop and
 * settles the keyboard focus in its constructor. pixelOf and brightest read pixels from what was
 * painted.
 */
#include "ControlTestRig.h"

#include "GuiSnapshot.h"
#include "SkinTestSupport.h"
#include "WindowFocus.h"
#include "ZELXmlGuard.h"

namespace
{
std::unique_ptr<SkinManager> g_skin;

class SkinEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { g_skin.reset(); }
};

// Registered during static initialisation. gtest takes ownership of the environment, and the
// pointer is kept only so that the call is made.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);
} // namespace

SkinManager& controlSkin()
{
    if (g_skin == nullptr)
    {
        g_skin = std::make_unique<SkinManager>();
        EXPECT_TRUE(loadBuiltSkin(*g_skin)) << builtSkinDocument().getFullPathName();
    }
    return *g_skin;
}

juce::Image skinImage(const juce::String& entryName) { return controlSkin().getImageByEntryName(entryName); }

std::unique_ptr<juce::XmlElement> widgetXml(const juce::String& xml)
{
    auto element = ZELXml_Parse(xml.toRawUTF8(), xml.getNumBytesAsUTF8(), 1 << 16);
    EXPECT_NE(element, nullptr) << xml;
    return element;
}

TestWindow::TestWindow(int width, int height)
{
    setSize(width, height);
    addToDesktop(juce::ComponentPeer::windowIsTemporary);
    setVisible(true);
    // The window's first focus event handled now, before a test puts the focus on a control:
    // handled late it would move the focus to the window's first control.
    EXPECT_TRUE(settleWindowFocus(*this)) << "the X server did not give the test window the keyboard focus";
}

// The window does not own its controls. Detaching them before the Component destructor runs keeps
// them from being touched while the window is torn down.
TestWindow::~TestWindow() { removeAllChildren(); }

juce::Colour pixelOf(juce::Component& component, int x, int y) { return paintComponent(component).getPixelAt(x, y); }

int brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            const int channel = juce::jmax(int(c.getRed()), int(c.getGreen()), int(c.getBlue()));
            // Each pixel's strongest channel is scaled by its alpha. For example, a pixel with red
            // 200 at alpha 0.5 counts as 100.
            best = juce::jmax(best, juce::roundToInt(static_cast<float>(channel) * c.getFloatAlpha()));
        }
    return best;
}
