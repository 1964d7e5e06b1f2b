// Feeds any bytes as a stored "SpecialPagesSummary" to the special-pages
// model: it must parse them (within the setting's size, without a hang),
// describe every element in the list's three texts and serialise the list;
// the serialised list must read back to the same bytes. A memory fault, a
// hang or a mismatch is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sppages/spdisplayinfo.h"
#include "support/cover_papers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::MapDeviceModelMgr model;
    static testsupport::SpecialPapersDataMgr dataMgr(&model);
    Kvpf::CSP_ListViewDisplayInfo list;
    auto stored = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    if (size != 0) std::memcpy(stored.get(), data, size);
    list.Parse(&dataMgr, std::move(stored), static_cast<DWORD>(size));
    for (const auto& element : list.Elements()) {
        (void)element->GetPageText(&dataMgr);
        (void)element->GetKindText(&dataMgr);
        (void)element->GetSettingsText(&dataMgr);
    }
    DWORD length = 0;
    const BYTE* bytes = list.Serialize(&length);
    // A list read from at most the setting's size always fits it again.
    if (bytes == nullptr || length != Kvpf::kSummarySize) std::abort();
    const std::vector<BYTE> first(bytes, bytes + length);

    Kvpf::CSP_ListViewDisplayInfo again;
    auto copy = std::make_unique<BYTE[]>(length);
    std::memcpy(copy.get(), first.data(), length);
    again.Parse(&dataMgr, std::move(copy), length);
    DWORD secondLength = 0;
    const BYTE* second = again.Serialize(&secondLength);
    if (second == nullptr || secondLength != length || std::memcmp(second, first.data(), length) != 0) std::abort();
    return 0;
}
