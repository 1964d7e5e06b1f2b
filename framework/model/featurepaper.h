// The paper-size family of features. "PaperSize" offers one list made of
// the core driver's paper sizes (each matched to a spooler form: the fixed
// entries), its custom page size ("SpecifySize") and the custom forms of
// CForm (common "KVC_n" and local "KVL_n"). Selecting an entry writes the
// paper into the public devmode and records the form by name and kind in
// "SelectedFormName" and "SelectedFormType", so the entry is found again
// when several share a paper id.
//
// CFeature_PaperSize_Common gives every member of the family the same
// default paper, chosen by the user's country. CFeature_PaperSize is
// abstract; CFeature_PaperSize_PS asks the PostScript core driver for sizes
// and areas, CFeature_PaperSize_Uni reads them from the description in the
// printer's master units. Lengths are micrometres unless a unit is named.
//
// Error style: COM codes, as CFeature. Keyword and entry pointers point into
// the feature's lists and stay valid until the list is built again (the
// custom list on every EnumOptions).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "featureplugin.h"
#include "forms.h"

namespace Kvpf {

class CFeatureRegistry;

// Flags of the paper-size option enumeration (0 means all of 1 to 0x10 and
// 0x40: the list a person is offered).
inline constexpr DWORD kPaperFixed = 1;
inline constexpr DWORD kPaperSpecifySize = 2;
inline constexpr DWORD kPaperCommonForms = 4;
inline constexpr DWORD kPaperLocalForms = 8;
inline constexpr DWORD kPaperOtherForms = 0x10;
inline constexpr DWORD kPaperNoHideMacro = 0x20;
// The paper in force is listed in its kind's place even where the list
// leaves its kind out (common forms while "pfsst_DisplayUserSize" is not
// "On", a fixed size "DisplayOversizedPaper" hides): the job prints it, so
// the list that shows the current paper shows it.
inline constexpr DWORD kPaperInForce = 0x40;

// Bits of the public devmode's dmFields for paper.
inline constexpr DWORD kDmPaperFields = 0xE;  // paper size, length, width
inline constexpr DWORD kDmFormName = 0x10000;

// The custom-size range in micrometres from the "*MaxValue:" and
// "*MinValue:" of "CustomPageLength" and "CustomPageWidth".
struct CustomSizeRange {
    std::int32_t minWidth = 0, maxWidth = 0, minLength = 0, maxLength = 0;
    bool Holds(std::int32_t width, std::int32_t length) const
    {
        return minWidth <= width && width <= maxWidth && minLength <= length && length <= maxLength;
    }
};
bool GetCustomSizeRange(IDeviceModelMgr& manager, CustomSizeRange& range);

// The form a paper option is: its "FormName" attribute (a spooler form's or
// a local form's name, the core's name of a page size; "\\" for the output
// paper that is the document's); none when the feature cannot say. Every
// reader of a paper's form reads it here.
std::optional<std::u16string> PaperFormName(IDeviceModelMgr& manager, const std::string& option,
                                            const char* feature = "PaperSize");
// The first option of "PaperSize" among those `flags` enumerates whose form
// has that name (case counts); empty when none.
std::string PaperOptionOfForm(IDeviceModelMgr& manager, const std::u16string& name, DWORD flags);

// An attribute answer of wide text (type kADT_UNICODE) that points into the
// text; its size counts the characters' bytes without the terminating zero.
HRESULT AnswerWideText(const std::u16string& text, DWORD* type, const BYTE** data, DWORD* size);
// The text of a wide attribute answer of `size` bytes, up to its first zero.
std::u16string WideAttributeText(const BYTE* data, DWORD size);

class CFeature_PaperSize_Common : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    ~CFeature_PaperSize_Common() override = default;

    // "DefaultOption" is the country's paper, whatever the description says.
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    // "Letter" in the Americas' country codes, else "A4".
    virtual const char* GetLocaleDefaultPaper();
};

class CFeature_PaperSize : public CFeature_PaperSize_Common {
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_PaperSize() override = default;

    HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

