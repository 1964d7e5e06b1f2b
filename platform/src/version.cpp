// Version, processor and preferred-language information of the simulated
// machine, and their exports in the built-in "kernel32.dll".
#include "win/version.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "win/modules.h"
#include "win/nls.h"

namespace {

struct MachineVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

// "major.minor.build"; a missing or malformed part reads as 0.
MachineVersion ReadMachineVersion()
{
    // Splits the setting at dots: "10.0.19045" gives 10, 0 and 19045, "10" gives 10, 0 and 0, and
    // anything after a third dot is ignored.
    MachineVersion v;
    const std::string text = machine::Setting("os_version");
    unsigned long parts[3] = {0, 0, 0};
    std::size_t start = 0;
    // With a trailing dot, start equals the length and substr yields an empty part, which stays 0.
    // Past the length substr would throw, so the loop has to stop there.
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const std::string part = text.substr(start, dot - start);
        // Lenient: a part of digits only, saturating as strtoul does; any
        // other part reads as 0, as a malformed version does.
        if (!part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            parts[i] = std::strtoul(part.c_str(), nullptr, 10);
        start = dot + 1;
    }
    v.major = static_cast<DWORD>(parts[0]);
    v.minor = static_cast<DWORD>(parts[1]);
    v.build = static_cast<DWORD>(parts[2]);
    return v;
}

// Reads the three-bit condition of one type; 0 means none was set. VerSetConditionMask writes the
// same layout, so the two must change together.
BYTE ConditionOf(DWORDLONG mask, int bitIndex)
{
    return static_cast<BYTE>((mask >> (3 * bitIndex)) & 0x07);
}

// Index of a type bit in the condition mask (three bits each).
int BitIndex(DWORD typeBit)
{
    // Counts the shifts down to 1: VER_PRODUCT_TYPE, 0x80, gives 7, so its condition sits in bits
    // 21 to 23. Expects a single set bit, as only the highest one counts.
    int index = 0;
    while (typeBit > 1) {
        typeBit >>= 1;
        ++index;
    }
    return index;
}

// The machine's value is on the left, so VER_GREATER asks for a machine newer than wanted. VER_AND
// and VER_OR are meant for the suite test and come out false here.
bool Holds(DWORD actual, DWORD wanted, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    default: return false;
    }
}

// Splits the setting at semicolons and commas, keeping order and duplicates: "de-DE; en-US" gives
// de-DE, then en-US. The result is never empty.
std::vector<std::u16string> PreferredLanguageNames()
{
    std::vector<std::u16string> names;
    const std::string text = machine::Setting("language");
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";,", start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        // For a blank entry this search returns npos and the erase clears the string; in the next
        // line npos + 1 wraps to 0, which is a valid position in the empty string.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty()) names.push_back(machine::FromUtf8(name));
        start = end + 1;
    }
    if (names.empty()) names.push_back(u"en-US");
    return names;
}

}  // namespace

extern "C" PLATFORM_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller states by this size which structure it passed. Only an exact match permits the
    // cast below, because the extended fields lie past the end of the plain structure.
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return platform::LastErrorCall("GetVersionExW", FALSE, [&]() -> BOOL {
        const MachineVersion v = ReadMachineVersion();
        info->dwMajorVersion = v.major;
        info->dwMinorVersion = v.minor;
        info->dwBuildNumber = v.build;
        info->dwPlatformId = VER_PLATFORM_WIN32_NT;
        std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), WCHAR{0});
        if (size == sizeof(OSVERSIONINFOEXW)) {
            auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
            ex->wServicePackMajor = 0;
            ex->wServicePackMinor = 0;
            ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
            ex->wProductType = VER_NT_WORKSTATION;
            ex->wReserved = 0;
        }
        return TRUE;
    });
}

