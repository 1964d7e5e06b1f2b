/*
 * Holds the state of a description that does not depend on its node table, and splits value texts
 * into parts. The node queries defined here answer like an empty tree, with success and nothing
 * appended, index 0 or a null text, until a derived class overrides them. Library names and
 * keyword maps are shared between threads, each store under its own lock: names are only
 * remembered after a caller sets them, while maps are built here on demand.
 */
#include "dxd/devicedescription.h"

#include <cstring>

namespace Kvpf {

CDeviceDescription_PlugIn::~CDeviceDescription_PlugIn() = default;

HRESULT CDeviceDescription_PlugIn::FindNode(const DxdNodeHandle*, const char*, std::vector<DxdNodeHandle>&)
{
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn::ListChildren(const DxdNodeHandle*, std::vector<DxdChild>&) { return S_OK; }

std::uint64_t CDeviceDescription_PlugIn::GetFirstChildIndex(const DxdNodeHandle*) const { return 0; }

const char* CDeviceDescription_PlugIn::GetValueByIndex(std::uint64_t) const { return nullptr; }

const char* CDeviceDescription_PlugIn::GetValueText(const DxdNodeHandle*) const { return nullptr; }

// Trims blanks around each part but keeps those inside it. For "BYTE(16)" the first delimiter is
// at 4, giving "BYTE", and the scan resumes at 5 and stops at 7, giving "16".
bool CDeviceDescription_PlugIn::SplitValueList(const char* text, std::vector<std::string>& parts) const
{
    if (text == nullptr) return false;
    const std::size_t length = std::strlen(text);
    auto isBlank = [&](std::size_t p) { return text[p] == ' ' || text[p] == '\n'; };
    auto isDelimiter = [&](std::size_t p) { return text[p] == '(' || text[p] == ',' || text[p] == ')'; };
    std::size_t i = 0;
    while (i < length) {
        std::size_t a = i;
        while (a < length && isBlank(a)) ++a;
        // Blanks after the last delimiter do not make a further part.
        if (a >= length) break;
        std::size_t c = a;
        while (c < length && !isDelimiter(c)) ++c;
        // The last non-blank before c (searched over the whole text when c is 0).
        std::size_t end = c == 0 ? length : c;
        std::ptrdiff_t d = static_cast<std::ptrdiff_t>(end) - 1;
        while (d >= 0 && isBlank(static_cast<std::size_t>(d))) --d;
        if (d >= static_cast<std::ptrdiff_t>(a)) {
            parts.emplace_back(text + a, static_cast<std::size_t>(d) - a + 1);
        } else {
            // An empty field: from a to c inclusive (c may be the end).
            const std::size_t last = c < length ? c : length - 1;
            // In "a,,b" the second field starts on the comma at 2, so the part stored for it is
            // "," and not an empty string.
            parts.emplace_back(text + a, last - a + 1);
        }
        i = c + 1;
    }
    return true;
}

void CDeviceDescription_PlugIn::SetSourceHash(std::int32_t hash) { sourceHash_ = hash; }

std::int32_t CDeviceDescription_PlugIn::GetSourceHash() const { return sourceHash_; }

void CDeviceDescription_PlugIn::SetDirectoryFromPath(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'\\');
    if (slash != std::u16string::npos) directory_ = path.substr(0, slash + 1);
}

std::u16string CDeviceDescription_PlugIn::GetDirectory() const { return directory_; }

bool CDeviceDescription_PlugIn::GetKnownResourceDllName(ResourceDllKind kind, std::u16string& name)
{
    CriticalSectionGuard guard(namesLock_);
    const std::u16string& known = resourceDllNames_[static_cast<int>(kind)];
    // An empty string marks a name that is not known yet, so storing an empty name is the same as
    // storing none.
    if (known.empty()) return false;
    name = known;
    return true;
}

void CDeviceDescription_PlugIn::SetKnownResourceDllName(ResourceDllKind kind, const std::u16string& name)
{
    CriticalSectionGuard guard(namesLock_);
    resourceDllNames_[static_cast<int>(kind)] = name;
}

const CKeywordMap& CDeviceDescription_PlugIn::KeywordMap(CoreKind kind)
{
    // Reducing the kind to its core first lets kinds with the same core share one map.
    const CoreKind core = KeywordMapCore(kind);
    CriticalSectionGuard guard(keywordMapsLock_);
    std::unique_ptr<const CKeywordMap>& map = keywordMaps_[core == CoreKind::Unidrv ? 1 : 0];
    // Building under the lock makes other callers wait, so each map is created once. A filled slot
    // is not replaced, so the reference returned stays valid after the lock is released.
    if (!map) map = std::make_unique<const CKeywordMap>(this, core);
    return *map;
}

}  // namespace Kvpf
