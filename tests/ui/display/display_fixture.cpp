/*
 * Supplies a small layout and the matching resource script, and builds both afresh for each
 * display test. SetUp picks the test's own folder and hands the two texts to Load, which leaves
 * the settings model, layout index, resources, data manager and owner ready for use. The layout
 * refers to the script's strings, templates and controls by number, so the two texts have to
 * change together.
 */
#include "display_fixture.h"

#include "support/machine_root.h"
#include "machine/ui.h"

namespace displaytest {

namespace {

// BTN_D014_C is a button of the folding dialog's template that the layout
// lists under another display, not among the folding dialog's controls: the
// folding dialog makes no control for it.
constexpr const char* kLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: disp.dll
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T099_Generic
    {
        *Dialog: DLG_D014_Folding
        *PropSheet: SHEET_S001_Sheet
        {
            *PropPage: CTAB_C004_EdgeErase
            *PropPage: PAGE_P002_Plain
        }
    }
}
*Tab: TAB_T099_Generic
{
    *Resource: RESDLL.LayoutRes.200
    *rcNameID: RESDLL.LayoutRes.300
    *ComboBox: CMB_T099_Duplex
    {
        *Feature: Duplex
    }
    *ComboBox: CMB_T099_HFFont
    {
        *Feature: HFFont
    }
}
*Dialog: TAB_T013_Basic
*Dialog: TAB_T098_NotATab
*Dialog: D032_InstallableOptions
*Dialog: DLG_D032_InstallableOptions
*Dialog: dlg_d014_folding
*Dialog: DLG_D002_SecurePrint
{
    *Resource: RESDLL.LayoutRes.999
}
*Dialog: DLG_D014_Folding
{
    *Resource: RESDLL.LayoutRes.201
    *rcNameID: RESDLL.LayoutRes.301
    *PushButton: BTN_D014_A
    {
        *Resource: RESDLL.LayoutRes.210
        *Feature: Duplex
    }
    *PushButton: BTN_D014_B
    {
        *Resource: RESDLL.LayoutRes.211
        *Title: RESDLL.LayoutRes.212
        *Feature: Duplex
    }
}
*Dialog: DLG_D015_Elsewhere
{
    *PushButton: BTN_D014_C
    {
        *Resource: RESDLL.LayoutRes.213
        *Feature: Duplex
    }
}
*PropSheet: SHEET_S001_Sheet
*PropPage: CTAB_C004_EdgeErase
*PropPage: PAGE_P002_Plain
)";

// Strings 300 and 301 are the display names, 200 and 201 the dialog templates, and 210 to 213 the
// controls the layout refers to. The layout's 999 for DLG_D002_SecurePrint has no template here.
constexpr const char* kScript = R"(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

STRINGTABLE
BEGIN
    300, "Generic"
    301, "Folding"
END

200 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    LTEXT "Tab", 100, 7, 7, 80, 10
END

201 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Template caption"
FONT 8, "MS Shell Dlg"
BEGIN
    PUSHBUTTON "A", 210, 7, 7, 50, 14
    PUSHBUTTON "B", 211, 7, 27, 50, 14
    LTEXT "B title", 212, 60, 27, 50, 10
    PUSHBUTTON "Other", 213, 60, 7, 50, 14
    DEFPUSHBUTTON "OK", 1, 90, 80, 50, 14
    PUSHBUTTON "Cancel", 2, 145, 80, 50, 14
END
)";

}  // namespace

void DisplayTest::SetUp()
{
    MachineTest::SetUp();
    Load(UseFolder(u"Display"), kLayout, kScript);
}

void DisplayTest::Load(const std::u16string& folder, const std::string& layout, const std::string& script)
{
    // The library name is fixed, so a layout passed in has to name disp.dll as its resource
    // library. Duplex starts as DuplexLong, which makes the change to DuplexShort by a
    // RecordingControl visible.
    BuildLayoutIn(folder, "disp.dll", script, layout,
                  {{"Duplex", "DuplexLong"}, {"IsDeltaPosActive", "True"}, {"JobType", "SecurePrint"}});
}

void DisplayTest::TearDown()
{
    // The user interface scenario is cleared while the machine still stands, so that nothing
    // scripted by one test reaches the next.
    machine::ui::ClearScenario();
    MachineTest::TearDown();
}

}  // namespace displaytest
