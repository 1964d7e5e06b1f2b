#include "host/sheet_layout.h"

#include <list>
#include <stdexcept>
#include <vector>

#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "layout/layouthandler.h"
#include "machine/ui.h"
#include "spooler/printercontext.h"

namespace host {

SheetLayout::SheetLayout(const std::string& printerName)
    : printerName_(printerName),
      printer_(OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS)),
      context_(Kvpf::CPrinterContext::Bind(printer_.get())),
      layout_(std::make_unique<Kvpf::CLayoutHandler>())
{
    if (!context_ || context_->Description() == nullptr)
        throw HostError(ShownText(printerName) + " has no device description");
    // The entries' resources and children are read without settings: no
    // switch is asked for them.
    layout_->Initialize(context_->Description(), nullptr);
}

SettingsSession& SheetLayout::Settings()
{
    if (!session_) {
        session_ = std::make_unique<SettingsSession>(printerName_, std::string());
        settingsLayout_ = std::make_unique<Kvpf::CLayoutHandler>();
        settingsLayout_->Initialize(session_->Manager().GetDeviceDescription(), &session_->Manager());
    }
    return *session_;
}

SheetLayout::~SheetLayout() = default;

void SheetLayout::AddItems(const std::string& container, std::map<int, std::string>& items)
{
    std::list<std::string> children;
    layout_->EnumLayout(container, children, true);
    for (const std::string& child : children) {
        std::u16string library;
        DWORD id = 0;
        if (layout_->GetResource(child, "Resource", library, id)) items.emplace(static_cast<int>(id), child);
        // Groups hold their buttons and the controls framed by them.
        AddItems(child, items);
    }
}

const std::map<int, std::string>& SheetLayout::ItemsOf(HWND window)
{
    auto known = windows_.find(window);
    if (known != windows_.end()) return known->second;
    std::map<int, std::string>& items = windows_[window];
    // The sheets' tabs first, then every dialog of the layout: those that
    // controls open on their own are outside the sheets' hierarchy.
    std::vector<std::string> containers;
    for (const Kvpf::LayoutHierarchyEntry& entry : layout_->GetHierarchy()) containers.push_back(entry.name);
    const std::vector<std::string> topLevel = layout_->GetTopLevelNames();
    containers.insert(containers.end(), topLevel.begin(), topLevel.end());
    for (const std::string& name : containers) {
        try {
            std::u16string library;
            DWORD id = 0;
            if (!layout_->GetResource(name, "Resource", library, id)) continue;
            if (machine::ui::Find(id) != window) continue;
            AddItems(name, items);
            break;
        } catch (const std::invalid_argument&) {
            // An entry the layout names but does not declare has no items;
            // the entries after it still may.
        }
    }
    return items;
}

std::string SheetLayout::EntryOf(HWND window, int id)
{
    const std::map<int, std::string>& items = ItemsOf(window);
    auto found = items.find(id);
    return found != items.end() ? found->second : std::string();
}

int SheetLayout::ItemOf(HWND window, const std::string& entry)
{
    for (const auto& [id, name] : ItemsOf(window))
        if (name == entry) return id;
    return 0;
}

std::u16string SheetLayout::OptionTextOf(HWND window, int id, const std::string& keyword)
{
    const std::string entry = EntryOf(window, id);
    if (entry.empty()) return std::u16string();
    SettingsSession& settings = Settings();
    std::string feature;
    std::u16string text;
    if (!settingsLayout_->GetFeature(entry, feature) || !settings.Data().GetOptionDisplayNameW(feature, keyword, text))
        return std::u16string();
    // A name may carry variants for given controls after its first line,
    // each a line naming the layout entry, then its text: the entry's own
    // variant is shown, else the first line.
    std::vector<std::u16string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(u'\n', start);
        lines.push_back(text.substr(start, end == std::u16string::npos ? end : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    text = lines.front();
    const std::u16string ownEntry(entry.begin(), entry.end());
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2)
        if (lines[i] == ownEntry) text = lines[i + 1];
    // Access-key markers are not shown in a list.
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown.push_back(text[i]);
    }
    return shown;
}

}  // namespace host
