#include "ZELProgressBar.h"

namespace
{
// The framework's bar keeps its timer as a private base; the cast to it is one the language
// allows for exactly that case.
juce::Timer& timerOf(juce::ProgressBar& bar) { return *(juce::Timer*) &bar; }
} // namespace

ZELProgressBar::ZELProgressBar(double& value) : juce::ProgressBar(value) {}

ZELProgressBar::~ZELProgressBar() { timerOf(*this).stopTimer(); }

bool ZELProgressBar::isFollowing() const { return timerOf(const_cast<ZELProgressBar&>(*this)).isTimerRunning(); }

void ZELProgressBar::follow()
{
    if (isShowing())
        juce::ProgressBar::visibilityChanged(); // starts the framework's timer
    else
        timerOf(*this).stopTimer();
}
