/*
 * Renames the IR stored inside a .syx or .ir file, and optionally renames the file to match. A
 * file picked with Browse or dropped on the path box is read whole, its name is parsed, and the
 * name field becomes editable. OK re-reads the file, checks any new file name before writing,
 * writes the new name into the content, then moves the file. fileContent, irName and nameEdited
 * carry the state of the last read or write between these steps.
 */
#include "IRRenameDialog.h"

#include "IRUtilities.h"
#include "TonmiraIrFiles.h"
#include "TonmiraPalette.h"
#include "TonmiraPreferences.h"
#include "TonmiraServices.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

namespace
{
void showError(const juce::String& message)
{
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", message);
}

const char* const kInvalidFile = "Invalid file.";
const char* const kIrRenameFailed = "An error was encountered while renaming the IR.";
const char* const kFileRenameFailed = "An error was encountered while renaming the file.";
} // namespace

IRRenameDialog::IRRenameDialog(TonmiraServices* services)
    : TonmiraServiceFields(services)
{
    // The bubble stays hidden and on top until a rename succeeds, when it is shown at OK.
    addChildComponent(bubble);
    bubble.setAlwaysOnTop(true);

    // Browsing starts in the remembered folder; browseStart is the fallback.
    if (preferences != nullptr)
        browseStart = TonmiraPreferences::rememberedFolder(preferences->irRenameBrowseDir, browseStart);
    initializeSkin();
}

IRRenameDialog::~IRRenameDialog() = default;

void IRRenameDialog::initializeSkin()
{
    const SkinSection section(skin, "IRRenameSkin");
    // Without this skin section nothing is built and the size is left as it was.
    if (!section)
        return;
    width = section.values().integer("width");
    height = section.values().integer("height");

    using namespace ToolDialogs;
    buildFromSkin(*this, section, background, {
        { "descriptionLabel", labelRow(descriptionLabel, "Rename an IR") },
        { "irNameInfoLabel", labelRow(irNameInfoLabel, "IR name:") },
        { "irNameLabel",
          [this](const SkinValues& w) {
              irNameLabel = makeLabel(w, {});
              // The editor is a paper field with ink text, whatever the label's own colours.
              TonmiraPalette::styleTypingLabel(*irNameLabel, true);
              irNameLabel->addListener(this);
              return irNameLabel.get();
          } },
        { "browse", buttonRow(browseButton, this) },
        { "fileTextBox",
          [this](const SkinValues& w) {
              fileTextBox = makePathBox(w);
              // Drops count only inside the path box's rectangle.
              dropZone = fileTextBox->getBounds();
              return fileTextBox.get();
          } },
        { "renameFileToggle",
          [this](const SkinValues& w) {
              renameFileToggle = makeToggle(w, "Rename file");
              renameFileToggle->addListener(this);
              return renameFileToggle.get();
          } },
        { "OkayButton",
          [this](const SkinValues& w) {
              okButton = makeButton(w, this);
              // OK stays off until the name is edited, or until Rename file is ticked while a name
              // is shown.
              okButton->setEnabled(false, true);
              return okButton.get();
          } },
        { "bubbleMessage",
          [this](const SkinValues& w) -> juce::Component* {
              bubbleStyle.readFromSkin(w);
              // Only the bubble's style is read: this entry places no component.
              return nullptr;
          } },
    });
    setSize(width, height);
}

//==============================================================================
bool IRRenameDialog::readIrFile(const juce::File& file, juce::MemoryBlock& content, juce::String& name)
{
    // The whole file is read, so the same bytes can later be compared, renamed and written back.
    juce::MemoryBlock data;
    if (!openFile(file, data))
        return false;
    // The extension as it is written: ".SYX" or ".wav" are not renamed.
    const auto extension = file.getFileExtension();
    juce::String parsed;
    if (extension == ".syx")
    {
        if (!IR_ParseNameFromSysex(data, parsed))
            return false;
    }
    else if (extension == ".ir")
    {
        // Only the system's own .ir files: another file's first 64 bytes are not a name.
        if (!TonmiraIrFiles::verifyIrFile(data) || !IR_ParseNameFromIR(data, parsed))
            return false;
    }
    else
        return false;
    // The outputs change only on success, so a failed read leaves the caller's content and name as
    // they were.
    content = std::move(data);
    name = parsed;
    return true;
}

