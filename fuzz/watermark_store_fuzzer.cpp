// Feeds arbitrary registry contents to the user watermark store: up to four
// entries, each a key name of any characters, an "Order" of any value and a
// "wmLogfont" of any length, then lists the store and reads every listed
// entry into a settings model. Input per entry: a name length byte and the
// name (one byte a code unit), four bytes of "Order", a font length byte and
// the font bytes. A listing outside its entries, a read past a buffer or a
// fault is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"
#include "watermark/wmuserdef.h"
#include "win/littleendian.h"

namespace {

struct Fixture {
    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    testsupport::MapDeviceModelMgr model;
    testsupport::MapDataMgr dataMgr{&model};
    Kvpf::CWaterMarkUserDef store{&dataMgr, u"WaterMark"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Kept to the end of the process: its root must not be put back after
    // the platform's own statics are gone.
    static Fixture& fixture = *new Fixture;
    std::size_t at = 0;
    auto take = [&](std::size_t count) {
        const std::size_t available = count < size - at ? count : size - at;
        const std::uint8_t* part = data + at;
        at += available;
        return std::vector<std::uint8_t>(part, part + available);
    };
    for (int entry = 0; entry < 4 && at < size; ++entry) {
        const std::vector<std::uint8_t> name = take(take(1)[0] % 64);
        std::u16string key;
        // A backslash would make a deeper key than an entry; it stays a name.
        for (std::uint8_t unit : name) key.push_back(unit == '\\' || unit == 0 ? u'x' : static_cast<char16_t>(unit));
        if (key.empty()) key = u"0041";
        std::vector<std::uint8_t> order = take(4);
        order.resize(4, 0);
        const std::uint32_t orderValue = win::LoadLe32(order);
        const std::vector<std::uint8_t> length = take(1);
        const std::vector<std::uint8_t> font = take(length.empty() ? 0 : length[0]);
        Kvpf::CCurrentUserRegAccess value(fixture.store.KeyPath() + u"\\" + key);
        value.WriteDword(u"Order", orderValue);
        value.WriteBinary(u"wmLogfont", font.data(), static_cast<DWORD>(font.size()));
        for (const char16_t* text : {u"wmType", u"wmText", u"wmBitmap", u"wmTimeFormat", u"wmPosition",
                                     u"wmRepeatOnWholePage", u"wmBorder"})
            value.WriteString(text, key);
        for (const char16_t* number : {u"wmColor", u"wmAngle", u"wmDensity", u"wmScale", u"wmHorizontal",
                                       u"wmVertical"})
            value.WriteDword(number, orderValue);
    }
    std::vector<std::u16string> names;
    if (fixture.store.EnumKeys(names) == S_OK) {
        if (names.size() > fixture.store.GetCount()) __builtin_trap();
        for (const std::u16string& name : names) {
            fixture.store.ReadEntry(&fixture.dataMgr, name);
            fixture.store.IsModified(&fixture.dataMgr);
        }
    }
    fixture.store.DeleteAll();
    return 0;
}
