// The predefined watermarks of the device description: the options of
// "WaterMarkDefaultList", each describing one watermark through attributes
// ("*Name:", "*Type:", "*Text:", ... and the "*Font...:" attributes of its
// LOGFONTW). The store lists their display names and writes a named one into
// the "wm" settings. It reads the description once, when built; every other
// operation uses the data manager passed to it.
//
// Error style: HRESULT (S_OK or E_FAIL) where named so, else values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

inline constexpr const char* kWaterMarkDefaultList = "WaterMarkDefaultList";

class CWaterMarkPreDef {
public:
    explicit CWaterMarkPreDef(IDataMgr* dataMgr);
    virtual ~CWaterMarkPreDef() = default;

    // Reads the list anew (names and maps replaced).
    void Build(IDataMgr* dataMgr);

    virtual bool Exists(const std::u16string& name);
    // Writes the named watermark's fifteen settings; E_FAIL for a name that
    // is not predefined (nothing written).
    virtual HRESULT Load(IDataMgr* dataMgr, const std::u16string& name);
    virtual DWORD GetCount();
    virtual DWORD GetCountForCapacity();
    virtual const std::vector<std::u16string>& GetNames();
    virtual void ReadFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW& font);
    // Font constants separated by "|", OR-ed; empty parts are skipped.
    virtual int ParseFlagList(const std::string& text);
    // One of the GDI font constant names, else the text as a decimal integer.
    virtual int ParseFontConstant(const std::string& text);
    // The option's attribute, else (for the fourteen setting attributes) the
    // first "DefaultOption" of the setting's feature, else empty.
    virtual std::string GetStringValue(IDataMgr* dataMgr, const std::string& option, const std::string& key);
    virtual std::u16string GetKeywordValue(IDataMgr* dataMgr, const std::string& option, const std::string& key);
    virtual bool IsValueTrue(const std::string& text);
    virtual int GetIntegerValue(const std::string& text);

private:
    // An option attribute as UTF-8 text (the wide ones converted); false
    // when the option does not have it.
    bool ReadAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& key, std::string& text);

    std::string listFeature_ = kWaterMarkDefaultList;
    std::vector<std::u16string> names_;
    std::map<std::u16string, std::string> keywords_;
    std::map<std::string, std::string> settingOfKey_;
};

// A leading sign and the digits that follow; anything else ends the number,
// no digits give 0 (saturating at the 32-bit limits).
int ParseWatermarkInteger(const std::string& text);

}  // namespace Kvpf
