// Features whose options come from "PaperSize" or that describe its custom
// page size: the output paper size of a scaled document, the two custom
// page-size settings with their range, the paper of each margins entry and
// the watermark preview's paper. Their option lists point to keywords that
// "PaperSize" owns and stay valid until it builds its lists again.
//
// Error style: COM codes, as CFeature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "featurepaper.h"

namespace Kvpf {

// A margins entry stores a fixed size by its "*DdmMap:" number (below this)
// and a form by a code of this or more.
inline constexpr std::uint32_t kFirstFormCode = 20000;

class CFeature_OutputPaperSize : public CFeature_PaperSize_Common {
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_OutputPaperSize() override = default;

    HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    // "SameAsPaperSize" when "@CM_OutputPaperSize" lists it.
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    // Inherits once from "*InheritFrom:", reads a stored local form as
    // "SpecifySize" outside initialize mode, and falls back to
    // "*FactoryDefault:" when the stored form has changed.
    HRESULT QueryOption(const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

private:
    // The form's name checksum and, for a local form, its size.
    void RememberStoredForm(const char* option);
    std::uint16_t FormNameCrc(const char* option);

    std::u16string sameAsPaperSizeName_;
    std::int32_t localFormSize_[2] = {0, 0};
    std::vector<const char*> options_;
    std::string defaultText_;
};

class CFeature_CustomSize : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    ~CFeature_CustomSize() override = default;

    // "*MaxValue:" and "*MinValue:" in tenths of a millimetre: from the
    // description under Unidrv, from the core's custom-size parameters under
    // PostScript; filled once.
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string minimum_;
    std::string maximum_;
};

class CFeature_MarginsPaperSize : public CFeature_PaperSize_Common {
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_MarginsPaperSize() override = default;

    HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    // "NotDefined" for every entry but the first.
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT QueryOption(const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

    // The number stored for an option, as decimal text.
    std::string ToStoredValue(const char* option);
    // 0, or 20000 to 65535: a checksum of the display name before its last "(".
    std::uint32_t ComputeFormCode(const char* option);

private:
    // Fixed sizes (with the hide macro), then the common forms in range.
    HRESULT ListFixed(std::vector<const char*>& fixed);
    HRESULT ListCommonForms(std::vector<const char*>& forms);

    std::u16string notDefinedName_;
    std::vector<const char*> options_;
};

class CFeature_wmPreviewPaperSize : public CFeature_PaperSize_Common {
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;

    HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;

private:
    std::vector<const char*> options_;
};

}  // namespace Kvpf
