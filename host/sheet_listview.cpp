/*
 * Reads a list view through window messages and turns its rows into UTF-8 texts, then finds rows
 * in them by name or index. ListViewRows takes the column count first, then each cell and the
 * selection; FindListViewRow searches that result. Nothing is kept between calls, so an index
 * holds only until the list changes.
 */
#include "host/sheet_listview.h"

#include "host/commands.h"
#include "machine/machine.h"
#include "support/wholenumber.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace host {

namespace {

constexpr int kMaxCellText = 1024;

int ColumnCount(HWND list)
{
    // The message fails at the first index past the last column, so that index is the count.
    int count = 0;
    for (;; ++count) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        if (SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column)) == 0)
            return count;
    }
}

}  // namespace

std::u16string ListViewCellText(HWND list, int row, int subItem)
{
    // The size includes the terminator, so at most 1023 characters of a cell come back.
    std::u16string text(kMaxCellText, u'\0');
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = text.data();
    item.cchTextMax = kMaxCellText;
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return text;
}

bool IsListView(HWND window)
{
    return machine::ui::ClassName(window) == WC_LISTVIEWW;
}

std::vector<ListViewRow> ListViewRows(HWND list)
{
    std::vector<ListViewRow> rows;
    if (!IsListView(list)) return rows;
    const int columns = ColumnCount(list);
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        ListViewRow entry;
        for (int column = 0; column < columns; ++column)
            entry.texts.push_back(machine::ToUtf8(ListViewCellText(list, row, column)));
        entry.selected =
            (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        rows.push_back(std::move(entry));
    }
    return rows;
}

int FindListViewRow(HWND list, const std::string& name)
{
    const std::vector<ListViewRow> rows = ListViewRows(list);
    // The index is zero-based: with three rows "#2" is the last. Such a name is never compared
    // with the texts, but a lone "#" is.
    if (name.size() > 1 && name[0] == '#') {
        long index = -1;
        const long last = static_cast<long>(rows.size()) - 1;
        return Kvpf::ParseWholeNumber(name.substr(1), 0, last, index) ? static_cast<int>(index) : -1;
    }
    // Only the first column counts, matched exactly; among duplicates the topmost row wins.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].texts.empty() && rows[i].texts[0] == name) return static_cast<int>(i);
    return -1;
}

int VirtualKeyByName(const std::string& name)
{
    static const struct {
        const char* name;
        int key;
    } kKeys[] = {{"up", VK_UP},     {"down", VK_DOWN}, {"left", VK_LEFT},       {"right", VK_RIGHT},
                 {"home", VK_HOME}, {"end", VK_END},   {"pageup", VK_PRIOR},    {"pagedown", VK_NEXT}};
    for (const auto& row : kKeys)
        if (name == row.name) return row.key;
    // Other keys go by decimal code, "13" giving 13; 0 means no key.
    long key = 0;
    return Kvpf::ParseWholeNumber(name, 1, 255, key) ? static_cast<int>(key) : 0;
}

}  // namespace host
