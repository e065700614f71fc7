/*
 * Tests the report that IRImportNotification::show opens after an import, an audition or a session
 * load. Records stands in for the parser's output and owns its records, Shown opens the report and
 * keeps what its continuation was given, and openReport finds the report as the modal component.
 * The tests check each kind's title, message and channel rows, that the continuation runs at once
 * when there is nothing to report, and that channel choices are written to their records only when
 * the report closes. They also check that a Locate report asks OK or Cancel and that closeAll
 * closes the reports without running any continuation.
 */
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "Panels/IRImportNotification.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
// Records as the parser leaves them, owned by the test.
struct Records
{
    // A valid stereo record starts at channel 3, and a row's choice then replaces it (Left gives
    // 1, Right gives 2). Every other record starts at 1. The name is the text after the last
    // slash, as the report shows it.
    IR_DATA& add(const juce::String& path, bool valid, uint32_t error = eIrErrorNone, bool stereo = false)
    {
        // Each record sits behind its own unique_ptr, so the raw pointers in list stay valid when
        // owned grows and reallocates.
        owned.push_back(std::make_unique<IR_DATA>());
        auto& r = *owned.back();
        r.path = path;
        r.name = path.fromLastOccurrenceOf("/", false, false);
        r.valid = valid;
        r.error = error;
        r.stereo = stereo;
        r.channel = stereo && valid ? 3u : 1u;
        list.add(&r);
        return r;
    }
    // A null entry in the list, which the report must skip: no message line and no row come from
    // it.
    void addNull() { list.add(nullptr); }

    std::vector<std::unique_ptr<IR_DATA>> owned;
    juce::Array<IR_DATA*> list;
};

// This returns null when no report is modal, and also while another component, such as a row's
// open menu, is the modal one.
IRImportNotification::Window* openReport()
{
    return dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
}

// The report the test opened, and what its continuation received.
struct Shown
{
    // The continuation stores the locate flag, so the flag is set only after the report has run
    // it. The messages are pumped afterwards so that the report is open and modal before the test
    // looks for it.
    void open(Records& records, IR_IMPORT_NOTIFICATION_TYPE kind, const juce::StringArray& notPlaced = {})
    {
        IRImportNotification::show(records.list, kind, notPlaced, [this](bool locate) { answer = locate; });
        runPendingMessages();
    }
    // Not every way of closing a report runs the continuation: after closeAll this stays false.
    bool closed() const { return answer.has_value(); }
    std::optional<bool> answer;
};

void pressKey(juce::Component& window, int key)
{
    PeerDriver(window).key(juce::KeyPress(key));
    runPendingMessages();
}

// Only the window's direct children are searched, matched by their button text. If no button has
// that text, the test fails and nothing is clicked.
void clickButton(juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
        {
            PeerDriver(*button).click(button->getLocalBounds().getCentre());
            runPendingMessages();
            return;
        }
    ADD_FAILURE() << "no button " << text;
}
} // namespace

