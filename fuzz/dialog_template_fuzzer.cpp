// Feeds arbitrary bytes to the dialog-template reader and to the host's
// reading of a template's style, and makes a dialog of what reads: every
// length is checked against the bytes given, and a template that reads
// writes back to one that reads the same.
#include <cstdint>
#include <cstdlib>

#include "dialog_template.h"
#include "host/dialog_template_style.h"
#include "support/machine_root.h"
#include "win/user.h"
#include "window_table.h"

namespace {

void PrepareMachine()
{
    static const testsupport::MachineRoot root("kvpf-fuzz");
    static const testsupport::ScopedRoot use(root);
}

INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareMachine();
    // The host's look at the style reads only the bytes given, and agrees
    // with the reader on every template that reads.
    DWORD style = 0;
    const bool styled = host::DialogTemplateStyle(data, size, style);
    platform::dialogs::DialogTemplate read;
    if (!platform::dialogs::ReadDialogTemplate(data, size, read)) return 0;
    if (!styled || style != read.style) std::abort();

    platform::dialogs::DialogTemplate again;
    const auto written = platform::dialogs::WriteDialogTemplate(read);
    if (!platform::dialogs::ReadDialogTemplate(written.data(), written.size(), again) ||
        again.items.size() != read.items.size() || again.title != read.title || again.face != read.face)
        std::abort();

    // Dialogs of arbitrary styles and sizes are made hidden and destroyed.
    read.style &= ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
    const auto bytes = platform::dialogs::WriteDialogTemplate(read);
    HWND dialog = platform::windows::MakeDialogFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, QuietDialog, 0,
                                                         0, false);
    if (dialog) DestroyWindow(dialog);
    return 0;
}
