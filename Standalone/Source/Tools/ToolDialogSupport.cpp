/*
 * Builds and runs the tool dialogs. Each widget maker reads one skin Widget and returns a
 * configured component. The *Row functions wrap those makers so that buildFromSkin can fill a
 * dialog's members while its skin section is read. ToolWindow, fillLaunchOptions and launch then
 * show the dialog's content modally without a modal loop. The row makers hold references to the
 * dialog's members, so the rows must be read while those members live, and each call replaces the
 * member it fills. The drop helpers sort a dropped path list and tell the user why a drop was
 * refused.
 */
#include "ToolDialogSupport.h"

#include "UI/SkinWidgetFactories.h"
#include "TonmiraPalette.h"
#include "UI/ZELProgressBar.h"
#include "ZELAlerts.h"


namespace ToolDialogs
{
std::unique_ptr<ZELDrawableButton> makeBackground(const SkinValues& widget)
{
    // A null result from the skin factory is returned as is, and buildFromSkin then skips it.
    std::unique_ptr<ZELDrawableButton> background(
        CreateZelDrawableButton(widget.skin(), widget.element(), "dialogBackground", nullptr, false));
    if (background != nullptr)
    {
        background->setInterceptsMouseClicks(false, false);
        background->setWantsKeyboardFocus(false);
    }
    return background;
}

void buildFromSkin(juce::Component& dialog, const SkinSection& section, std::unique_ptr<ZELDrawableButton>& background,
                   const std::vector<WidgetRow>& rows)
{
    // Null results are skipped. The dialog only holds each component as a child; ownership stays
    // with the member the row filled.
    auto add = [&dialog](juce::Component* made) {
        // A progress bar shows only while its batch runs.
        if (made != nullptr && made->getComponentID() == "progressBar")
            dialog.addChildComponent(made);
        else if (made != nullptr)
            dialog.addAndMakeVisible(made);
    };
    std::vector<SkinWidgetRow> table;
    // The background is stored in the caller's member before it is added, so the caller owns it.
    table.push_back({ "dialogBackground", [&](const SkinValues& w) { add((background = makeBackground(w)).get()); } });
    for (const auto& row : rows)
        table.push_back({ row.name, [&add, &row](const SkinValues& w) { add(row.make(w)); } });
    section.read(table);
    // Called after every widget is added, so any child the dialog already had, or one added after
    // the background in skin order, stays in front of it.
    if (background != nullptr)
        background->toBack();
}

std::unique_ptr<ZELLabelComponent> makeLabel(const SkinValues& widget, const juce::String& text)
{
    std::unique_ptr<ZELLabelComponent> label(CreateLabel(widget.skin(), widget.element(), widget.name()));
    if (label != nullptr)
    {
        // Known by its skin name, as the other widgets are.
        label->setComponentID(widget.name());
        // Not editable by single click or double click, and an edit would be discarded on focus
        // loss.
        label->setEditable(false, false, false);
        // A scale of 1.0 forbids horizontal squeezing, so text that is too long is cut instead.
        label->setMinimumHorizontalScale(1.0f);
        label->setText(text, juce::dontSendNotification);
    }
    return label;
}

std::unique_ptr<ZELDrawableButton> makeButton(const SkinValues& widget, juce::Button::Listener* listener)
{
    std::unique_ptr<ZELDrawableButton> button(
        CreateZelDrawableButton(widget.skin(), widget.element(), widget.name(), listener, false));
    if (button != nullptr)
        button->setComponentID(widget.name());
    return button;
}

std::unique_ptr<juce::ToggleButton> makeToggle(const SkinValues& widget, const juce::String& text)
{
    // Unlike the label and button makers, this always makes its component, so it never returns
    // null.
    auto toggle = std::make_unique<juce::ToggleButton>(text);
    toggle->setName(widget.name());
    toggle->setComponentID(widget.name());
    // Either spelling is accepted; when both are present the British one wins.
    const char* outline = widget.has("focusedOutlineColour") ? "focusedOutlineColour" : "focusedOutlineColor";
    toggle->setColour(juce::TextEditor::focusedOutlineColourId, widget.colour(outline));
    toggle->setColour(juce::TextButton::buttonColourId, widget.colour("buttonColor"));
    if (widget.has("textColor"))
        toggle->setColour(juce::ToggleButton::textColourId, widget.colour("textColor"));
    if (widget.has("tickColor"))
        toggle->setColour(juce::ToggleButton::tickColourId, widget.colour("tickColor"));
    toggle->setBounds(widget.rectangle("toggleRect"));
    // A click ticks the box without taking the keyboard focus; Tab still reaches it.
    toggle->setMouseClickGrabsKeyboardFocus(false);
    if (widget.has("toolTip"))
        toggle->setTooltip(widget.text("toolTip"));
    return toggle;
}

std::unique_ptr<juce::TextEditor> makePathBox(const SkinValues& widget, const juce::String& placeholder)
{
    // A password character of 0 shows the text as typed.
    auto box = std::make_unique<juce::TextEditor>(juce::String(), (juce::juce_wchar)0);
    box->setComponentID(widget.name());
    box->setBounds(widget.rectangle("bounds"));
    const std::pair<const char*, int> colours[] = {{"backgroundColor", juce::TextEditor::backgroundColourId},
                                                   {"fontColor", juce::TextEditor::textColourId},
                                                   {"outlineColor", juce::TextEditor::outlineColourId}};
    // A colour the skin leaves out keeps the look-and-feel default.
    for (const auto& [attribute, id] : colours)
        if (widget.has(attribute))
            box->setColour(id, widget.colour(attribute));
    // On paper, as the other fields' placeholders.
    box->setTextToShowWhenEmpty(placeholder, TonmiraPalette::colour(TonmiraPalette::ink2));
    // Disabled, the box takes no typing: its path is set only by code.
    box->setEnabled(false);
    return box;
}

std::unique_ptr<juce::ProgressBar> makeProgressBar(const SkinValues& widget, double& value)
{
    // The bar reads value by reference, so value must outlive it (BatchProgress::shown, for
    // instance). The ID "progressBar" is what buildFromSkin tests to add it hidden.
    auto bar = std::make_unique<ZELProgressBar>(value);
    bar->setComponentID("progressBar");
    bar->setColour(juce::ProgressBar::foregroundColourId, widget.colour("foregroundColor"));
    bar->setColour(juce::ProgressBar::backgroundColourId, widget.colour("backgroundColor"));
    bar->setBounds(widget.rectangle("bounds"));
    return bar;
}

MakeWidget labelRow(std::unique_ptr<ZELLabelComponent>& member, const juce::String& text)
{
    // member is captured by reference and text by value, and the pointer returned does not own the
    // widget.
    return [&member, text](const SkinValues& w) { return (member = makeLabel(w, text)).get(); };
}

MakeWidget buttonRow(std::unique_ptr<ZELDrawableButton>& member, juce::Button::Listener* listener)
{
    return [&member, listener](const SkinValues& w) { return (member = makeButton(w, listener)).get(); };
}

MakeWidget pathBoxRow(std::unique_ptr<juce::TextEditor>& member, const juce::String& placeholder)
{
    return [&member, placeholder](const SkinValues& w) { return (member = makePathBox(w, placeholder)).get(); };
}

MakeWidget progressBarRow(std::unique_ptr<juce::ProgressBar>& member, double& value)
{
    return [&member, &value](const SkinValues& w) { return (member = makeProgressBar(w, value)).get(); };
}

juce::String searchCancelledText(const juce::String& verb, const juce::File& log)
{
    juce::String text;
    text << "Cancelled while searching the source folder: 0 IRs " << verb << ".";
    // A default File means no log, so nothing is appended. E.g. the verb "converted" with no log
    // gives "Cancelled while searching the source folder: 0 IRs converted."
    if (log != juce::File())
        text << " Some folders could not be read; see " << log.getFullPathName() << ".";
    return text;
}

void paintDropHighlight(juce::Graphics& g, juce::Rectangle<int> zone)
{
    if (zone.isEmpty())
        return;
    g.setColour(TonmiraPalette::colour(TonmiraPalette::accent));
    // drawRect paints inside its rectangle, so expanding by 2 with thickness 2 rings the zone
    // exactly. E.g. zone (15, 130, 700, 20) paints over (13, 128, 704, 24).
    g.drawRect(zone.expanded(2), 2);
}

juce::Component* findChild(const juce::Component& parent, const juce::String& name)
{
    // Only direct children are searched, and the first match wins; each child's ID is compared
    // before its name.
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == name || child->getName() == name)
            return child;
    return nullptr;
}

