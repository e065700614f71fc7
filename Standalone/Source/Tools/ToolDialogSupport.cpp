#include "ToolDialogSupport.h"

#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "TonmiraPalette.h"
#include "UI/ZELProgressBar.h"
#include "ZELAlerts.h"
#include "ZELFileUtilities.h"

#include <map>

namespace ToolDialogs
{
juce::XmlElement* findSkinSection(SkinManager* skin, const char* tag)
{
    if (skin == nullptr || !skin->isSkinLoaded() || skin->getSkinXML() == nullptr)
        return nullptr;
    return skin->getSkinXML()->getChildByName(tag);
}

juce::Rectangle<int> rectangleAttribute(const juce::XmlElement& widget, const char* name)
{
    return juce::Rectangle<int>::fromString(widget.getStringAttribute(name));
}

std::unique_ptr<ZELDrawableButton> makeBackground(SkinManager* skin, juce::XmlElement& widget)
{
    std::unique_ptr<ZELDrawableButton> background(
        CreateZelDrawableButton(skin, &widget, "dialogBackground", nullptr, false));
    if (background != nullptr)
    {
        background->setInterceptsMouseClicks(false, false);
        background->setWantsKeyboardFocus(false);
    }
    return background;
}

void buildFromSkin(
    juce::Component& dialog, SkinManager* skin, juce::XmlElement& section,
    std::unique_ptr<ZELDrawableButton>& background,
    const std::function<juce::Component*(juce::XmlElement& widget, const juce::String& name)>& make)
{
    for (auto* widget : section.getChildWithTagNameIterator("Widget"))
    {
        const auto name = widget->getStringAttribute("name");
        juce::Component* made = nullptr;
        if (name == "dialogBackground")
            made = (background = makeBackground(skin, *widget)).get();
        else
            made = make(*widget, name);
        // A progress bar shows only while its batch runs.
        if (made != nullptr && made->getComponentID() == "progressBar")
            dialog.addChildComponent(made);
        else if (made != nullptr)
            dialog.addAndMakeVisible(made);
    }
    if (background != nullptr)
        background->toBack();
}

std::unique_ptr<ZELLabelComponent> makeLabel(SkinManager* skin, juce::XmlElement& widget,
                                             const juce::String& name, const juce::String& text)
{
    std::unique_ptr<ZELLabelComponent> label(CreateLabel(skin, &widget, name));
    if (label != nullptr)
    {
        // Known by its skin name, as the other widgets are.
        label->setComponentID(name);
        label->setEditable(false, false, false);
        label->setMinimumHorizontalScale(1.0f);
        label->setText(text, juce::dontSendNotification);
    }
    return label;
}

std::unique_ptr<ZELDrawableButton> makeButton(SkinManager* skin, juce::XmlElement& widget,
                                              const juce::String& name, juce::Button::Listener* listener)
{
    std::unique_ptr<ZELDrawableButton> button(CreateZelDrawableButton(skin, &widget, name, listener, false));
    if (button != nullptr)
        button->setComponentID(name);
    return button;
}

std::unique_ptr<juce::ToggleButton> makeToggle(juce::XmlElement& widget, const juce::String& name,
                                               const juce::String& text)
{
    auto toggle = std::make_unique<juce::ToggleButton>(text);
    toggle->setName(name);
    toggle->setComponentID(name);
    const char* outline =
        widget.hasAttribute("focusedOutlineColour") ? "focusedOutlineColour" : "focusedOutlineColor";
    toggle->setColour(juce::TextEditor::focusedOutlineColourId, SkinColour(widget, outline));
    toggle->setColour(juce::TextButton::buttonColourId, SkinColour(widget, "buttonColor"));
    if (widget.hasAttribute("textColor"))
        toggle->setColour(juce::ToggleButton::textColourId, SkinColour(widget, "textColor"));
    if (widget.hasAttribute("tickColor"))
        toggle->setColour(juce::ToggleButton::tickColourId, SkinColour(widget, "tickColor"));
    toggle->setBounds(rectangleAttribute(widget, "toggleRect"));
    // A click ticks the box without taking the keyboard focus; Tab still reaches it.
    toggle->setMouseClickGrabsKeyboardFocus(false);
    if (widget.hasAttribute("toolTip"))
        toggle->setTooltip(widget.getStringAttribute("toolTip"));
    return toggle;
}

std::unique_ptr<juce::TextEditor> makePathBox(juce::XmlElement& widget, const juce::String& name)
{
    auto box = std::make_unique<juce::TextEditor>(juce::String(), (juce::juce_wchar)0);
    box->setComponentID(name);
    box->setBounds(rectangleAttribute(widget, "bounds"));
    const std::pair<const char*, int> colours[] = {{"backgroundColor", juce::TextEditor::backgroundColourId},
                                                   {"fontColor", juce::TextEditor::textColourId},
                                                   {"outlineColor", juce::TextEditor::outlineColourId}};
    for (const auto& [attribute, id] : colours)
        if (widget.hasAttribute(attribute))
            box->setColour(id, SkinColour(widget, attribute));
    box->setEnabled(false);
    return box;
}

std::unique_ptr<juce::ProgressBar> makeProgressBar(juce::XmlElement& widget, double& value)
{
    auto bar = std::make_unique<ZELProgressBar>(value);
    bar->setComponentID("progressBar");
    bar->setColour(juce::ProgressBar::foregroundColourId, SkinColour(widget, "foregroundColor"));
    bar->setColour(juce::ProgressBar::backgroundColourId, SkinColour(widget, "backgroundColor"));
    bar->setBounds(rectangleAttribute(widget, "bounds"));
    return bar;
}

void paintDropHighlight(juce::Graphics& g, juce::Rectangle<int> zone)
{
    if (zone.isEmpty())
        return;
    g.setColour(TonmiraPalette::colour(TonmiraPalette::accent));
    g.drawRect(zone.expanded(2), 2);
}

juce::Component* findChild(const juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == name || child->getName() == name)
            return child;
    return nullptr;
}

