#include "packagedata.h"

#include <cstring>

#include "spooler/infobuffers.h"
#include "support/convert.h"
#include "win/spooler.h"

namespace Kvpf {

void CPackagePreservation::LoadPackageOnce()
{
    if (!packageLoaded_ && buffer_) LoadPackageData(source_, GetRequiredSize(), buffer_);
}

HRESULT CPackagePreservation::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    LoadPackageOnce();
    return CPreservation::GetValue(buffer, keyword, text);
}

HRESULT CPackagePreservation::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    LoadPackageOnce();
    return CPreservation::SetValue(buffer, keyword, text);
}

void CPackagePreservation::InvalidateEntries()
{
    CPreservation::InvalidateEntries();
    packageLoaded_ = false;
}

void CPackagePreservation::MarkPackageLoaded()
{
    packageLoaded_ = true;
    SetAllEntriesState(kStateLoaded);
}

std::vector<std::u16string> MakeKeywordList(CDeviceDescription_PlugIn* description,
                                            const FeatureLayoutRecord* records, std::size_t count,
                                            const PasswordKey& key)
{
    std::vector<std::u16string> list;
    if (!description) return list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char* keyword = description->GetValueByIndex(records[i].nodeIndex);
        list.push_back(Utf8ToWide(EncodeScrambled(keyword ? keyword : "", key)));
    }
    return list;
}

void CollectPackageEntryValues(const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& entries,
                               const BYTE* bytes, const PasswordKey& key,
                               std::map<std::u16string, std::u16string>& values)
{
    values.clear();
    if (!bytes) return;
    for (const auto& [keyword, record] : entries) {
        const char* text = nullptr;
        if (!record->GetValueText(bytes, &text) || !text) continue;
        const std::string value = record->IsEncrypted() ? EncodeScrambled(text, key) : std::string(text);
        values[keyword] = Utf8ToWide(value);
    }
}

bool OpenPrinterWithFullAccess(HANDLE printer, win::ScopedPrinter& full)
{
    CPrinterInfoBuffer info(printer, 4);
    if (!info.LoadPrinterInfo()) return false;
    const auto* level4 = reinterpret_cast<const PRINTER_INFO_4W*>(info.Get());
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return level4->pPrinterName && OpenPrinterW(level4->pPrinterName, full.out(), &defaults);
}

bool ReadDescriptionId(const std::vector<BYTE>& value, std::uint32_t& id)
{
    if (value.size() < 4) return false;
    std::memcpy(&id, value.data(), 4);
    return true;
}

}  // namespace Kvpf
