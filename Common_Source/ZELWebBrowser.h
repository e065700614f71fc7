#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one seam through which the application opens a document in the user's web browser. The
// application starts the system's browser; tests install one that answers as they choose.
class ZELWebBrowser
{
public:
    virtual ~ZELWebBrowser() = default;

    // Starts a web browser on the document and returns at once. `finished` (when given) is
    // called later on the message thread: true once a browser took the document, false when
    // none could open it (none installed, or each one tried failed).
    virtual void open(const juce::File& document, std::function<void(bool opened)> finished) = 0;
};

// The browser in force: the system's unless a test installed another.
ZELWebBrowser& ZELWebBrowser_Get();

// Installs a browser (null restores the system's). For tests only.
void ZELWebBrowser_Set(ZELWebBrowser* browser);