FolderDrop classifyFolderDrop(const juce::StringArray& items)
{
    if (items.size() > 1)
        return FolderDrop::severalItems;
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
    if (drop == FolderDrop::severalItems)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, "Please drop only one folder.");
    else if (drop == FolderDrop::file)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {},
                                    "Please select a folder instead of a file.");
}

juce::Array<juce::File> findFilesUnder(const juce::File& folder, const juce::String& patterns,
                                       bool ignoreCase)
{
    juce::Array<juce::File> found;
    if (!folder.isDirectory())
        return found;
    // The search runs on the message thread: the wait cursor shows that the tool is busy.
    struct WaitCursor
    {
        WaitCursor() { juce::MouseCursor::showWaitCursor(); }
        ~WaitCursor() { juce::MouseCursor::hideWaitCursor(); }
    } waitCursor;
    const auto wildcards = juce::StringArray::fromTokens(patterns, ";", {});
    const bool caseless = ignoreCase || !juce::File::areFileNamesCaseSensitive();
    // The walk the browser makes: a link to a folder already walked is not followed again, and
    // pipes and devices are listed like files, for the batch to skip and name.
    ZELFile_WalkFiles(folder,
                      [&](const juce::File& file, bool)
                      {
                          const auto name = file.getFileName();
                          for (const auto& wildcard : wildcards)
                              if (name.matchesWildcard(wildcard.trim(), caseless))
                              {
                                  found.add(file);
                                  break;
                              }
                          return true;
                      });
    // A folder reached by a link before its own name was walked comes twice: each file is kept once,
    // by its own name (the one without links) when the walk met it, else by the first of its names.
    found.sort();
    std::map<juce::File, int> byFile;
    juce::Array<juce::File> once;
    for (const auto& f : found)
    {
        const auto resolved = ZELFile_Resolved(f);
        const auto known = byFile.find(resolved);
        if (known == byFile.end())
        {
            byFile.emplace(resolved, once.size());
            once.add(f);
        }
        else if (f == resolved)
            once.set(known->second, f);
    }
    once.sort();
    return once;
}

ToolWindow::ToolWindow(juce::DialogWindow::LaunchOptions& options)
    : juce::DialogWindow(options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton,
                         true)
{
    // The title bar is chosen before the content is sized, so the window is the content, its
    // title bar and its frame, and nothing more.
    setUsingNativeTitleBar(false);
    setResizable(false, false);
    if (options.content.willDeleteObject())
        setContentOwned(options.content.release(), true);
    else
        setContentNonOwned(options.content.release(), true);
    centreAroundComponent(options.componentToCentreAround, getWidth(), getHeight());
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
    auto* window = dynamic_cast<juce::DialogWindow*>(component);
    if (window == nullptr)
        window = component->findParentComponentOfClass<juce::DialogWindow>();
    if (window != nullptr)
        window->exitModalState(result);
}

void reactivate(juce::Component* window)
{
    if (window != nullptr && window->isShowing() && !window->hasKeyboardFocus(true))
        window->toFront(true);
}

juce::DialogWindow* launch(juce::DialogWindow::LaunchOptions& options, std::function<void(int)> onClosed)
{
    juce::Component::SafePointer<juce::Component> before(juce::TopLevelWindow::getActiveTopLevelWindow());
    auto* window = new ToolWindow(options);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [onClosed, before](int result)
                                {
                                    reactivate(before.getComponent());
                                    if (onClosed != nullptr)
                                        onClosed(result);
                                }),
                            true);
    return window;
}
} // namespace ToolDialogs