// Stores one condition per call: the first match in kPriority wins, so several types need several
// calls, each given the previous mask. Bits are only ORed in, so VER_EQUAL (1) followed by
// VER_GREATER (2) for the same type leaves 3, VER_GREATER_EQUAL.
extern "C" PLATFORM_API ULONGLONG WINAPI VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition)
{
    static constexpr DWORD kPriority[] = {VER_PRODUCT_TYPE,     VER_SUITENAME,  VER_SERVICEPACKMAJOR,
                                          VER_SERVICEPACKMINOR, VER_PLATFORMID, VER_BUILDNUMBER,
                                          VER_MAJORVERSION,     VER_MINORVERSION};
    for (DWORD bit : kPriority) {
        if (typeMask & bit) return mask | (static_cast<ULONGLONG>(condition & 0x07) << (3 * BitIndex(bit)));
    }
    return mask;
}

// Tests the version parts as one value first, then build, platform, product type and suite, each
// only while the result still holds. An unmet requirement gives ERROR_OLD_WIN_VERSION, which sets
// it apart from a malformed request.
extern "C" PLATFORM_API BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW wanted, DWORD typeMask,
                                                       DWORDLONG conditionMask)
{
    constexpr DWORD kKnownBits = 0xFF;
    if (!wanted || typeMask == 0 || (typeMask & ~kKnownBits) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each requested type needs a condition; without this check a forgotten one could reach Holds
    // as 0 and pass for an old version.
    for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
        if ((typeMask & bit) && ConditionOf(conditionMask, BitIndex(bit)) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return platform::LastErrorCall("VerifyVersionInfoW", FALSE, [&]() -> BOOL {
        OSVERSIONINFOEXW actual{};
        // GetVersionExW fills the service-pack, suite and product fields only for this size.
        actual.dwOSVersionInfoSize = sizeof actual;
        GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&actual));

        bool holds = true;
        // Major, minor, service-pack major and minor form one ordered value.
        struct Part {
            DWORD bit;
            DWORD actual;
            DWORD wanted;
        };
        const Part ordered[] = {
            {VER_MAJORVERSION, actual.dwMajorVersion, wanted->dwMajorVersion},
            {VER_MINORVERSION, actual.dwMinorVersion, wanted->dwMinorVersion},
            {VER_SERVICEPACKMAJOR, actual.wServicePackMajor, wanted->wServicePackMajor},
            {VER_SERVICEPACKMINOR, actual.wServicePackMinor, wanted->wServicePackMinor},
        };
        BYTE condition = 0;
        // The first tested part supplies the condition for all four, and the first difference
        // decides. Machine 10.0 against wanted 6.1 with VER_GREATER_EQUAL holds on 10 >= 6; the
        // minor numbers are not compared.
        for (const Part& part : ordered) {
            if ((typeMask & part.bit) == 0) continue;
            if (condition == 0) condition = ConditionOf(conditionMask, BitIndex(part.bit));
            if (part.actual != part.wanted) {
                holds = Holds(part.actual, part.wanted, condition);
                condition = 0xFF;  // decided
                break;
            }
        }
        // Equality meets VER_EQUAL and the two "or equal" conditions but not the strict ones. A
        // condition still 0 means no version part was requested; 0xFF cannot clash with a real
        // one, as those fit in three bits.
        if (condition != 0 && condition != 0xFF) holds = Holds(0, 0, condition);  // every tested part equal

        if (holds && (typeMask & VER_BUILDNUMBER))
            holds = Holds(actual.dwBuildNumber, wanted->dwBuildNumber, ConditionOf(conditionMask, BitIndex(VER_BUILDNUMBER)));
        if (holds && (typeMask & VER_PLATFORMID))
            holds = Holds(actual.dwPlatformId, wanted->dwPlatformId, ConditionOf(conditionMask, BitIndex(VER_PLATFORMID)));
        if (holds && (typeMask & VER_PRODUCT_TYPE))
            holds = Holds(actual.wProductType, wanted->wProductType, ConditionOf(conditionMask, BitIndex(VER_PRODUCT_TYPE)));
        if (holds && (typeMask & VER_SUITENAME)) {
            const BYTE suiteCondition = ConditionOf(conditionMask, BitIndex(VER_SUITENAME));
            const DWORD have = actual.wSuiteMask & wanted->wSuiteMask;
            if (suiteCondition == VER_AND)
                holds = have == wanted->wSuiteMask;
            else if (suiteCondition == VER_OR)
                holds = have != 0 || wanted->wSuiteMask == 0;
            else {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        if (!holds) {
            SetLastError(ERROR_OLD_WIN_VERSION);
            return FALSE;
        }
        return TRUE;
    });
}

// Builds a list in which each entry ends with a null and one more null closes the list; entries
// are names unless MUI_LANGUAGE_ID is given. A null buffer with length 0 asks for the size:
// "de-DE" and "en-US" need 6 + 6 + 1 = 13 characters.
extern "C" PLATFORM_API BOOL WINAPI GetUserPreferredUILanguages(DWORD dwFlags, PULONG pulNumLanguages,
                                                                PZZWSTR buffer, PULONG pcchBuffer)
{
    const bool asId = (dwFlags & MUI_LANGUAGE_ID) != 0;
    if (!pulNumLanguages || !pcchBuffer || (asId && (dwFlags & MUI_LANGUAGE_NAME)) ||
        (dwFlags & ~static_cast<DWORD>(MUI_LANGUAGE_ID | MUI_LANGUAGE_NAME)) != 0 ||
        (!buffer && *pcchBuffer != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return platform::LastErrorCall("GetUserPreferredUILanguages", FALSE, [&]() -> BOOL {
        std::u16string list;
        ULONG count = 0;
        for (const std::u16string& name : PreferredLanguageNames()) {
            if (asId) {
                WCHAR id[16] = {};
                // A name for which the lookup fails is left out of both list and count, so the
                // list may be just the closing null with a count of 0.
                if (GetLocaleInfoEx(name.c_str(), LOCALE_ILANGUAGE, id, 16) <= 0) continue;
                list += id;
            } else {
                list += name;
            }
            list.push_back(0);
            ++count;
        }
        list.push_back(0);
        const auto needed = static_cast<ULONG>(list.size());
        if (!buffer) {
            *pcchBuffer = needed;
            *pulNumLanguages = count;
            return TRUE;
        }
        // Reports the length needed so that the caller can retry; the language count stays
        // untouched on this path.
        if (*pcchBuffer < needed) {
            *pcchBuffer = needed;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::copy(list.begin(), list.end(), buffer);
        *pcchBuffer = needed;
        *pulNumLanguages = count;
        return TRUE;
    });
}

extern "C" PLATFORM_API void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    if (!info) return;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
    // hardware_concurrency may return 0 when the count is unknown. The upper limit is 64 because
    // the mask has one bit per processor.
    const unsigned processors = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
    // Shifting a 64-bit value by 64 is undefined, so a full mask is set directly; 8 processors
    // give 0xFF.
    info->dwActiveProcessorMask = processors >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << processors) - 1);
    info->dwNumberOfProcessors = processors;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
    info->wProcessorRevision = 0;
}

extern "C" PLATFORM_API void WINAPI GetSystemInfo(LPSYSTEM_INFO info)
{
    GetNativeSystemInfo(info);  // native 64-bit processes see the same
}

// Ignores the handle and answers FALSE for every process, in line with the native 64-bit view that
// GetSystemInfo gives.
extern "C" PLATFORM_API BOOL WINAPI IsWow64Process(HANDLE, LPBOOL wow64)
{
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = FALSE;
    return TRUE;
}

namespace {

const machine::SystemModuleRegistration kKernel32Version{
    u"kernel32.dll",
    {
        {"GetVersionExW", machine::ExportOf(&GetVersionExW)},
        {"VerifyVersionInfoW", machine::ExportOf(&VerifyVersionInfoW)},
        {"VerSetConditionMask", machine::ExportOf(&VerSetConditionMask)},
        {"GetUserPreferredUILanguages", machine::ExportOf(&GetUserPreferredUILanguages)},
        {"GetSystemInfo", machine::ExportOf(&GetSystemInfo)},
        {"GetNativeSystemInfo", machine::ExportOf(&GetNativeSystemInfo)},
        {"IsWow64Process", machine::ExportOf(&IsWow64Process)},
    }};

}  // namespace
