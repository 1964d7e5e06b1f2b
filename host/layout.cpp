// layout: the printer's user-interface layout through the layout index the
// UI plug-in uses. Without NAME: the tabs of the printing-preferences
// ("DOCPROP") and printer-properties ("DEVPROP") sheets and every container
// below them. With NAME: the entry's kind, level, the feature it is bound to
// under the current settings (and any given with --set), every feature it
// may be bound to, its dialog item and its children.
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "layout/layouthandler.h"
#include "support/convert.h"

namespace host {
namespace {

void PrintSheets(Kvpf::CLayoutHandler& layout, std::ostream& out)
{
    for (const char* sheet : {"DOCPROP", "DEVPROP"}) {
        std::list<std::string> tabs;
        layout.EnumTabs(sheet, tabs);
        out << sheet << ":";
        for (const std::string& tab : tabs) out << ' ' << tab;
        out << '\n';
    }
    for (const Kvpf::LayoutHierarchyEntry& entry : layout.GetHierarchy())
        out << "  " << (entry.sheetKind == 1 ? "DOCPROP" : "DEVPROP") << "  " << entry.parentName << " > "
            << entry.name << '\n';
}

std::string EntryLine(Kvpf::CLayoutHandler& layout, const std::string& name)
{
    std::string line = name + "  type " + std::to_string(layout.GetLayoutTypeID(name)) + "  level " +
                       std::to_string(layout.GetLayoutLevel(name));
    std::string feature;
    line += "  feature " + (layout.GetFeature(name, feature) ? feature : std::string("(none)"));
    std::u16string library;
    DWORD id = 0;
    if (layout.GetResource(name, "Resource", library, id))
        line += "  item " + std::to_string(id) + " in " + Kvpf::WideToUtf8(library);
    return line;
}

void PrintEntry(Kvpf::CLayoutHandler& layout, const std::string& name, std::ostream& out)
{
    out << EntryLine(layout, name) << '\n';
    std::vector<std::string> features;
    layout.GetFeatures(name, features);
    out << "features:";
    for (const std::string& feature : features) out << ' ' << feature;
    out << '\n';
    std::list<std::string> children;
    layout.EnumLayout(name, children, true);
    for (const std::string& child : children) out << "  " << EntryLine(layout, child) << '\n';
}

}  // namespace

int RunLayout(const Arguments& args, std::ostream& out)
{
    SettingsSession session(args[0], args.devmodeFile);
    CommitSettings(session.Manager(), args.sets);
    Kvpf::CLayoutHandler layout;
    layout.Initialize(session.Manager().GetDeviceDescription(), &session.Manager());
    if (args.size() == 1) {
        PrintSheets(layout, out);
        return kExitOk;
    }
    try {
        PrintEntry(layout, args[1], out);
    } catch (const std::invalid_argument&) {
        throw HostError(ShownText(args[1]) + " is not an entry of the printer's layout");
    }
    return kExitOk;
}

}  // namespace host