    // --- What the two core forms decide.
    virtual HRESULT ApplyCustomSize(std::int32_t width, std::int32_t length, DWORD* status) = 0;
    virtual HRESULT GetPaperDimensionOfOption(const char* option, std::int32_t& width, std::int32_t& length) = 0;
    virtual bool GetOptionFormName(const char* option, std::u16string& name) = 0;
    // The option's "*dmPaperSize:" number; 0 when missing.
    virtual std::int32_t GetDmPaperSizeOfOption(const char* option);
    // The index of the spooler form of the option; count when none.
    virtual DWORD FindFormIndex(const char* option, const FORM_INFO_1W* forms, DWORD count);
    virtual FormRecord* FindEntryBySelectedForm(const DEVMODEW* devmode, DWORD size);
    virtual std::u16string GetSelectedFormName(const DEVMODEW* devmode, DWORD size);
    // "SelectedFormType" of the devmode (null: the bound one); empty when absent.
    std::string GetSelectedFormKind(const DEVMODEW* devmode, DWORD size);
    virtual bool IsSelectedFormLocal();
    virtual HRESULT QueryOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, const char** option);
    virtual bool IsOversizedPaperHidden();
    virtual std::int32_t GetDevmodePaperSize(const DEVMODEW* devmode, DWORD size);
    virtual HRESULT GetDevmodePaperLength(const DEVMODEW* devmode, DWORD size, std::int32_t& length);
    virtual HRESULT GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD size, std::int32_t& width);
    virtual HRESULT GetDevmodeFormName(std::u16string& name);
    virtual bool UpdateCustomSize();
    virtual bool ReadCustomSize();
    virtual bool ReadCustomMargins() = 0;
    virtual bool FillFormImageableArea(FormRecord& entry);
    virtual bool FillFixedImageableArea(FormRecord& entry);
    virtual bool ApplyMarginsSetting(FormRecord& entry);
    // With "SpecifyMargins" on, the margins of the entry's paper.
    virtual bool ApplySpecifiedMargins(FormRecord& entry);
    // "MarginsEntry<n>" whose paper is the entry's, else "Margins".
    virtual std::string FindMarginsEntry(const FormRecord& entry);
    virtual bool GetDevmodePaperDimension(std::int32_t& width, std::int32_t& length);
    virtual bool GetCustomPageSize(std::int32_t& width, std::int32_t& length);
    // Paper id 256 with the size in tenths of a millimetre; S_OK (nothing is
    // written without the public model).
    virtual HRESULT SetDevmodeCustomSize(std::int32_t width, std::int32_t length, DWORD* status);
    // The fixed paper's id, form name and size in the public fields, when
    // they name another paper (a local or common form chosen before).
    HRESULT SetDevmodeFixedPaper(const FormRecord& entry);
    virtual std::int32_t GetUserPaperId() { return kUserPaperId; }
    virtual std::int32_t GetCustomPaperId() = 0;

    // Top and bottom change places.
    static void ExchangeTopAndBottom(FormRecord& entry);
    // A length scaled by 10 / scale, in points (scale 1000: micrometres).
    static std::int32_t ToPoints(std::int32_t value, std::int32_t scale, bool round);
    static std::int32_t FromPoints(std::int32_t points, std::int32_t scale, bool round);

    // --- Entries.
    FormRecord* FindEntry(const char* keyword);
    FormRecord* FindEntryByFormName(const std::u16string& name, bool local);
    // The local or common form the devmode's "SelectedFormName" names, when
    // its "SelectedFormType" (kind) is "Local" or "Common" and the devmode's
    // paper is that form's.
    FormRecord* FindFormSelection(const DEVMODEW* devmode, DWORD size, const std::string& kind);
    // That selection, else the common form whose number the devmode's
    // paper is, where no paper size of the core has that number, else the
    // local form whose size the devmode's user size is, unless the custom
    // size was chosen.
    FormRecord* FindFormOfDevmode(const DEVMODEW* devmode, DWORD size);
    FormRecord* FindEntryByDevmode(const DEVMODEW* devmode, DWORD size);
    bool MatchesDevmodePaper(const DEVMODEW* devmode, DWORD size, const FormRecord& entry);
    void BuildFixedEntries();
    void LoadCustomEntries(bool force);
    HRESULT StoreSelectedForm(const std::u16string& name, std::int32_t kind);
    HRESULT UpdateDevmodeFields(DWORD mask, bool set);

    const std::vector<FormRecord>& FixedEntries() const { return fixed_; }
    const std::vector<FormRecord>& CustomEntries() const { return custom_; }

