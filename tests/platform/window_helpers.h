// Helpers of the window-system tests: a procedure that logs what reaches
// it, small stand-in controls (an edit, a combo box and a push button that
// behave as far as the dialog tests need) registered for one test module,
// and dialog templates built in memory.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/user.h"

namespace windowtest {

// The module the test classes belong to.
HINSTANCE TestModule();

struct Logged {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Messages logged by LoggingProc (and the controls' notifications to it).
std::vector<Logged>& Log();
// The messages of the log that are among `wanted`, as (window, message).
std::vector<std::pair<HWND, UINT>> Filtered(std::initializer_list<UINT> wanted);

// Class "TestWindow" of TestModule: logs every message, then
// DefWindowProcW.
LRESULT CALLBACK LoggingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND MakeWindow(DWORD style, HWND parent = nullptr, int id = 0, const char16_t* text = u"");

// Registers the stand-in controls "Edit", "ComboBox", "Button" and "Static" for
// TestModule (its own classes win over the system's for it):
//   Edit: WM_CHAR adds the character and notifies EN_UPDATE then EN_CHANGE.
//   ComboBox: CB_ADDSTRING, CB_GETCOUNT, CB_SETCURSEL, CB_GETCURSEL,
//     CB_GETLBTEXT over a list of texts.
//   Button: a click (WM_LBUTTONUP) notifies BN_CLICKED; BM_SETCHECK and
//     BM_GETCHECK keep a state.
void RegisterTestControls();
inline constexpr UINT kEnChange = 0x0300;
inline constexpr UINT kEnUpdate = 0x0400;
inline constexpr UINT kCbAddString = 0x0143;
inline constexpr UINT kCbGetCount = 0x0146;
inline constexpr UINT kCbGetCurSel = 0x0147;
inline constexpr UINT kCbGetLbText = 0x0148;
inline constexpr UINT kCbSetCurSel = 0x014E;
inline constexpr WORD kCbnSelChange = 1;
inline constexpr WORD kCbnSelEndOk = 9;

// A fresh machine with the stand-in controls, no scenario and no records;
// at the end every window and dialog font made meanwhile must be gone.
class UserInterfaceTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        RegisterTestControls();
        Log().clear();
        machine::ui::ClearScenario();
        machine::ui::ClearRecords();
        windowsBefore_ = machine::ui::WindowCount();
        fontsBefore_ = machine::GdiObjectCount(machine::GdiObjectKind::Font);
    }
    void TearDown() override
    {
        machine::ui::ClearScenario();
        EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_) << "a window was left behind";
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fontsBefore_) << "a dialog font was left";
        testsupport::MachineTest::TearDown();
    }
    std::size_t windowsBefore_ = 0;
    std::size_t fontsBefore_ = 0;
};

// A template item: predefined class ordinal (0x80 button, 0x81 edit, 0x82
// static, 0x85 combo box) or a class name.
platform::dialogs::ItemTemplate Control(WORD classOrdinal, DWORD id, const char16_t* text, short x, short y, short cx,
                                        short cy, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);
// A dialog template with the items, in the font "MS Shell Dlg" 8 points.
std::vector<BYTE> DialogBytes(DWORD style, short cx, short cy, const char16_t* title,
                              std::vector<platform::dialogs::ItemTemplate> items);
inline LPCDLGTEMPLATEW AsTemplate(const std::vector<BYTE>& bytes)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

}  // namespace windowtest