TEST(IRImportNotificationTest, ReportTextsForEachKind)
{
    // The footnote is appended once, after the list, when any failure is a Quelvar .syx file. Each
    // of those lines ends with an asterisk that points to it.
    const juce::String footnote = "\n*To include an Quelvar IR in your mix, please use the .ir file created at the time "
                                  "of Quelvar capture or conversion.";
    const juce::String stereoImport = "The following stereo IRs have been selected. Use the options below to choose "
                                      "which channel to import for each IR.";
    struct Case
    {
        const char* what;
        IR_IMPORT_NOTIFICATION_TYPE kind;
        std::function<void(Records&)> fill;
        juce::StringArray notPlaced;
        juce::String title, message;
        juce::StringArray rows;
    };
    // The cases pin down the message's order. Failures come first, then the names that found no
    // free slot, then three blank lines and the stereo text. Rows belong to stereo records only,
    // including failed ones. Session reports say "files" and show no rows. Locate reports list
    // only missing files, by name alone.
    const Case cases[] = {
        { "a missing file, a six-channel file and a good mono file", eImportNotificationImport,
          [](Records& r) {
              r.add("/irs/gone.wav", false, eIrErrorFileNotFound);
              r.add("/irs/surround.wav", false, eIrErrorChannelCount);
              r.add("/irs/good.wav", true);
          },
          {}, "Import Notification",
          "The following file(s) could not be imported.\n\ngone.wav: File could not be located.\nsurround.wav: File "
          "contains an unsupported number of channels.\n",
          {} },
        { "two good stereo files: the stereo text alone", eImportNotificationImport,
          [](Records& r) {
              r.add("/irs/a.wav", true, 0, true);
              r.add("/irs/b.wav", true, 0, true);
          },
          {}, "Import Notification", stereoImport, { "a.wav", "b.wav" } },
        { "one stereo file auditioned", eImportNotificationAudition,
          [](Records& r) { r.add("/irs/pair.wav", true, 0, true); }, {}, "Audition Notification",
          "A stereo IR has been selected. Use the option below to choose which channel to audition.", { "pair.wav" } },
        { "a failure auditioned", eImportNotificationAudition,
          [](Records& r) { r.add("/irs/gone.syx", false, eIrErrorFileNotFound); }, {}, "Audition Notification",
          "The following file(s) could not be auditioned.\n\ngone.syx: File could not be located.\n", {} },
        { "Quelvar dumps: the footnote once", eImportNotificationImport,
          [](Records& r) {
              r.add("/q/one.syx", false, eIrErrorQuelvarSyx);
              r.add("/q/two.syx", false, eIrErrorQuelvarSyx);
          },
          {}, "Import Notification",
          "The following file(s) could not be imported.\n\none.syx: Quelvar .syx is not supported.*\ntwo.syx: Quelvar "
          ".syx is not supported.*\n"
              + footnote,
          {} },
        { "every reason, a null entry, a failure without a path", eImportNotificationImport,
          [](Records& r) {
              r.add("/x/a.txt", false, eIrErrorUnsupportedType);
              r.addNull();
              // A failure with an empty path gets no line of its own in the expected message.
              r.add("", false, eIrErrorInvalidData);
              r.add("/x/b.syx", false, eIrErrorInvalidData);
              r.add("/x/c.wav", false, eIrErrorUnreadable);
              // An error code with no text of its own reads as "Unknown error."
              r.add("/x/d.wav", false, 99);
          },
          {}, "Import Notification",
          "The following file(s) could not be imported.\n\na.txt: File type not supported.\nb.syx: File contains "
          "invalid data.\nc.wav: File data cannot be read.\nd.wav: Unknown error.\n",
          {} },
        { "a failed stereo file and files without a free slot, then the stereo text", eImportNotificationImport,
          [](Records& r) {
              r.add("/x/bad pair.wav", false, eIrErrorUnreadable, true);
              r.add("/x/good pair.wav", true, 0, true);
          },
          { "/x/ninth.wav", "/x/tenth.syx" }, "Import Notification",
          "The following file(s) could not be imported.\n\nbad pair.wav: File data cannot be read.\nninth.wav: No free "
          "slot for this file.\ntenth.syx: No free slot for this file.\n\n\n\n"
              + stereoImport,
          { "bad pair.wav", "good pair.wav" } },
        { "a session's failures: no rows", eImportNotificationSession,
          [](Records& r) {
              r.add("/s/gone.wav", false, eIrErrorFileNotFound);
              r.add("/s/q.syx", false, eIrErrorQuelvarSyx);
              r.add("/s/pair.wav", true, 0, true);
          },
          {}, "Import Notification",
          "The following files could not be imported.\n\ngone.wav: File could not be located.\nq.syx: Quelvar .syx is "
          "not supported.*\n"
              + footnote,
          {} },
        { "a session's missing files to locate", eImportNotificationLocate,
          [](Records& r) {
              r.add("/s/gone.wav", false, eIrErrorFileNotFound);
              r.add("/s/bad.wav", false, eIrErrorInvalidData);
              r.add("/s/also gone.syx", false, eIrErrorFileNotFound);
          },
          {}, "Import Notification",
          "The following file(s) could not be located.\n\ngone.wav\nalso gone.syx\n\nLocate file(s) manually?", {} },
        { "any other kind reads as an import", static_cast<IR_IMPORT_NOTIFICATION_TYPE>(7),
          [](Records& r) { r.add("/x/pair.wav", true, 0, true); }, {}, "Import Notification", stereoImport,
          { "pair.wav" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Records records;
        c.fill(records);
        Shown shown;
        shown.open(records, c.kind, c.notPlaced);
        auto* window = openReport();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(shown.closed()) << "the caller goes on only once the report is closed";
        EXPECT_EQ(window->getName(), c.title);
        EXPECT_EQ(window->getMessageText(), c.message);
        // Asserting the row count stops the case before getRow could be asked for an index out of
        // range.
        ASSERT_EQ(window->getNumRows(), c.rows.size());
        for (int i = 0; i < c.rows.size(); ++i)
        {
            auto* row = window->getRow(i);
            EXPECT_EQ(row->getLabel().getText(), c.rows[i]);
            EXPECT_EQ(row->getLabel().getTooltip(), c.rows[i]);
            EXPECT_EQ(row->getSelection(), 1) << "Left is chosen at first";
            // Each row is 470 by 25, with its channel list filling the last 70 pixels, from x =
            // 400.
            EXPECT_EQ(row->getBounds().withPosition(0, 0), juce::Rectangle<int>(0, 0, 470, 25));
            EXPECT_EQ(row->getList().getBounds(), juce::Rectangle<int>(400, 0, 70, 25));
        }
        // Return closes the report with its default button, which runs the continuation.
        pressKey(*window, juce::KeyPress::returnKey);
        EXPECT_TRUE(shown.closed());
        EXPECT_EQ(openReport(), nullptr);
    }
}

TEST(IRImportNotificationTest, NothingToReportOpensNoWindowAndGoesOnAtOnce)
{
    // Each kind is given only good records and a null entry, so it has nothing to report.
    for (auto kind : { eImportNotificationLocate, eImportNotificationSession, eImportNotificationImport,
                       eImportNotificationAudition })
    {
        Records records;
        records.add("/x/mono.wav", true);
        records.add("/x/other.syx", true);
        records.addNull();
        if (kind == eImportNotificationLocate)
            records.add("/x/bad.wav", false, eIrErrorInvalidData); // not a missing file: nothing to locate
        bool ran = false;
        // With nothing to report, the continuation runs before show returns, with locate false,
        // and no report is left open.
        IRImportNotification::show(records.list, kind, [&](bool locate) {
            ran = true;
            EXPECT_FALSE(locate);
        });
        EXPECT_TRUE(ran) << kind;
        EXPECT_EQ(IRImportNotification::getNumOpen(), 0);
    }
}

TEST(IRImportNotificationTest, ChannelChoicesReachTheirOwnRecordsWhateverClosesTheReport)
{
    // A failed stereo file ahead of two good ones: each good one takes the choice of its own row.
    // (Return goes to the list that has the focus, which opens again.)
    for (bool escape : { false, true })
    {
        Records records;
        auto& failed = records.add("/x/broken.wav", false, eIrErrorUnreadable, true);
        auto& first = records.add("/x/first.wav", true, 0, true);
        auto& mono = records.add("/x/mono.wav", true);
        auto& second = records.add("/x/second.wav", true, 0, true);
        failed.channel = 3;
        Shown shown;
        shown.open(records, eImportNotificationImport);
        auto* window = openReport();
        ASSERT_NE(window, nullptr);
        // The failed stereo file, first.wav and second.wav each get a row; the mono file gets
        // none. Row 2 is therefore second.wav.
        ASSERT_EQ(window->getNumRows(), 3);

        // Right on the last row: a click opens its list, the arrow and Return take the item.
        auto& list = window->getRow(2)->getList();
        // Clicking the list's centre opens its menu, which becomes the modal component in place of
        // the report.
        PeerDriver mouse(list);
        mouse.click(list.getLocalBounds().getCentre());
        runPendingMessages();
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu, window) << "the list's menu is open";
        saveSnapshot(*window, "import-notification-choosing");
        PeerDriver keys(*menu);
        // The Down arrow moves from Left to Right, and Return takes that item, so the row's
        // selection becomes 2.
        keys.key(juce::KeyPress(juce::KeyPress::downKey));
        keys.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
        ASSERT_EQ(openReport(), window) << "the menu is closed, the report is open";
        EXPECT_EQ(window->getRow(2)->getSelection(), 2);
        EXPECT_FALSE(shown.closed());
        EXPECT_EQ(second.channel, 3u) << "nothing is written while the report is open";

        // Both Escape and OK must write the rows' choices, since the test is run once with each.
        if (escape)
            pressKey(*window, juce::KeyPress::escapeKey);
        else
            clickButton(*window, "OK");
        ASSERT_TRUE(shown.closed());
        EXPECT_EQ(first.channel, 1u);
        EXPECT_EQ(second.channel, 2u);
        EXPECT_EQ(mono.channel, 1u);
        EXPECT_EQ(failed.channel, 3u) << "a failed record keeps its channel";
        EXPECT_EQ(IRImportNotification::getNumOpen(), 0);
    }
}

TEST(IRImportNotificationTest, LocatingAsksOkOrCancel)
{
    struct Case
    {
        int key;
        bool locate;
    };
    // Return answers OK and asks to locate the files; Escape answers Cancel and does not.
    for (const auto& c : { Case { juce::KeyPress::returnKey, true }, Case { juce::KeyPress::escapeKey, false } })
    {
        Records records;
        records.add("/s/one.wav", false, eIrErrorFileNotFound);
        records.add("/s/two.wav", false, eIrErrorFileNotFound);
        Shown shown;
        shown.open(records, eImportNotificationLocate);
        auto* window = openReport();
        ASSERT_NE(window, nullptr);
        // A Locate report has two buttons, OK and Cancel, where the other kinds are closed with
        // one.
        EXPECT_EQ(window->getNumButtons(), 2);
        pressKey(*window, c.key);
        ASSERT_TRUE(shown.closed());
        EXPECT_EQ(*shown.answer, c.locate);
    }
}

TEST(IRImportNotificationTest, ClosingAllOpenReportsRunsNoContinuation)
{
    Records records;
    records.add("/x/gone.wav", false, eIrErrorFileNotFound);
    Shown shown;
    shown.open(records, eImportNotificationImport);
    ASSERT_EQ(IRImportNotification::getNumOpen(), 1);
    // closeAll removes every open report without calling its continuation, so closed() stays false
    // and no component is left modal.
    IRImportNotification::closeAll();
    runPendingMessages();
    EXPECT_EQ(IRImportNotification::getNumOpen(), 0);
    EXPECT_FALSE(shown.closed());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}
