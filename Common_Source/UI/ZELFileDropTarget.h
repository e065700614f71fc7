#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of every component that takes files dropped from the desktop.
//
// The framework's peer remembers the component a drag is over, and tells it when the drag
// leaves. On X11 the drag's files are cleared when another drag enters, and arrive only after
// the target's first answer; a drag that leaves before they arrive is then told as a text drag,
// and the remembered component is taken for a text target without a check. A drag that ended
// without leaving (its program ended) followed by one that leaves early made that null and
// crashed. As a text target too, never interested in text, the component is told harmlessly.
class ZELFileDropTarget : public juce::FileDragAndDropTarget, public juce::TextDragAndDropTarget
{
public:
    bool isInterestedInTextDrag(const juce::String&) override { return false; }
    void textDropped(const juce::String&, int, int) override {}
};
