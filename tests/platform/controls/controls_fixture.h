// A parent window for controls under test: it records every WM_COMMAND and
// WM_NOTIFY it hears (with what the control showed at that moment, through
// an optional probe) and answers WM_NOTIFY codes as a test tells it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {

struct Heard {
    UINT message;  // WM_COMMAND or WM_NOTIFY
    int id;
    int code;
    std::u16string seen;  // what the probe read when it was heard
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << (h.message == WM_COMMAND ? "WM_COMMAND" : "WM_NOTIFY") << "(" << h.id << ", " << h.code << ", \""
               << std::string(h.seen.begin(), h.seen.end()) << "\")";
}

inline Heard Command(int id, int code, std::u16string seen = {}) { return {WM_COMMAND, id, code, std::move(seen)}; }
inline Heard Notify(int id, int code, std::u16string seen = {}) { return {WM_NOTIFY, id, code, std::move(seen)}; }

class ControlsTest : public testsupport::MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child control of the parent, visible, 200 x 100 pixels.
    HWND Make(const WCHAR* cls, DWORD style, int id, const WCHAR* text = u"", int width = 200, int height = 100);

    // Codes heard other than the focus notices, cleared by Take.
    std::vector<Heard> Take();

    HWND parent_ = nullptr;
    // Reads the control's state as each notification arrives.
    std::function<std::u16string(HWND control)> probe_;
    // Answers for WM_NOTIFY codes (0 for the others).
    std::map<int, LRESULT> answers_;
    // Called for each WM_NOTIFY with its record, before the answer.
    std::function<void(NMHDR*)> onNotify_;
    // Called for WM_MEASUREITEM.
    std::function<void(MEASUREITEMSTRUCT*)> onMeasure_;

private:
    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<Heard> heard_;
};

// The window's text.
std::u16string TextOf(HWND window);

}  // namespace controlstest