FolderDrop classifyFolderDrop(const juce::StringArray& items)
{
    // The count is checked first, so two items give severalItems even if neither exists.
    if (items.size() > 1)
        return FolderDrop::severalItems;
    // A relative path is never resolved against the working directory; it counts as nothing.
    if (items.isEmpty() || !juce::File::isAbsolutePath(items[0]))
        return FolderDrop::nothing;
    const juce::File item(items[0]);
    if (item.isDirectory())
        return FolderDrop::folder;
    if (item.existsAsFile())
        return FolderDrop::file;
    return FolderDrop::nothing;
}

void explainFolderDrop(FolderDrop drop)
{
    // A folder or nothing shows no message.
    if (drop == FolderDrop::severalItems)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, "Please drop only one folder.");
    else if (drop == FolderDrop::file)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {},
                                    "Please select a folder instead of a file.");
}

ToolWindow::ToolWindow(juce::DialogWindow::LaunchOptions& options)
    : juce::DialogWindow(options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton,
                         true)
{
    // The title bar is chosen before the content is sized, so the window is the content, its
    // title bar and its frame, and nothing more.
    setUsingNativeTitleBar(false);
    setResizable(false, false);
    // The content's bounds are saved before it is handed over, since setting it with resize-to-fit
    // sizes the window from it. The destructor restores these bounds.
    if (auto* content = options.content.get())
        contentBounds = content->getBounds();
    // Ownership follows the options: owned content is deleted with the window, and non-owned
    // content is only released from the options.
    if (options.content.willDeleteObject())
        setContentOwned(options.content.release(), true);
    else
        setContentNonOwned(options.content.release(), true);
    // With a null component to centre around, the framework centres the window on the screen.
    centreAroundComponent(options.componentToCentreAround, getWidth(), getHeight());
}