protected:
    CDeviceModel* PublicModel() const { return Model(kPublicModel); }
    // A public devmode field of the devmode (null: the bound one).
    bool ReadPublicField(const DEVMODEW* devmode, DWORD size, const char* field, std::string& value);
    HRESULT WritePublicField(const char* field, const std::string& value);
    // Selection by kind after the form is recorded.
    HRESULT SelectEntry(const FormRecord& entry, DWORD* status, DEVMODEW* devmode, DWORD size, BOOL resolve,
                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, bool apply);

    std::int32_t customWidth_ = 0;
    std::int32_t customLength_ = 0;
    std::int32_t customArea_[4] = {0, 0, 0, 0};

private:
    // Entries the other spooler forms hold (only with devmode emulation).
    bool IsAmongOtherForms(const FormRecord& entry, const std::vector<FormRecord>& others) const;

    bool stored_ = false;
    std::vector<FormRecord> custom_;
    std::vector<FormRecord> fixed_;
    std::vector<const char*> options_;
    // Answers that attribute pointers point into.
    std::int32_t answerRect_[4] = {0, 0, 0, 0};
    std::int32_t answerSize_[2] = {0, 0};
    std::u16string answerText_;
    std::int32_t answerNumber_ = 0;
};

// Sizes and areas from the PostScript core driver.
class CFeature_PaperSize_PS : public CFeature_PaperSize {
public:
    using CFeature_PaperSize::CFeature_PaperSize;
    ~CFeature_PaperSize_PS() override = default;

    // Sends "<w> <l> 0 0 ShortEdge" in points with "PageSize" "CustomPageSize".
    HRESULT ApplyCustomSize(std::int32_t width, std::int32_t length, DWORD* status) override;
    HRESULT GetPaperDimensionOfOption(const char* option, std::int32_t& width, std::int32_t& length) override;
    bool GetOptionFormName(const char* option, std::u16string& name) override;
    // The first spooler form, from index 0, whose name is the core's display
    // name without regard to case.
    DWORD FindFormIndex(const char* option, const FORM_INFO_1W* forms, DWORD count) override;
    bool ReadCustomMargins() override;
    bool FillFormImageableArea(FormRecord& entry) override;
    bool FillFixedImageableArea(FormRecord& entry) override;
    std::int32_t GetCustomPaperId() override { return 32767; }

private:
    // The core option attribute of the entry keyword's core option.
    HRESULT CoreOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size);
    bool ReadHardwareMargins(std::int32_t margins[4]);
};

// Sizes and areas from the description's "PaperSize" options, in master units.
class CFeature_PaperSize_Uni : public CFeature_PaperSize {
public:
    using CFeature_PaperSize::CFeature_PaperSize;
    ~CFeature_PaperSize_Uni() override = default;

    // The size goes into the public devmode as a user size.
    HRESULT ApplyCustomSize(std::int32_t width, std::int32_t length, DWORD* status) override;
    HRESULT GetPaperDimensionOfOption(const char* option, std::int32_t& width, std::int32_t& length) override;
    bool GetOptionFormName(const char* option, std::u16string& name) override;
    // A devmode with paper id 256 is "SpecifySize".
    HRESULT QueryOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, const char** option) override;
    bool ReadCustomMargins() override;
    bool FillFormImageableArea(FormRecord& entry) override;
    bool FillFixedImageableArea(FormRecord& entry) override;
    bool ApplyMarginsSetting(FormRecord& entry) override;
    std::int32_t GetCustomPaperId() override { return GetUserPaperId(); }

    virtual std::int32_t GetCustPrintableOriginX();
    virtual std::int32_t GetCustPrintableOriginY();
    virtual std::int32_t GetMaxPrintableWidth();
    // The attribute of "SpecifySize" in micrometres; 0 when missing.
    virtual std::int32_t GetSpecifySizeLength(const char* attribute);
    // "*MasterUnits:", read once; 1200 when missing or below 100.
    DWORD GetMasterUnits();
    std::int32_t FromMasterUnits(std::int32_t value);

private:
    // The option attribute of "PaperSize" as text; false when missing.
    bool OptionAttributeText(const char* option, const char* attribute, std::string& text);
    // Side margins widen when the sheet is wider than the printable width.
    static void CustomArea(std::int32_t width, std::int32_t length, std::int32_t originX, std::int32_t originY,
                           std::int32_t maxWidth, std::int32_t area[4]);

    DWORD masterUnits_ = 0;
};

// "PAIR(x, y)": the numbers between "(" and "," and between "," and ")".
void ParseNumberPair(const std::string& text, std::int32_t& x, std::int32_t& y);

// Registers the paper-size family with the feature registry.
void RegisterPaperFeatures(CFeatureRegistry& registry);

}  // namespace Kvpf