bool IRRenameDialog::loadFile(const juce::File& file)
{
    juce::MemoryBlock content;
    juce::String name;
    if (!readIrFile(file, content, name))
        return false;
    // The dialog's state is replaced only after a successful read; a failed load keeps the file
    // shown before.
    currentFile = file;
    fileContent = std::move(content);
    irName = name;
    // The name's length limit depends on the file type, and only printable ASCII may be typed.
    if (irNameLabel != nullptr)
        irNameLabel->setInputRestrictions(TonmiraIrFiles::nameLimitOf(file), ZELName_PrintableAsciiCharacters());
    showLoadedFile();
    return true;
}

void IRRenameDialog::showLoadedFile()
{
    if (fileTextBox != nullptr)
        fileTextBox->setText(currentFile.getFullPathName(), juce::dontSendNotification);
    if (irNameLabel == nullptr)
        return;
    irNameLabel->setText(irName, juce::dontSendNotification);
    // Editing starts on a single or a double click, and losing focus keeps what was typed.
    irNameLabel->setEditable(true, true, false);
    // The editor opens at once only when the dialog is on screen.
    if (isShowing())
        irNameLabel->showEditor();
}

// Returns false when the file can no longer be read as a .syx or .ir, for example after it was
// deleted or replaced.
bool IRRenameDialog::refreshFromDisk()
{
    juce::MemoryBlock content;
    juce::String name;
    if (!readIrFile(currentFile, content, name))
        return false;
    // Changed since it was loaded (by another program, or a rename elsewhere): the name goes
    // into what the file holds now.
    if (content != fileContent)
    {
        fileContent = std::move(content);
        irName = name;
    }
    return true;
}

//==============================================================================
void IRRenameDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == browseButton.get())
        chooseFile();
    else if (button == okButton.get())
        performRename();
    else if (button == renameFileToggle.get())
    {
        // With the toggle on and a name shown, OK lights even when the name was not edited, so the
        // file alone can be renamed. Turning the toggle off does not disable OK.
        if (renameFileToggle->getToggleState() && okButton != nullptr && !okButton->isEnabled() &&
            irNameLabel != nullptr && irNameLabel->getText().isNotEmpty())
            okButton->setEnabled(true, true);
    }
}

void IRRenameDialog::labelTextChanged(juce::Label* label)
{
    if (label != irNameLabel.get())
        return;
    // Loading sets the text without a notification, so only the user's edits reach this point,
    // mark the name as edited and enable OK.
    if (okButton != nullptr)
        okButton->setEnabled(true, true);
    nameEdited = true;
}

void IRRenameDialog::chooseFile()
{
    juce::File chosen;
    if (!ZELFileChooser_OpenFile("Select file...", browseStart, "*.syx;*.wav;*.ir", chosen))
        return;
    if (preferences != nullptr)
        preferences->irRenameBrowseDir = chosen.getFullPathName();
    browseStart = chosen;
    if (!loadFile(chosen))
        showError(kInvalidFile);
}

juce::Rectangle<int> IRRenameDialog::dropZoneAt(juce::Point<int> at) const
{
    // Outside the path box the zone is empty, meaning no drop is accepted there.
    return dropZone.contains(at) ? dropZone : juce::Rectangle<int>();
}

void IRRenameDialog::filesDropped(const juce::StringArray& files, int x, int y)
{
    endDropHighlight();
    // Only the first dropped file is used, and only when it is an absolute path dropped inside the
    // box.
    if (files.isEmpty() || !dropZone.contains(x, y) || !juce::File::isAbsolutePath(files[0]))
        return;
    const juce::File file(files[0]);
    const auto extension = file.getFileExtension();
    if (extension != ".syx" && extension != ".ir")
    {
        showError("Invalid file type detected - " + extension +
                  "\n\nTonmira can only rename .syx and .ir files.");
        return;
    }
    if (!loadFile(file))
        showError(kInvalidFile);
}

