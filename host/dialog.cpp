// dialog: compiles a resource script, makes the dialog of one of its
// templates with the dialog manager (the template's own font and base units,
// the real controls) and reports where each control landed; with a picture
// name it also draws the dialog as a wireframe: the frame with its caption,
// each control an outlined box with its text.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/dialog_template_style.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/user.h"

namespace host {

namespace {

// The class of the window that holds a template made for a child dialog
// (a property page): a plain window, as the sheet's frame would be.
constexpr char16_t kHolderClass[] = u"DrvhostDialogHolder";

struct ControlLayout {
    int id = 0;
    std::u16string className;
    DWORD style = 0;
    RECT rect{};  // in the dialog's client area, pixels
    std::u16string text;
};

struct DialogLayout {
    std::u16string title;
    RECT client{};         // the client area, pixels
    LOGFONTW font{};       // the dialog font as made from the template
    int points = 0;
    std::vector<ControlLayout> controls;
};

std::u16string WindowText(HWND window)
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::u16string ClassOf(HWND window)
{
    WCHAR name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

INT_PTR CALLBACK PreviewProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A name of the machine's temporary folder that is reserved for this run.
std::u16string ReserveTemporaryName()
{
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, u"dlg", 0, name) == 0)
        throw HostError("no temporary file for the compiled script: " + WinErrorText(GetLastError()));
    return name;
}

std::u16string WithoutExtension(const std::u16string& path) { return path.substr(0, path.rfind(u'.')); }

// The script compiled into a library of the machine's temporary folder: its
// ".res" beside the ".dll" name the loader is given. The files go with the
// object.
struct CompiledScript {
    explicit CompiledScript(const std::string& script)
        : reserved(ReserveTemporaryName()),
          resources(WithoutExtension(reserved.path()) + u".res"),
          library(WithoutExtension(reserved.path()) + u".dll")
    {
        std::string error;
        if (!machine::CompileResourceScript(script, machine::HostPath(resources.path()), error)) throw HostError(error);
    }
    win::ScopedTempFile reserved;  // the name GetTempFileNameW made
    win::ScopedTempFile resources;
    std::u16string library;
};

// Makes the dialog, reads its layout and destroys it again.
DialogLayout LayOut(HMODULE library, const std::string& script, int id)
{
    HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!found) throw HostError(ShownPath(script) + ": no dialog template with the id " + std::to_string(id));
    const DWORD size = SizeofResource(library, found);
    DWORD style = 0;
    if (!DialogTemplateStyle(LockResource(LoadResource(library, found)), size, style))
        throw HostError(ShownPath(script) + ": the dialog template " + std::to_string(id) +
                        " is too short for a template (" +
                        std::to_string(size) + (size == 1 ? " byte)" : " bytes)"));

