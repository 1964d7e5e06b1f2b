// The identity and configuration item adapters.
#include "ddm/ddmidentity.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "idevicemodelmgr.h"
#include "spooler/infobuffers.h"
#include "support/convert.h"
#include "win/devmode.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr WORD kDeviceNameItem = 1;
constexpr WORD kSpecVersionItem = 2;
constexpr WORD kDriverVersionFieldItem = 3;
constexpr WORD kFieldsItem = 6;
// All three IDs answer the same number, which CDdmAdpt_DMStructVersion takes from item 258.
constexpr WORD kStructVersionItems[] = {257, 8204, 1793};
constexpr WORD kDriverVersionItem = 258;
constexpr WORD kModelNameItem = 259;
constexpr WORD kModelIdItem = 5137;
constexpr WORD kAddressItem = 8209;
constexpr WORD kColonAddressItem = 8213;
constexpr WORD kBidiItem = 5199;
// Counted in UTF-16 units without a terminator; 32 of them fill 64 bytes.
constexpr std::size_t kNameCharacters = 32;

constexpr const char* kNetworkAddress = "NetworkAddress";

// The bidi switch's feature: it depends on the driver family.
const char* BidiFeature(const std::string& featureSet)
{
    // Both strings are lookup keys and have to match the feature names letter for letter, spelling
    // included. Any feature set but "MN", an empty one too, takes the second.
    return featureSet == "MN" ? "BiDirectionalCommunication" : "GetTrayInfomation";
}

}  // namespace

std::int32_t DdmPackedVersion(const std::string& text)
{
    std::int32_t parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (std::int32_t& part : parts) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) break;
        // Each part is read as atoi reads it, as the driver's own version is.
        part = LeadingDecimal(std::string_view(text).substr(start, dot - start));
        start = dot + 1;
    }
    // The masks keep a large part out of its neighbour's bits: 64 as the second part becomes 0
    // instead of setting the lowest bit of the first.
    return ((parts[0] & 15) << 12 | (parts[1] & 63) << 6 | (parts[2] & 63)) & 0xFFFF;
}

// --- The read-only version numbers.

void CDdmAdpt_DriverVersion::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kDriverVersionItem); }

HRESULT CDdmAdpt_DriverVersion::GetInteger(DEVMODEW*, DWORD, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = DdmPackedVersion(kDdmDriverVersionText);
    return S_OK;
}

HRESULT CDdmAdpt_DriverVersion::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

void CDdmAdpt_DMStructVersion::GetItemIDs(std::vector<WORD>& ids)
{
    ids.insert(ids.end(), std::begin(kStructVersionItems), std::end(kStructVersionItems));
}

HRESULT CDdmAdpt_DMStructVersion::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::int32_t version = 0;
    // The number comes from item 258 through GetItem, not from a field of the devmode, so these
    // items follow whatever that item answers. Masking it leaves 0 to 65535.
    if (value == nullptr || FAILED(GetItem(devmode, size, kDriverVersionItem, version))) return E_FAIL;
    *value = version & 0xFFFF;
    return S_OK;
}

HRESULT CDdmAdpt_DMStructVersion::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

void CDdmAdpt_DMDriverVersion::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kDriverVersionFieldItem); }

HRESULT CDdmAdpt_DMDriverVersion::GetInteger(DEVMODEW* devmode, DWORD, WORD, std::int32_t* value)
{
    // The devmode read is the one TargetDevmode picks for the argument; it can be null, hence the
    // check before the field is touched.
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr || value == nullptr) return E_FAIL;
    *value = target->dmDriverVersion;
    return S_OK;
}

HRESULT CDdmAdpt_DMDriverVersion::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

void CDdmAdpt_SpecVersion::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kSpecVersionItem); }

HRESULT CDdmAdpt_SpecVersion::GetInteger(DEVMODEW* devmode, DWORD, WORD, std::int32_t* value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr || value == nullptr) return E_FAIL;
    *value = target->dmSpecVersion;
    return S_OK;
}

HRESULT CDdmAdpt_SpecVersion::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

// --- CDdmAdpt_DMFields.

void CDdmAdpt_DMFields::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kFieldsItem); }

// The mask is unsigned but travels as a signed integer, so a mask with bit 31 set comes out
// negative. SetInteger casts it back, and the bits survive the round trip.
HRESULT CDdmAdpt_DMFields::GetInteger(DEVMODEW* devmode, DWORD, WORD, std::int32_t* value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr || value == nullptr) return E_FAIL;
    *value = static_cast<std::int32_t>(target->dmFields);
    return S_OK;
}

HRESULT CDdmAdpt_DMFields::SetInteger(DEVMODEW* devmode, DWORD, WORD, std::int32_t value)
{
    DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return Refuse("the session holds no devmode");
    // Replaces the whole mask rather than adding bits. A caller that wants to keep the present
    // bits must read the item first and merge; the fields the mask speaks of are not changed here.
    target->dmFields = static_cast<DWORD>(value);
    return S_OK;
}

