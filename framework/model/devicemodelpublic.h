// The public-devmode model (model 2): eighteen fields of the public devmode
// presented as pseudo-features with keywords, option keywords and defaults,
// so that the rest of the system reads and writes them like every other
// feature. It keeps no settings of its own: every read and write goes to the
// devmode given with the call or, without one, to the bound devmode.
//
// Two tables, chosen at construction, differ only in the default of
// "Duplex": "DuplexLongEdge" under Unidrv, "None" under PostScript. The
// defaults are answered as the "DefaultOption" attribute and never applied
// by the model itself.
//
// Error style: COM codes. No devmode at all: E_INVALIDARG. A keyword without
// a field: E_FAIL for reads and writes, E_INVALIDARG for attribute questions.
// A list field whose value matches no option answers nothing with S_OK; a
// write of an option the field does not list stores nothing with S_OK. A
// number field takes only a whole number within its range (the field
// table's lowest and highest): any other text is E_INVALIDARG, nothing
// written.
#pragma once

#include <array>
#include <map>
#include <string>

#include "devicemodel.h"
#include "displaytexts.h"

namespace Kvpf {

class CDeviceModel_public final : public CDeviceModel {
public:
    // The pseudo-features, in table order (the order of EnumFeatures).
    static const std::array<const char*, 18>& Keywords();
    // The paper source's field ("InputBin", dmDefaultSource) answers to this
    // name too: the plug-in has a feature "InputBin" of its own, which
    // hides the field's listed name from the manager's keyword lookup. The
    // name is not listed, so favorites, tickets and listings keep "InputBin".
    static constexpr const char* kPaperSourceName = "DefaultSource";

    CDeviceModel_public(DEVMODEW* devmode, bool unidrv) : devmode_(devmode), unidrv_(unidrv) {}

    HRESULT EnumFeatures(const char* const** features, DWORD* count) override;
    HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count) override;
    HRESULT GetOption(const char* feature, const char** option) override;
    // The answer of a numeric or text field stays valid until the same
    // keyword is read again; option keywords for the model's life.
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override;
    // dmFields is never changed here; callers set its bits through "DMFields".
    // A form name longer than the field keeps its first 31 characters.
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                               DWORD* status) override;
    // Applies only the first pair; with the resolve flag, anything but one
    // pair is E_FAIL.
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* status) override;
    // "DisplayName" (wide), "DefaultOption" (narrow), "OpenGroupType" (an
    // empty narrow text); any other attribute E_FAIL.
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    // Only "DisplayName" of a listed option.
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override;
    void SetPublicDevmode(DEVMODEW* devmode) override { devmode_ = devmode; }

private:
    DEVMODEW* devmode_;
    std::map<std::string, std::string> valueTexts_;
    CDisplayTexts displayNames_;
    bool unidrv_;
};

// Writes the default of each public field a core driver's own new devmode
// carries (copies, orientation, form and the other listed or numeric
// fields) into DEVMODE, a buffer of SIZE bytes; fields whose default names
// no value the field can hold are left as they are.
void WritePublicDefaults(CDeviceModel& publicModel, DEVMODEW* devmode, DWORD size);

}  // namespace Kvpf
