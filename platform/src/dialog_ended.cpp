// machine::ui::DialogEnded: what the scripted user sees of a dialog that one
// of its own buttons closed.
#include "machine/ui.h"
#include "window_table.h"

namespace machine::ui {

bool DialogEnded(HWND dialog, INT_PTR* result)
{
    using namespace platform::windows;
    Table& t = Windows();
    Guard guard(t.lock);
    Window* w = Find(t, dialog);
    if (!w || !w->dialog || !w->dialog->ended) return false;
    if (result) *result = w->dialog->result;
    return true;
}

}  // namespace machine::ui
