/*
 * Tests the Quelvar information box. It must open from the main window's icon and from its label
 * as a modal window with its own title bar. OK, Escape and the close button each end it with one
 * modal result, and each removes its window. The info label's font must draw the Quelvar mark, and
 * a box built without its skin section must still be usable. Every test drives real clicks and
 * keys through PeerDriver, then pumps messages so that the asynchronous opening and closing have
 * happened before anything is checked.
 */
#include "ToolTestRig.h"

#include "TonmiraMarks.h"
#include "Tools/QuelvarDialog.h"
#include "UI/SkinManager.h"
#include "UI/ZELMultiLineLabelComponent.h"
#include "UI/ZELPaintedButton.h"

namespace
{
// Presses the Quelvar icon or label of the main window.
void clickMainWidget(ToolRig& r, const juce::String& name)
{
    // An ASSERT inside this void helper returns only from the helper, so a missing widget fails
    // the test but does not stop the caller.
    auto* w = r.central.getMainSkinWidget(name);
    ASSERT_NE(w, nullptr) << name;
    // PeerDriver clicks in the coordinates of the component it drives, so the widget's centre is
    // first converted into the central component's space.
    PeerDriver(r.central).click(r.central.getLocalPoint(w, w->getLocalBounds().getCentre()));
    runPendingMessages();
}
} // namespace

TEST(QuelvarDialogTest, TheMarkAndTheLabelOpenTheBoxAndOkClosesIt)
{
    // Each opener gets a fresh ToolRig, so the first pass's open and close cannot leave state
    // behind for the second.
    for (const juce::String opener : { "QuelvarIcon", "QuelvarLabel" })
    {
        ToolRig r;
        clickMainWidget(r, opener);
        auto* box = r.central.getQuelvarBox();
        ASSERT_NE(box, nullptr) << opener;
        ASSERT_NE(box->getWindow(), nullptr);
        EXPECT_EQ(box->getWindow()->getName(), "Tonmira 3 Quelvar Information");
        EXPECT_TRUE(box->getWindow()->isCurrentlyModal());
        EXPECT_FALSE(box->getWindow()->isUsingNativeTitleBar());
        // The label is compared with the dialog's own static text, so the expected wording lives
        // in one place.
        EXPECT_EQ(box->getInfoLabel()->getText(), QuelvarDialog::getInfoText());
        EXPECT_TRUE(r.alerts().empty());
        // Both openers show the same box, so it is captured only once.
        if (opener == "QuelvarIcon")
            saveSnapshot(*box->getWindow(), "tools-quelvar");
        auto* ok = box->getOkButton();
        ASSERT_NE(ok, nullptr);
        PeerDriver(*box).click(box->getLocalPoint(ok, ok->getLocalBounds().getCentre()));
        // Closing is delivered as messages; without this pump the box would still be present at
        // the next check.
        runPendingMessages();
        EXPECT_EQ(r.central.getQuelvarBox(), nullptr) << "the box goes once closed";
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST(QuelvarDialogTest, OkReturnsTwoEscapeAndTheCloseButtonZero)
{
    ToolRig r;
    for (const juce::String how : { "OK", "Escape", "close button" })
    {
        std::vector<int> results;
        // A fresh dialog is made for each way of closing. The unique_ptr keeps the dialog alive
        // after its window goes, so its modal result can still be read.
        auto box = std::make_unique<QuelvarDialog>(&r.central, [&results](int result) { results.push_back(result); });
        auto* window = box->getWindow();
        ASSERT_NE(window, nullptr);
        if (how == "OK")
            PeerDriver(*box).click(box->getLocalPoint(box->getOkButton(), box->getOkButton()->getLocalBounds().getCentre()));
        else if (how == "Escape")
            PeerDriver(*box).key(juce::KeyPress(juce::KeyPress::escapeKey));
        else
        {
            auto* close = window->getCloseButton();
            ASSERT_NE(close, nullptr);
            PeerDriver(*window).click(window->getLocalPoint(close, close->getLocalBounds().getCentre()));
        }
        runPendingMessages();
        // Comparing the whole vector proves the callback ran exactly once: [2] for OK, and [0] for
        // Escape or the close button.
        EXPECT_EQ(results, std::vector<int>({ how == "OK" ? 2 : 0 })) << how;
        EXPECT_EQ(box->getModalResult(), how == "OK" ? 2 : 0) << how;
        // Each of the three ways also destroys the window the dialog owned.
        EXPECT_EQ(box->getWindow(), nullptr) << how;
    }
}

TEST(QuelvarDialogTest, TheMarkAfterTheNameIsDrawnAndABoxWithoutItsSkinStillCloses)
{
    ToolRig r;
    QuelvarDialog box(&r.central);
    auto* label = box.getInfoLabel();
    ASSERT_NE(label, nullptr);
    const auto text = label->getText();
    EXPECT_TRUE(text.startsWith("Quelvar" + juce::String::charToString(kTonmiraQuelvarMark) + " is Orvane Audio"));
    // Code 209 of the skin's face is the Quelvar mark, not a blank.
    const auto font = label->GetLabelFont();
    EXPECT_EQ(font.getTypefaceName(), "Tonmira Sans");
    juce::GlyphArrangement glyphs;
    // The mark is laid out alone in the label's font. A glyph with no outline gives a path with
    // empty bounds, so a non-empty path shows the face really draws it.
    glyphs.addLineOfText(font, juce::String::charToString(kTonmiraQuelvarMark), 0.0f, 0.0f);
    juce::Path mark;
    glyphs.createPath(mark);
    EXPECT_FALSE(mark.getBounds().isEmpty());

    // Without its section the box has a size one can see and an OK button.
    QuelvarDialog plain(nullptr);
    EXPECT_GE(plain.getWidth(), QuelvarDialog::kMinimumWidth);
    EXPECT_GE(plain.getHeight(), QuelvarDialog::kMinimumHeight);
    // The box without its skin offers its own OK button, reached through getPlainOkButton instead
    // of getOkButton.
    ASSERT_NE(plain.getPlainOkButton(), nullptr);
    PeerDriver(plain).click(plain.getLocalPoint(plain.getPlainOkButton(),
                                                 plain.getPlainOkButton()->getLocalBounds().getCentre()));
    runPendingMessages();
    EXPECT_EQ(plain.getModalResult(), QuelvarDialog::kOkResult);
}
