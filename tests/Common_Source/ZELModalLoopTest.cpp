#include "MessagePump.h"
#include "ZELModalLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace
{
// Event descriptors registered with the message loop; each callback drains its descriptor and
// counts its calls. The first one called in a turn may open a box.
struct Descriptors
{
    explicit Descriptors(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            fds.push_back(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
            calls.push_back(0);
            const int index = i;
            juce::LinuxEventLoop::registerFdCallback(fds.back(), [this, index](int fd) {
                uint64_t value = 0;
                if (::read(fd, &value, sizeof(value)) < 0)
                {
                    // Drained already.
                }
                ++calls[(size_t) index];
                if (onCall != nullptr)
                    onCall(index);
            });
        }
    }
    ~Descriptors()
    {
        for (const int fd : fds)
        {
            juce::LinuxEventLoop::unregisterFdCallback(fd);
            ::close(fd);
        }
    }
    void signal(int index) const
    {
        const uint64_t one = 1;
        ASSERT_EQ(::write(fds[(size_t) index], &one, sizeof(one)), (ssize_t) sizeof(one));
    }

    std::vector<int> fds;
    std::vector<int> calls;
    std::function<void(int)> onCall;
};
} // namespace

// A click read from one ready descriptor opens a box while another descriptor was ready in the
// same turn of the loop, and while the box is open more descriptors get ready at once than that
// turn held. The box's loop serves every ready descriptor, the other one of the turn too; when
// the box is done, the turn it was opened in goes on to that one's callback again (which finds
// nothing to read, as callbacks must expect), and nothing runs that was released meanwhile:
// under ASan a reuse of the outer turn's list shows as a use after free, without it as a crash.
TEST(ZELModalLoopTest, ABoxOpenedInOneTurnOfTheLoopLeavesThatTurnWhole)
{
    constexpr int kOuter = 2, kInner = 40;
    Descriptors d(kOuter + kInner);
    int opener = -1;
    bool boxDone = false;
    d.onCall = [&](int index) {
        if (index >= kOuter || opener >= 0)
            return;
        opener = index;
        for (int i = kOuter; i < kOuter + kInner; ++i)
            d.signal(i);
        boxDone = ZELModalLoop_RunUntil([&] {
            for (int i = kOuter; i < kOuter + kInner; ++i)
                if (d.calls[(size_t) i] == 0)
                    return false;
            return true;
        });
    };
    d.signal(0);
    d.signal(1);
    // One turn of the framework's own loop, which finds both outer descriptors ready.
    ++testDispatchCount;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    ++testDispatchCount;

    ASSERT_GE(opener, 0);
    EXPECT_TRUE(boxDone);
    EXPECT_EQ(d.calls[(size_t) opener], 1);
    EXPECT_EQ(d.calls[(size_t) (1 - opener)], 2) << "once from the box's loop, once as its own turn goes on";
    for (int i = kOuter; i < kOuter + kInner; ++i)
        EXPECT_EQ(d.calls[(size_t) i], 1) << "descriptor " << i;
}

// A component made modal answers with the result it leaves that state with; keyboard focus goes
// back to the field that had it before the box.
TEST(ZELModalLoopTest, AModalComponentAnswersWithItsResultAndFocusGoesBack)
{
    juce::Component window, field, box;
    window.setBounds(0, 0, 200, 100);
    field.setWantsKeyboardFocus(true);
    field.setBounds(0, 0, 100, 20);
    box.setWantsKeyboardFocus(true);
    box.setBounds(20, 30, 100, 50);
    window.addAndMakeVisible(field);
    window.addAndMakeVisible(box);
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }));
    field.grabKeyboardFocus();
    ASSERT_TRUE(field.hasKeyboardFocus(false));

    bool boxHadFocus = false;
    juce::MessageManager::callAsync([&] {
        boxHadFocus = box.hasKeyboardFocus(false);
        box.exitModalState(7);
    });
    ++testDispatchCount;
    const int result = ZELModalLoop_Run(box);
    ++testDispatchCount;

    EXPECT_EQ(result, 7);
    EXPECT_TRUE(boxHadFocus);
    EXPECT_FALSE(box.isCurrentlyModal(false));
    EXPECT_TRUE(field.hasKeyboardFocus(false));
}