ToolWindow::~ToolWindow()
{
    // The content follows the window's size, and the window follows what the window manager
    // says of it: one that frames, places or unmaps a window may report another size (down to
    // the smallest a window may have). A content kept by its owner is shown again in the next
    // window, which is sized to it: it leaves at the size it came with, or that window would
    // open at the last size reported here, its controls cut off.
    juce::Component::SafePointer<juce::Component> content(getContentComponent());
    // Clearing deletes owned content, which nulls the SafePointer, so only content kept by its
    // owner gets its bounds back.
    clearContentComponent();
    if (content != nullptr)
        content->setBounds(contentBounds);
}

void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title,
                       juce::Component& content, juce::Component* centreAround)
{
    options.dialogTitle = title;
    options.content.setNonOwned(&content);
    options.componentToCentreAround = centreAround;
    options.dialogBackgroundColour = TonmiraPalette::colour(TonmiraPalette::bg0);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
}

void exitModalDialog(juce::Component* component, int result)
{
    if (component == nullptr)
        return;
    // The component may be the dialog window itself; otherwise its nearest DialogWindow ancestor
    // is used.
    auto* window = dynamic_cast<juce::DialogWindow*>(component);
    if (window == nullptr)
        window = component->findParentComponentOfClass<juce::DialogWindow>();
    if (window != nullptr)
        window->exitModalState(result);
}

juce::DialogWindow* launch(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> onClosed)
{
    auto* window = new ToolWindow(options);
    // The final true deletes the window once its modal state ends. The wrapper skips an empty
    // onClosed, which would throw if called.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [onClosed](int result)
                                {
                                    if (onClosed != nullptr)
                                        onClosed(result);
                                }),
                            true);
    return window;
}
} // namespace ToolDialogs
