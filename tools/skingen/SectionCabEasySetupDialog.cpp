// CabEasySetupDialog: the EZ-setup dialog, a scrim over the window with the dialog centred on
// it. It is built from labels, painted buttons and a check box; the row arrows are the mark
// the skin's typefaces carry at 214, so the section paints no image of its own.

#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
SkinSection cabEasySetupDialogSection()
{
    std::vector<WidgetSchema> widgets;
    for (const char* label : { "labelTitle",          "labelDescription1", "labelDescription2", "labelReview",
                               "labelPreset",         "labelPresetValue",  "labelHeaderLocation", "labelHeaderCab",
                               "labelHeaderChangeTo", "swatchHeaderTop",   "swatchHeaderBtm",   "swatchFooter",
                               "swatchCab1L",         "swatchCab1R",       "swatchCab2L",       "swatchCab2R",
                               "labelCab1L",          "labelCab1R",        "labelCab2L",        "labelCab2R",
                               "labelCab1LValue",     "labelCab1RValue",   "labelCab2LValue",   "labelCab2RValue",
                               "arrowScratchpad1",    "arrowScratchpad2",  "arrowScratchpad3",  "arrowScratchpad4" })
        widgets.push_back({ label, labelAttributes() });
    for (const char* button : { "btnScratchpad1", "btnScratchpad2", "btnScratchpad3", "btnScratchpad4", "btnCancel",
                                "btnOK" })
        widgets.push_back({ button, paintedButtonAttributes() });
    widgets.push_back({ "checkDontShow", toggleButtonWithLabelAttributes() });

    return { "CabEasySetupDialog",
             { { "backgroudBounds", AttrKind::Rectangle },
               { "dlgBounds", AttrKind::Rectangle },
               { "backgroundColor", AttrKind::Colour },
               { "dlgColor", AttrKind::Colour } },
             widgets,
             nullptr };
}
} // namespace skingen
