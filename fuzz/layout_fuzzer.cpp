// Feeds arbitrary bytes to the layout index as the layout part of a
// description: the index is built, the sheets' tabs and hierarchy listed and
// every name reached asked for its children, features and level. Names the
// index does not hold raise invalid_argument, which is the expected answer;
// anything else escaping, a hang or a memory fault is a finding.
#include <cstdint>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "layout/layouthandler.h"
#include "support/description_compile.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"

namespace {

void AskAbout(Kvpf::CLayoutHandler& handler, const std::string& name, std::list<std::string>& children)
{
    try {
        handler.EnumLayout(name, children, true);
        std::string feature;
        handler.GetFeature(name, feature);
        std::vector<std::string> features;
        handler.GetFeatures(name, features);
        handler.GetLayoutLevel(name);
        handler.GetLayoutAttrID("*HelpTopic:", name);
        std::u16string library;
        DWORD id = 0;
        handler.GetResource(name, "Resource", library, id);
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
    try {
        description = testsupport::CompileDescription(
            u"C:\\fuzz\\layout.dxd", std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // the parser's own fuzzer covers what it refuses
    }
    testsupport::MapDeviceModelMgr model;
    model.options = {{"Duplex", "DuplexLong"}, {"JobType", "SecurePrint"}};
    Kvpf::CLayoutHandler handler;
    handler.Initialize(description.get(), &model);

    std::list<std::string> names;
    for (const char* sheet : {"DOCPROP", "DEVPROP"}) {
        handler.EnumTabs(sheet, names);
        handler.EnumTopLevels(sheet, names);
    }
    handler.EnumLayoutUnique("Root", names, false);
    std::set<std::string> asked;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (asked.insert(name).second) AskAbout(handler, name, names);
    }
    return 0;
}