// --- CDdmAdpt_ModelID.

void CDdmAdpt_ModelID::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kModelIdItem); }

HRESULT CDdmAdpt_ModelID::GetInteger(DEVMODEW*, DWORD, WORD id, std::int32_t* value)
{
    std::string text;
    // The ID is compared as well as the pointer, and the attribute is read last, so a refused call
    // never asks the manager.
    if (value == nullptr || id != kModelIdItem || FAILED(manager_->GetGlobalAttributeString("*ModelID:", text)))
        return E_FAIL;
    // Lenient: the "*ModelID:" is "0x" hexadecimal.
    *value = StringToInt(text);
    return S_OK;
}

HRESULT CDdmAdpt_ModelID::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

// --- CDdmAdpt_DeviceName.

void CDdmAdpt_DeviceName::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kDeviceNameItem); }

HRESULT CDdmAdpt_DeviceName::GetStringValue(DEVMODEW* devmode, DWORD, WORD, std::u16string& value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return E_FAIL;
    // A device name can fill its fixed array with no terminator, so the array's length goes along
    // as the limit.
    value = FieldText(target->dmDeviceName, CCHDEVICENAME);
    return S_OK;
}

HRESULT CDdmAdpt_DeviceName::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&) { return S_OK; }

// --- CDdmAdpt_ModelName.

void CDdmAdpt_ModelName::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kModelNameItem); }

HRESULT CDdmAdpt_ModelName::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string& value)
{
    // The name comes from the spooler's record of the printer, not from the devmode, so this item
    // reads the same whatever devmode is passed.
    CPrinterInfoBuffer info(manager_->GetPrinterHandle(), 2);
    if (!info.LoadPrinterInfo() || info.Get() == nullptr) return E_FAIL;
    // The cast holds only because level 2 is requested above; the level and the structure have to
    // change together.
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.Get());
    if (printer->pDriverName == nullptr) return E_FAIL;
    // The string lies in the buffer that info owns, so it is copied before info goes out of scope.
    const std::u16string name(printer->pDriverName);
    // A name that is too long fails instead of being cut: 32 characters pass, 33 do not, and the
    // caller's string stays as it was.
    if (name.size() > kNameCharacters) return E_FAIL;
    value = name;
    return S_OK;
}

HRESULT CDdmAdpt_ModelName::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&) { return S_OK; }

// --- CDdmAdpt_NetworkAddress.

void CDdmAdpt_NetworkAddress::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kAddressItem);
    ids.push_back(kColonAddressItem);
}

HRESULT CDdmAdpt_NetworkAddress::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string address;
    const HRESULT hr = ReadFeature(devmode, size, kNetworkAddress, address);
    if (FAILED(hr)) return hr;
    const bool colon = address.find(':') != std::string::npos;
    // Only the item whose form fits the address gives it out; the other succeeds with an empty
    // text. An address with a colon shows under 8213 and reads empty under 8209. An unset address
    // has no colon and is empty under both.
    value = (id == kColonAddressItem) == colon ? Utf8ToWide(address) : std::u16string();
    return S_OK;
}

HRESULT CDdmAdpt_NetworkAddress::SetStringValue(DEVMODEW* devmode, DWORD size, WORD, const std::u16string& value)
{
    // One of the two items reads empty at any time, so a caller that writes back both values it
    // has read would otherwise wipe the address. It follows that an empty text cannot clear the
    // address.
    if (value.empty()) return S_OK;
    // The item ID plays no part in a set: either item stores an address of either form.
    return WriteFeature(devmode, size, kNetworkAddress, WideToUtf8(value));
}

// --- CDdmAdpt_ConfigEnableBidi.

void CDdmAdpt_ConfigEnableBidi::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kBidiItem); }

HRESULT CDdmAdpt_ConfigEnableBidi::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string featureSet;
    std::string option;
    // The order matters: the feature set must be read before BidiFeature can name the switch, and
    // || keeps to that order. Any option other than "On" reads as 0.
    if (value == nullptr || FAILED(ReadFeature(devmode, size, "pfsst_FeatureSet", featureSet)) ||
        FAILED(ReadFeature(devmode, size, BidiFeature(featureSet), option)))
        return E_FAIL;
    *value = option == "On" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_ConfigEnableBidi::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    std::string featureSet;
    ReadFeature(devmode, size, "pfsst_FeatureSet", featureSet);
    // Checked before the write, because the line below would take every number but 1 for "Off".
    if (value != 0 && value != 1) return RefuseChoice(value, BidiFeature(featureSet), {{0, "Off"}, {1, "On"}});
    return WriteFeature(devmode, size, BidiFeature(featureSet), value == 1 ? "On" : "Off");
}

bool CDdmAdpt_ConfigEnableBidi::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    // Appends to the caller's list and does not clear it first.
    values.insert(values.end(), {0, 1});
    return true;
}

}  // namespace Kvpf
