#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A menu's structure as text, to compare with what a test expects: "Name=id" for an item
// (with "(off)" when disabled, "(tick)" when ticked and "[key]" for a key shown beside it),
// "-" for a separator and "Title{...}" for a submenu, joined by ", ".
inline juce::String describeMenu(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        if (i.isSeparator)
            parts.add("-");
        else if (i.subMenu != nullptr)
            parts.add(i.text + "{" + describeMenu(*i.subMenu) + "}");
        else
        {
            // A command item shows the key its command manager maps to it.
            auto key = i.shortcutKeyDescription;
            if (i.commandManager != nullptr && key.isEmpty())
                if (auto keys = i.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand(i.itemID);
                    !keys.isEmpty())
                    key = keys.getFirst().getTextDescription();
            parts.add(i.text + "=" + juce::String(i.itemID) + (i.isEnabled ? "" : "(off)") + (i.isTicked ? "(tick)" : "")
                      + (key.isNotEmpty() ? "[" + key + "]" : ""));
        }
    }
    return parts.joinIntoString(", ");
}