//==============================================================================
void IRRenameDialog::performRename()
{
    // With no file loaded, OK does nothing.
    if (currentFile == juce::File())
        return;
    if (!refreshFromDisk())
    {
        showError(kInvalidFile);
        return;
    }
    // A new file name that cannot be used stops everything before anything is written: the
    // file keeps both its name and its content.
    const bool renameTheFile = renameFileToggle != nullptr && renameFileToggle->getToggleState();
    juce::File target;
    // The target is found before anything is written. A name that is unusable, or already taken by
    // another file, stops the rename here.
    if (renameTheFile && !findRenameTarget(target))
    {
        showError(kFileRenameFailed);
        return;
    }
    // When the name was not edited, the content is left alone and only the file is moved.
    if (nameEdited && !renameIrInFile())
    {
        // The file keeps its name too: it would otherwise no longer match what it holds.
        showError(kIrRenameFailed);
        return;
    }
    // When the move fails after the content was rewritten, the file holds the new name under its
    // old file name, and the user is told.
    if (renameTheFile && !moveFileTo(target))
        showError(kFileRenameFailed);
}

bool IRRenameDialog::renameIrInFile()
{
    // The typed name goes into the content as typed; only the file name is trimmed.
    const auto text = irNameLabel != nullptr ? irNameLabel->getText() : juce::String();
    const auto extension = currentFile.getFileExtension();
    // The rename works on a copy, so fileContent stays as read unless the write succeeds.
    juce::MemoryBlock renamed(fileContent);
    if (extension == ".syx")
    {
        if (!IR_Rename(renamed, padIrName(text, false)))
            return false;
    }
    else if (extension == ".ir")
    {
        // An .ir file too short to hold the name area cannot be renamed.
        if (renamed.getSize() < (size_t)IR_FILE_NAME_CHARS)
            return false;
        // An empty name gives 64 spaces, as in a dump.
        IR_NameToBytes(padIrName(text, true), static_cast<uint8_t*>(renamed.getData()), IR_FILE_NAME_CHARS,
                       ' ');
    }
    else
        return false;

    // fileContent takes the new bytes only after the file on disk holds them.
    if (ZELFile_ReplaceContents(currentFile, renamed) != eZELFileWriteOk)
        return false;
    fileContent = std::move(renamed);
    juce::String written;
    // The name is read back from the bytes written, so irName shows it as stored; if parsing
    // fails, irName keeps its old value.
    if (extension == ".syx" ? IR_ParseNameFromSysex(fileContent, written)
                            : IR_ParseNameFromIR(fileContent, written))
        irName = written;
    // OK goes off until the next edit.
    nameEdited = false;
    if (okButton != nullptr)
    {
        okButton->setEnabled(false, true);
        bubbleStyle.show(bubble, okButton.get(), "IR renamed!", BUBBLE_MSG::Look::outlined);
    }
    return true;
}

bool IRRenameDialog::isUsableFileName(const juce::String& name)
{
    // "My Cab" passes; "", " Cab", ".cab", "a/b" and any name that ZELFile_ValidFilename changes
    // are refused.
    return name.isNotEmpty() && name.trim() == name && !name.startsWithChar('.') &&
           !name.containsAnyOf("/\\") && ZELFile_ValidFilename(name) == name;
}

bool IRRenameDialog::findRenameTarget(juce::File& target) const
{
    const auto name = irNameLabel != nullptr ? irNameLabel->getText().trim() : juce::String();
    if (!isUsableFileName(name))
        return false;
    // The extension stays as it was: "Bright" for "/irs/Old.syx" gives "/irs/Bright.syx".
    target = ZELFile_ChildOf(currentFile.getParentDirectory(), name + currentFile.getFileExtension());
    // Another file of that name stays as it is.
    return target == currentFile || !target.exists();
}

bool IRRenameDialog::moveFileTo(const juce::File& target)
{
    // The same name needs no move and counts as success.
    if (target == currentFile)
        return true;
    // Existence is checked again because a file of that name may have appeared since
    // findRenameTarget ran.
    if (target.exists() || !currentFile.existsAsFile() || !currentFile.moveFileTo(target))
        return false;
    // The dialog follows the file to its new name.
    currentFile = target;
    if (fileTextBox != nullptr)
        fileTextBox->setText(currentFile.getFullPathName(), juce::dontSendNotification);
    return true;
}
