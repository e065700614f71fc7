/*
 * Holds up to eight row components by index, each with a default position given at setRow and a
 * kept position that can be stored and restored later. Every vertical move goes through moveRow,
 * which animates from the row's current bounds, or jumps when the length is zero or less. The rows
 * are held as SafePointers, so a deleted row reads as null and each loop skips it.
 */
#include "DrawerRows.h"

void DrawerRows::setRow(int index, juce::Component* r, juce::Point<int> defaultPosition)
{
    // Indices outside 0 to kRowCount - 1 are ignored.
    if (index < 0 || index >= kRowCount)
        return;
    rows[(size_t) index] = r;
    defaultPositions[(size_t) index] = defaultPosition;
    keptPositions[(size_t) index] = defaultPosition;
}

juce::Component* DrawerRows::row(int index) const
{
    return index >= 0 && index < kRowCount ? rows[(size_t) index].getComponent() : nullptr;
}

void DrawerRows::moveRow(juce::Component& r, int y)
{
    // From where the row is now, also in the middle of an earlier movement.
    const auto target = r.getBounds().withY(y);
    if (animationLengthMs <= 0)
    {
        // Cancelling first stops a running animation from moving the row away again after the
        // jump.
        animator.cancelAnimation(&r, false);
        r.setBounds(target);
        return;
    }
    animator.animateComponent(&r, target, 1.0f, animationLengthMs, false, 1.0, 1.0);
}

void DrawerRows::moveRowsBelow(int index, bool open)
{
    // Opening the drawer under row 2 moves rows 3 to 7 by +64 each; closing it moves them by -64.
    const int d = open ? kDrawerHeight : -kDrawerHeight;
    for (int j = index + 1; j < kRowCount; ++j)
        if (auto* r = row(j))
        {
            // The target counts from where an animation still running would end.
            const auto from = animator.isAnimating(r) ? animator.getComponentDestination(r) : r->getBounds();
            moveRow(*r, from.getY() + d);
        }
}

void DrawerRows::moveToDefaultPositions()
{
    for (int j = 0; j < kRowCount; ++j)
        if (auto* r = row(j))
            moveRow(*r, defaultPositions[(size_t) j].y);
}

void DrawerRows::keepCurrentPositions()
{
    for (int j = 0; j < kRowCount; ++j)
        if (auto* r = row(j))
            keptPositions[(size_t) j] = animator.isAnimating(r) ? animator.getComponentDestination(r).getPosition()
                                                                 : r->getPosition();
}

void DrawerRows::shiftKeptPositionsBelow(int index, bool open)
{
    for (int j = index + 1; j < kRowCount; ++j)
        if (row(j) != nullptr)
            keptPositions[(size_t) j].y += open ? kDrawerHeight : -kDrawerHeight;
}

void DrawerRows::moveToKeptPositions()
{
    for (int j = 0; j < kRowCount; ++j)
        if (auto* r = row(j))
            moveRow(*r, keptPositions[(size_t) j].y);
}
