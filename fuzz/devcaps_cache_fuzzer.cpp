// Feeds arbitrary stored capability answers (the per-user short-term entry
// and long-time copy, and the printer copy: "Data", "Result", "UpdateTime",
// "FormDBTime" of any type and length) to the capability dispatcher's
// cache-only attempt, as an application asks: the count, then the buffer
// sized from that count. Whatever is stored, no answer may write past the
// buffer the count promised.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "devcaps/devcapshandler.h"
#include "machine/machine.h"
#include "spooler/printerdata.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"
#include "win/registry.h"
#include "win/spooler.h"

namespace {

constexpr WORD kIndexes[] = {2, 3, 16, 4, 5, 6, 12, 7, 13, 30};
constexpr DWORD kElementBytes[] = {2, 8, 128, 0, 0, 2, 48, 0, 8, 0};
constexpr const char16_t* kKeys[] = {u"DC_PAPERS",  u"DC_PAPERSIZE", u"DC_PAPERNAMES", u"DC_MINEXTENT",
                                     u"DC_MAXEXTENT", u"DC_BINS",    u"DC_BINNAMES",   u"DC_DUPLEX",
                                     u"DC_ENUMRESOLUTIONS", u"DC_STAPLE"};
constexpr const char16_t* kValueNames[] = {u"Data", u"Result", u"UpdateTime", u"FormDBTime"};
constexpr DWORD kTypes[] = {REG_BINARY, REG_DWORD, REG_SZ, REG_QWORD};

struct CapsFuzzFixture {
    CapsFuzzFixture()
    {
        machine::SetClock("2030-01-01 10:00:00");
        testsupport::InstallDriver(u"Fuzz Caps", {{u"caps.dxd", "*ModelName: \"Fuzz Caps\"\n"}});
        printer = testsupport::AddPrinter(u"Caps", u"Fuzz Caps");
        Kvpf::CCurrentUserRegAccess::GetPrinterKeyPath(printer.get(), userRoot);
        Kvpf::CCurrentUserRegAccess(userRoot).WriteDword(u"Marker", 1);
        model.printer = printer.get();
    }

    testsupport::MachineRoot root{"kvpf-fuzz-caps"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    std::u16string userRoot;
    testsupport::MapDeviceModelMgr model;
};

// Writes one stored value: which entry, which value, its type and bytes.
void Store(CapsFuzzFixture& f, const std::u16string& key, std::uint8_t where, std::uint8_t which, std::uint8_t type,
           const std::uint8_t* bytes, std::size_t length)
{
    const std::u16string name = kValueNames[which % 4];
    const DWORD regType = kTypes[type % 4];
    const bool formsTime = which % 4 == 3;
    switch (where % 3) {
    case 0:  // the short-term entry
    case 1: {  // the per-user long-time copy
        std::u16string path = f.userRoot + u"\\DriverSettings\\Capabilities";
        if (!formsTime) path += u"\\" + key + (where % 3 == 1 ? u"_LONGTIME" : u"");
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                            nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(opened, name.c_str(), 0, regType, bytes, static_cast<DWORD>(length));
        RegCloseKey(opened);
        break;
    }
    default: {  // the printer copy
        std::u16string subkey = u"PrinterDriverData\\DriverSettings\\Capabilities";
        if (!formsTime) subkey += u"\\" + key + u"_LONGTIME";
        SetPrinterDataExW(f.printer.get(), subkey.c_str(), name.c_str(), regType, bytes, static_cast<DWORD>(length));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CapsFuzzFixture fixture;
    if (size < 2) return 0;
    const std::size_t pick = data[0] % std::size(kIndexes);
    const WORD index = kIndexes[pick];
    const std::u16string key = kKeys[pick];
    // Records: where, which value, type, length, then that many bytes.
    std::size_t at = 1;
    while (at + 4 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at + 3], size - at - 4);
        Store(fixture, key, data[at], data[at + 1], data[at + 2], data + at + 4, length);
        at += 4 + length;
    }

    Kvpf::CDevCaps_Handler handler(&fixture.model, data[0] >= 128, fixture.printer.get(), true);
    DWORD count = 0;
    if (handler.DeviceCapabilities(false, index, nullptr, 0, &count) && kElementBytes[pick] != 0 &&
        count < (1u << 16)) {
        std::vector<std::uint8_t> buffer(std::size_t{count} * kElementBytes[pick]);
        DWORD result = 0;
        handler.DeviceCapabilities(false, index, buffer.data(), 0, &result);
    }
    // The next input starts from nothing stored.
    RegDeleteTreeW(HKEY_CURRENT_USER, (fixture.userRoot + u"\\DriverSettings").c_str());
    for (const char16_t* stored : kKeys)
        for (const char16_t* name : kValueNames)
            Kvpf::DeletePrinterDataValue(fixture.printer.get(),
                                         std::u16string(u"DriverSettings\\Capabilities\\") + stored + u"_LONGTIME",
                                         name);
    Kvpf::DeletePrinterDataValue(fixture.printer.get(), u"DriverSettings\\Capabilities", u"FormDBTime");
    return 0;
}
