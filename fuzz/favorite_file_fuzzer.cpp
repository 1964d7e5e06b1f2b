// Feeds arbitrary ".kvj" files (any bytes: ANSI, UTF-8 or UTF-16 text,
// broken sections, long names, lines without "=") to the favorite file's
// check and reader, and the same bytes as a section buffer to the line
// splitter. Whatever the file holds, the reader may only take values that a
// recorded feature accepts, and never reads past its buffers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "favorites/favoritefile.h"
#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"
#include "win/files.h"

namespace {

struct FavoriteFileFuzzFixture {
    FavoriteFileFuzzFixture() : data(&model)
    {
        testsupport::InstallDriver(u"Fuzz Favorites", {{u"fav.dxd", "*ModelName: \"Fuzz Favorites\"\n"}});
        printer = testsupport::AddPrinter(u"Favorites", u"Fuzz Favorites");
        model.printer = printer.get();
        // A pick-one, a text and a number feature that favorites record.
        for (const char* feature : {"Duplex", "Staple", "Title", "Copies"}) {
            model.options[feature] = "";
            model.featureAttributes[{feature, "*OEMDataType:"}] = {"OEMDM_MUST"};
        }
        model.optionLists[{"Duplex", 0}] = {"None", "DuplexLongEdge"};
        model.optionLists[{"Staple", 0}] = {"Off", "On"};
        model.featureAttributes[{"Title", "*MaxLength:"}] = {"16"};
        model.featureAttributes[{"Copies", "*MinValue:"}] = {"1"};
        model.featureAttributes[{"Copies", "*MaxValue:"}] = {"999"};
        model.featureAttributes[{"FavoriteNameEdit", "*MaxLength:"}] = {"63"};
        model.optionLists[{"FavoriteDefaultList", 0}] = {"Standard"};
    }

    testsupport::MachineRoot root{"kvpf-fuzz-favorites"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    testsupport::MapDeviceModelMgr model;
    testsupport::MapDataMgr data;
    std::u16string path = u"C:\\fuzz.kvj";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static FavoriteFileFuzzFixture fixture;
    testsupport::WriteHostFile(testsupport::HostPath(fixture.path),
                               std::string_view(reinterpret_cast<const char*>(bytes), size));

    Kvpf::CFavoriteINIFileInfo info(fixture.path, &fixture.data);
    Kvpf::CheckFavoriteFile(info);
    Kvpf::CFavoriteEntry entry;
    if (Kvpf::ReadFavoriteFile(info, entry)) {
        if (entry.currentName.empty() || entry.currentName.size() > 63) __builtin_trap();
        for (const auto& [feature, value] : entry.values) {
            if (feature == "Duplex" && value != u"None" && value != u"DuplexLongEdge") __builtin_trap();
            if (feature == "Title" && value.size() > 16) __builtin_trap();
            if (feature != "Duplex" && feature != "Staple" && feature != "Title" && feature != "Copies")
                __builtin_trap();
        }
    }

    // The same bytes as a section buffer, without a final zero.
    std::vector<char16_t> buffer(size / 2);
    if (!buffer.empty()) std::memcpy(buffer.data(), bytes, buffer.size() * 2);
    std::vector<std::pair<std::string, std::u16string>> lines;
    Kvpf::ParseProfileSection(buffer.data(), buffer.size(), lines);
    return 0;
}