    // A child template (a property page) needs a window to live in.
    HWND holder = nullptr;
    if (style & WS_CHILD) {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = kHolderClass;
        RegisterClassExW(&cls);
        holder = CreateWindowExW(0, kHolderClass, u"", WS_POPUP, 0, 0, 1200, 1000, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (!holder) throw HostError("no window to hold the dialog: " + WinErrorText(GetLastError()));
    }
    HWND dialog = CreateDialogParamW(library, MAKEINTRESOURCEW(id), holder, PreviewProc, 0);
    if (!dialog) {
        const DWORD error = GetLastError();
        if (holder) DestroyWindow(holder);
        throw HostError(ShownPath(script) + ": the dialog template " + std::to_string(id) +
                        " cannot be made: " + WinErrorText(error));
    }

    DialogLayout layout;
    layout.title = WindowText(dialog);
    GetClientRect(dialog, &layout.client);
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
        GetObjectW(font, sizeof layout.font, &layout.font);
    {
        win::ScopedDc screen(CreateCompatibleDC(nullptr));
        const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
        layout.points = layout.font.lfHeight ? MulDiv(std::abs(layout.font.lfHeight), 72, dpi) : 0;
    }
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ControlLayout control;
        control.id = GetDlgCtrlID(child);
        control.className = ClassOf(child);
        control.style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        GetWindowRect(child, &control.rect);
        OffsetRect(&control.rect, -origin.x, -origin.y);
        // A drop-down combo box's template height includes its list; closed,
        // it shows its selection field and borders.
        if (machine::ToUtf8(control.className) == "ComboBox" && (control.style & 0x3) != CBS_SIMPLE) {
            const auto field = SendMessageW(child, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
            if (field > 0) control.rect.bottom = std::min<LONG>(control.rect.bottom, control.rect.top + field + 6);
        }
        control.text = WindowText(child);
        layout.controls.push_back(std::move(control));
    }
    DestroyWindow(dialog);
    if (holder) DestroyWindow(holder);
    return layout;
}

bool IsButtonOfType(const ControlLayout& c, std::initializer_list<DWORD> types)
{
    if (machine::ToUtf8(c.className) != "Button") return false;
    const DWORD type = c.style & BS_TYPEMASK;
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Draws one control: its box (a group box's frame runs through the middle
// of its text line), a check mark's square or a radio button's circle, and
// its text.
void DrawControl(HDC dc, const ControlLayout& c, int x, int y, int lineHeight)
{
    RECT box = c.rect;
    OffsetRect(&box, x, y);
    RECT textBox = box;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (IsButtonOfType(c, {BS_GROUPBOX})) {
        Rectangle(dc, box.left, box.top + lineHeight / 2, box.right, box.bottom);
        textBox = RECT{box.left + 6, box.top, box.right - 6, box.top + lineHeight};
        SIZE extent{};
        GetTextExtentPoint32W(dc, c.text.c_str(), static_cast<int>(c.text.size()), &extent);
        if (!c.text.empty()) {
            RECT gap{textBox.left - 2, textBox.top, std::min<LONG>(textBox.left + extent.cx + 2, box.right), textBox.bottom};
            FillRect(dc, &gap, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
    } else if (IsButtonOfType(c, {BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE, BS_RADIOBUTTON,
                                  BS_AUTORADIOBUTTON})) {
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        const int mark = std::min<int>(lineHeight * 3 / 4, box.bottom - box.top - 2);
        const int top = (box.top + box.bottom - mark) / 2;
        if (IsButtonOfType(c, {BS_RADIOBUTTON, BS_AUTORADIOBUTTON}))
            Ellipse(dc, box.left + 2, top, box.left + 2 + mark, top + mark);
        else
            Rectangle(dc, box.left + 2, top, box.left + 2 + mark, top + mark);
        textBox.left += mark + 6;
    } else {
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        if (machine::ToUtf8(c.className) == "ComboBox" && (c.style & 0x3) != CBS_SIMPLE) {
            // The drop-down button: a square at the right end with its arrow.
            const int side = box.bottom - box.top;
            Rectangle(dc, box.right - side, box.top, box.right, box.bottom);
            const POINT arrow[3] = {{box.right - side * 2 / 3, box.top + side * 2 / 5},
                                    {box.right - side / 3, box.top + side * 2 / 5},
                                    {box.right - side / 2, box.top + side * 3 / 5}};
            const HGDIOBJ hollow = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Polygon(dc, arrow, 3);
            SelectObject(dc, hollow);
            textBox.right -= side;
        }
        if (machine::ToUtf8(c.className) == "Button") format |= DT_CENTER;
        else textBox.left += 3;
        if (machine::ToUtf8(c.className) == "Static" && (c.style & SS_TYPEMASK) == SS_BITMAP) return;
    }
    DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &textBox, format);
}

// The wireframe: a margin, the caption bar (the title of a child template
// too, where its sheet's tab would show it), the frame and the controls.
void Draw(const DialogLayout& layout, const std::string& picture)
{
    constexpr int kMargin = 8;
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    const int width = layout.client.right + 2 * kMargin + 2;
    const int height = layout.client.bottom + captionHeight + 2 * kMargin + 2;

    win::ScopedDc dc(CreateCompatibleDC(nullptr));
    if (!dc) throw HostError("no drawing context: " + WinErrorText(GetLastError()));
    win::ScopedGdiObject bitmap(CreateBitmap(width, height, 1, 32, nullptr));
    LOGFONTW face = layout.font;
    if (face.lfHeight == 0) face.lfHeight = -MulDiv(8, GetDeviceCaps(dc.get(), LOGPIXELSY), 72);
    std::char_traits<char16_t>::copy(face.lfFaceName, u"DejaVu Sans", 12);
    win::ScopedGdiObject font(CreateFontIndirectW(&face));
    win::ScopedGdiObject pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    if (!bitmap || !font || !pen)
        throw HostError("no picture of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels: " + WinErrorText(GetLastError()));
    const HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    const HGDIOBJ oldFont = SelectObject(dc.get(), font.get());
    const HGDIOBJ oldPen = SelectObject(dc.get(), pen.get());
    const HGDIOBJ oldBrush = SelectObject(dc.get(), GetStockObject(NULL_BRUSH));
    RECT all{0, 0, width, height};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc.get(), TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);

    const int left = kMargin;
    const int top = kMargin;
    RECT caption{left, top, width - kMargin, top + captionHeight + 1};
    FillRect(dc.get(), &caption, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    Rectangle(dc.get(), left, top, width - kMargin, height - kMargin);
    MoveToEx(dc.get(), left, top + captionHeight, nullptr);
    LineTo(dc.get(), width - kMargin, top + captionHeight);
    RECT titleBox{left + 4, top, width - kMargin - 4, top + captionHeight};
    DrawTextW(dc.get(), layout.title.c_str(), static_cast<int>(layout.title.size()), &titleBox,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    for (const ControlLayout& c : layout.controls) DrawControl(dc.get(), c, left + 1, top + captionHeight + 1, tm.tmHeight);

    SelectObject(dc.get(), oldBrush);
    SelectObject(dc.get(), oldPen);
    SelectObject(dc.get(), oldFont);
    SelectObject(dc.get(), oldBitmap);
    WritePngOutputFile(static_cast<HBITMAP>(bitmap.get()), picture, "the picture");
}

// "(left,top)-(right,bottom)", appended piece by piece (the optimiser sees
// an overlap in a chain of concatenations).
std::string RectText(const RECT& r)
{
    std::string text;
    text.append("(").append(std::to_string(r.left)).append(",").append(std::to_string(r.top));
    text.append(")-(").append(std::to_string(r.right)).append(",").append(std::to_string(r.bottom)).append(")");
    return text;
}

int DialogId(const Arguments& args)
{
    return WholeNumber(args[1], "ID", 1, 0xFFFF);
}

}  // namespace

void CheckDialogWords(const Arguments& args)
{
    DialogId(args);
}

int RunDialog(const Arguments& args, std::ostream& out)
{
    const std::string& script = args[0];
    const int id = DialogId(args);

    if (args.size() == 3) RequireOutputFile(args[2], "the picture");
    const CompiledScript compiled(script);
    win::ScopedModule library(LoadLibraryExW(compiled.library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!library)
        throw HostError(ShownPath(script) + ": the compiled resources cannot be loaded: " +
                        WinErrorText(GetLastError()));
    const DialogLayout layout = LayOut(library.get(), script, id);

    out << "Dialog " << id << " \"" << machine::ToUtf8(layout.title) << "\": client area " << layout.client.right
        << " x " << layout.client.bottom << " pixels, font " << machine::ToUtf8(layout.font.lfFaceName) << " "
        << layout.points << " points\n";
    for (const ControlLayout& c : layout.controls)
        out << "  " << c.id << "  " << machine::ToUtf8(c.className) << "  " << RectText(c.rect) << "  \""
            << machine::ToUtf8(c.text) << "\"\n";
    if (args.size() == 3) {
        Draw(layout, args[2]);
        out << "Picture: " << ShownPath(args[2]) << "\n";
    }
    return kExitOk;
}

}  // namespace host
