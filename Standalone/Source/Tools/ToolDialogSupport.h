#pragma once

// What the tool dialogs share: reading their skin sections as tables, the widgets every one of them
// builds the same way, the rules for a folder dropped on a dialog, the progress a worker shares
// with its dialog, and running a dialog modally in a window of its own.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class SkinSection;
class SkinValues;
class ZELDrawableButton;
class ZELLabelComponent;

namespace ToolDialogs
{
// What the user is told after saving an IR as a .syx file and an .ir file beside it (the
// export panel's mix and the capture dialog's IR).
inline constexpr const char* kFileSaved = "File saved!";
inline constexpr const char* kSyxWriteFailed =
    "An error was encountered while saving the .syx file to disk. Please try re-saving the file.";
inline constexpr const char* kIrWriteFailed =
    "An error was encountered while saving the .ir file to disk. Please try re-saving the file.";

// What a row of a tool dialog's skin table makes from its Widget: the component, which the
// dialog keeps in a member (null for a widget that is no component).
using MakeWidget = std::function<juce::Component*(const SkinValues& widget)>;

// One row of a tool dialog's skin table: a Widget's skin name and what is made from it.
struct WidgetRow
{
    juce::String name;
    MakeWidget make;
};

// The Widget element "dialogBackground": the dialog's picture (an image button without a
// listener) behind every other widget; the mouse and the keyboard focus pass it by.
std::unique_ptr<ZELDrawableButton> makeBackground(const SkinValues& widget);

// Builds the dialog's widgets from its skin section: "dialogBackground" here, behind everything
// else, and every other Widget with the first row of its name; each component made is added,
// visible, but a progress bar, which shows only while a batch runs.
void buildFromSkin(juce::Component& dialog, const SkinSection& section, std::unique_ptr<ZELDrawableButton>& background,
                   const std::vector<WidgetRow>& rows);

// A label as the tool dialogs show their texts: not editable, cut rather than squeezed; known by
// its skin name.
std::unique_ptr<ZELLabelComponent> makeLabel(const SkinValues& widget, const juce::String& text);

// An image button the dialog listens to; only the left mouse button presses it.
std::unique_ptr<ZELDrawableButton> makeButton(const SkinValues& widget, juce::Button::Listener* listener);

// The framework's toggle button at toggleRect with the text: focusedOutlineColour (or
// focusedOutlineColor) outlines it while it has the keyboard focus, buttonColor fills its tick
// box, textColor and tickColor colour its text and tick, toolTip.
std::unique_ptr<juce::ToggleButton> makeToggle(const SkinValues& widget, const juce::String& text);

// A display-only text field at bounds that shows a path, and the placeholder while it is empty;
// backgroundColor, fontColor and outlineColor when the skin gives them.
std::unique_ptr<juce::TextEditor> makePathBox(const SkinValues& widget, const juce::String& placeholder = {});

// The framework's progress bar on the value at bounds, with foregroundColor and backgroundColor.
std::unique_ptr<juce::ProgressBar> makeProgressBar(const SkinValues& widget, double& value);

// The rows' makers of the widgets above that need nothing more: each fills the member.
MakeWidget labelRow(std::unique_ptr<ZELLabelComponent>& member, const juce::String& text);
MakeWidget buttonRow(std::unique_ptr<ZELDrawableButton>& member, juce::Button::Listener* listener);
MakeWidget pathBoxRow(std::unique_ptr<juce::TextEditor>& member, const juce::String& placeholder = {});
MakeWidget progressBarRow(std::unique_ptr<juce::ProgressBar>& member, double& value);

// The placeholders of a field that takes a folder or a file from its Browse button or a drop.
inline constexpr const char* kNoFolderChosen = "Choose a folder with Browse... or drop one here";
inline constexpr const char* kNoFileChosen = "Choose a file with Browse... or drop one here";

// What the items of a drop on a folder zone are.
enum class FolderDrop
{
    folder,       // exactly one item, an existing folder
    severalItems, // more than one item, whatever they are
    file,         // exactly one item, an existing file
    nothing,      // nothing, or a path that no longer exists
};
FolderDrop classifyFolderDrop(const juce::StringArray& items);

// Tells the user why a drop was refused ("Please drop only one folder.", "Please select a
// folder instead of a file."); nothing for a folder or for nothing.
void explainFolderDrop(FolderDrop drop);

// The count line of a batch cancelled while it searched its source folder, before any file:
// "Cancelled while searching the source folder: 0 IRs <verb>.", then, when the search logged
// folders it could not read (log given), where the log is.
juce::String searchCancelledText(const juce::String& verb, const juce::File& log = {});

// The outline of a drop target while a drag would land on it: 2 pixels of the accent around the
// zone (nothing for an empty zone).
void paintDropHighlight(juce::Graphics& g, juce::Rectangle<int> zone);

// The child of the component whose component ID or name is the name, or null.
juce::Component* findChild(const juce::Component& parent, const juce::String& name);

// The progress of a batch. Threading: the worker writes the atomic value, and the dialog's 50 ms
// timer copies it, on the message thread, into the plain value its progress bar reads.
struct BatchProgress
{
    std::atomic<double> shared{0.0};
    double shown = 0.0;

    void copy() { shown = shared.load(); }
    void reset()
    {
        shared.store(0.0);
        shown = 0.0;
    }
};

// The window every tool dialog and box of the application runs in: the skin's title bar with the
// window's name and a close button (with or without a window manager, the window draws its own),
// a 1-pixel frame, and the content at exactly its own size below the title bar. The close
// button and Escape close it (result 0).
class ToolWindow : public juce::DialogWindow
{
public:
    explicit ToolWindow(juce::DialogWindow::LaunchOptions& options);
    // A content kept by its owner leaves at the size it came with.
    ~ToolWindow() override;

    static constexpr int kFrame = 1;

    juce::BorderSize<int> getBorderThickness() override { return juce::BorderSize<int>(kFrame); }
    void closeButtonPressed() override { setVisible(false); }

private:
    juce::Rectangle<int> contentBounds;

    JUCE_DECLARE_NON_COPYABLE(ToolWindow)
};

// The tool windows' options: title, the content (kept by its owner), centred on the component,
// the window's dark background behind the content, Escape closes, not resizable.
void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title,
                       juce::Component& content, juce::Component* centreAround);

// Opens a ToolWindow of the options modally without a modal loop: this returns at once, and
// onClosed runs on the message thread with the window's result (0 for Escape and the close
// button) once the window has gone.
// The window deletes itself; the content is not deleted.
juce::DialogWindow* launch(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> onClosed);

// Ends the modal state of the dialog window that holds the component (or is it) with the
// result; nothing when the component lies in no dialog window.
void exitModalDialog(juce::Component* component, int result);
} // namespace ToolDialogs
