/*
 * Gives each test a parent window and collects what the controls made on it report. A window
 * procedure has no object of its own, so SetUp leaves the running fixture in a file-wide pointer,
 * and only one fixture can be active at a time. Messages then flow from a control through
 * ParentProc into the record, which Make clears and Take filters, returns and empties.
 */
#include "controls_fixture.h"

namespace controlstest {
namespace {

ControlsTest* current = nullptr;

constexpr WCHAR kParentClass[] = u"ControlsTestParent";

}  // namespace

std::u16string TextOf(HWND window)
{
    // Room for 511 characters and the terminator; a longer text is cut.
    WCHAR buffer[512] = {};
    const int n = GetWindowTextW(window, buffer, 512);
    return std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

LRESULT CALLBACK ControlsTest::ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlsTest* test = current;
    if (!test) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        HWND control = reinterpret_cast<HWND>(lParam);
        // The low word of wParam is the id and the high word the code. A command from a menu has
        // no control, so the probe is skipped.
        test->heard_.push_back(
            Command(LOWORD(wParam), HIWORD(wParam), test->probe_ && control ? test->probe_(control) : u""));
        return 0;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const int code = static_cast<int>(header->code);
        test->heard_.push_back(Notify(static_cast<int>(header->idFrom), code,
                                      test->probe_ ? test->probe_(header->hwndFrom) : u""));
        // Runs before the answer is looked up, so a hook can still set the answer to this very
        // message.
        if (test->onNotify_) test->onNotify_(header);
        auto it = test->answers_.find(code);
        return it == test->answers_.end() ? 0 : it->second;
    }
    case WM_MEASUREITEM:
        if (test->onMeasure_) test->onMeasure_(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void ControlsTest::SetUp()
{
    MachineTest::SetUp();
    current = this;
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = ParentProc;
    cls.lpszClassName = kParentClass;
    RegisterClassExW(&cls);  // already there after the first test
    parent_ = CreateWindowExW(0, kParentClass, u"Parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, nullptr, nullptr);
    // Also catches a registration that really failed, as its result is not looked at above.
    ASSERT_NE(parent_, nullptr);
}

void ControlsTest::TearDown()
{
    // A test may have destroyed the parent already. The pointer is cleared only afterwards, so
    // messages sent during destruction still find the fixture.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    current = nullptr;
    MachineTest::TearDown();
}

HWND ControlsTest::Make(const WCHAR* cls, DWORD style, int id, const WCHAR* text, int width, int height)
{
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent_,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(control, nullptr) << "class " << std::string(cls, cls + std::char_traits<char16_t>::length(cls));
    // Drops what creation caused, but also anything heard earlier from other controls: call Take
    // before making another one.
    heard_.clear();
    return control;
}

std::vector<Heard> ControlsTest::Take()
{
    std::vector<Heard> heard;
    for (const Heard& h : heard_) {
        // Only WM_NOTIFY focus codes are dropped; those sent by WM_COMMAND, such as EN_SETFOCUS,
        // stay in the result.
        const bool focus = h.message == WM_COMMAND
                               ? false
                               : (h.code == NM_SETFOCUS || h.code == NM_KILLFOCUS);
        if (!focus) heard.push_back(h);
    }
    heard_.clear();
    return heard;
}

}  // namespace controlstest
