// The layout entries behind the windows of an open sheet: which tab or
// dialog of the printer's layout a page or dialog window shows (the one
// whose template it was made from) and which entry of it each dialog item
// is bound to. The sheet listing names them; script steps may name a
// control by its entry instead of its item id.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {
class CLayoutHandler;
class CPrinterContext;
}  // namespace Kvpf

namespace host {

class SettingsSession;

class SheetLayout {
public:
    // Raises HostError when the printer cannot be opened or its
    // description cannot be read.
    explicit SheetLayout(const std::string& printerName);
    ~SheetLayout();
    SheetLayout(const SheetLayout&) = delete;
    SheetLayout& operator=(const SheetLayout&) = delete;

    // The entry bound to item `id` of the page or dialog window; empty when
    // the window shows no entry of the layout or the item has none.
    std::string EntryOf(HWND window, int id);
    // The item id of the entry on the window; 0 when it has none there.
    int ItemOf(HWND window, const std::string& entry);
    // The display text of the option keyword of the feature behind item
    // `id` of the window, as its list shows it; empty when the item has no
    // feature or the feature no such option.
    std::u16string OptionTextOf(HWND window, int id, const std::string& keyword);

private:
    // Item id -> entry name of the layout container the window shows.
    const std::map<int, std::string>& ItemsOf(HWND window);
    void AddItems(const std::string& container, std::map<int, std::string>& items);
    // The printer's settings, made when an option's text is first asked
    // for: a feature behind an entry may follow a setting, and option
    // names come through the data manager.
    SettingsSession& Settings();

    std::string printerName_;
    win::ScopedPrinter printer_;
    std::unique_ptr<Kvpf::CPrinterContext> context_;
    // Over the description alone: which entry a window or item shows needs
    // no settings.
    std::unique_ptr<Kvpf::CLayoutHandler> layout_;
    std::unique_ptr<SettingsSession> session_;
    // Over the description and the settings, for the feature of an entry.
    std::unique_ptr<Kvpf::CLayoutHandler> settingsLayout_;
    std::map<HWND, std::map<int, std::string>> windows_;
};

}  // namespace host
