// The test harness drives real components through their window's peer.

#include "GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// Records each event as a line of text, so a test compares a whole sequence as one joined string;
// a drag keeps only its last position.
class Recorder final : public juce::Component
{
public:
    Recorder()
    {
        // Without keyboard focus, grabKeyboardFocus would not take and no key would reach
        // keyPressed.
        setWantsKeyboardFocus(true);
        setSize(200, 100);
    }
    void mouseDown(const juce::MouseEvent& e) override
    {
        log.add("down " + juce::String(e.getNumberOfClicks()) + (e.mods.isCommandDown() ? " cmd" : "")
                + (e.mods.isRightButtonDown() ? " right" : ""));
    }
    void mouseDrag(const juce::MouseEvent& e) override { lastDrag = e.getPosition(); }
    void mouseUp(const juce::MouseEvent& e) override { log.add("up " + e.getPosition().toString()); }
    void mouseDoubleClick(const juce::MouseEvent&) override { log.add("double"); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        log.add("wheel " + juce::String(w.deltaY, 2));
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        // " held" is added only when shift is down in the global modifiers at the moment the key
        // arrives.
        log.add("key " + key.getTextDescription() + (juce::ModifierKeys::getCurrentModifiers().isShiftDown() ? " held" : ""));
        // Returning true makes driver.key report the key as handled.
        return true;
    }
    juce::StringArray log;
    juce::Point<int> lastDrag;
};

TEST(GuiHarnessTest, EventsReachTheComponentThroughItsPeerWithControlledTimes)
{
    Recorder recorder;
    // Adding the recorder to the desktop gives it a peer for the driver to send events through.
    recorder.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    recorder.setVisible(true);
    PeerDriver driver(recorder);

    driver.click({ 10, 10 });
    driver.click({ 10, 10 }, juce::ModifierKeys::commandModifier);
    // Two clicks at the same point each log "down 1", so the driver's timing keeps them apart.
    EXPECT_EQ(recorder.log.joinIntoString("|"), "down 1|up 10, 10|down 1 cmd|up 10, 10")
        << "separate clicks never make a double-click";
    recorder.log.clear();

    driver.doubleClick({ 20, 30 });
    EXPECT_EQ(recorder.log.joinIntoString("|"), "down 1|up 20, 30|down 2|up 20, 30|double");
    recorder.log.clear();

    // The third argument makes it a right-button click, logged as "down 1 right".
    driver.click({ 5, 5 }, {}, true);
    driver.drag({ 10, 50 }, { 110, 60 });
    EXPECT_EQ(recorder.lastDrag, juce::Point<int>(110, 60));
    driver.wheel({ 50, 50 }, -0.25f);
    EXPECT_EQ(recorder.log.joinIntoString("|"), "down 1 right|up 5, 5|down 1|up 110, 60|wheel -0.25");
    recorder.log.clear();

    recorder.grabKeyboardFocus();
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(recorder.log.joinIntoString("|"), "key shift + cursor up held");
    // After the key is delivered, the shift the driver held has been released.
    EXPECT_FALSE(juce::ModifierKeys::getCurrentModifiers().isShiftDown());
}

TEST(GuiHarnessTest, ScopedModifiersRestoreTheEarlierKeys)
{
    {
        // The inner scope replaces the keys with command; on leaving it alt returns, and after the
        // outer scope no key is down.
        const ScopedModifiers outer(juce::ModifierKeys::altModifier);
        {
            const ScopedModifiers inner(juce::ModifierKeys::commandModifier);
            EXPECT_TRUE(juce::ModifierKeys::getCurrentModifiers().isCommandDown());
        }
        EXPECT_TRUE(juce::ModifierKeys::getCurrentModifiers().isAltDown());
    }
    EXPECT_FALSE(juce::ModifierKeys::getCurrentModifiers().isAnyModifierKeyDown());
}
} // namespace
