// The printer's table of device fonts that replace TrueType fonts. Under
// the PostScript core driver ("PluginType" "PScript") the core keeps the
// table and the printer's fonts come from an information context on the
// printer; under the Unidrv core the object keeps the table itself and
// stores it in the printer data "FontSubTable" (REG_BINARY) with its byte
// length in "FontSubTableSize" (REG_DWORD):
//
//   per entry, in ascending code-unit order of the TrueType name:
//     TrueType name, UTF-16LE, then a 16-bit zero
//     the device font's file name ("*XFMName:"), UTF-16LE, then a 16-bit zero
//   one more 16-bit zero (an empty name) ends the table
//
// The display name of the pseudo-feature "DontSubstiture" stands for "no
// substitute": it heads every device font list.
//
// Error style: COM-style results (0 success, E_FAIL failure); the
// PostScript operations answer the core driver's result. A failed write of
// the printer data is not reported.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

using FontTable = std::map<std::u16string, std::u16string>;

class CFontSubstitute {
public:
    CFontSubstitute(IDataMgr* data, HANDLE printer);
    CFontSubstitute(const CFontSubstitute&) = delete;
    CFontSubstitute& operator=(const CFontSubstitute&) = delete;
    virtual ~CFontSubstitute();

    // The PostScript object when "PluginType" is exactly "PScript", else the
    // Unidrv one, with its font lists enumerated; owned by the caller.
    static std::unique_ptr<CFontSubstitute> Create(IDataMgr* data, HANDLE printer);

    // The "DontSubstiture" display name, then the printer's fonts.
    virtual HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts);
    // Puts the TrueType list in front of the caller's list; E_FAIL with the
    // caller's list unchanged when there is no TrueType font.
    virtual HRESULT GetTrueTypeFonts(std::vector<std::u16string>& fonts);
    virtual HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont);
    virtual HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont);
    virtual void Save() {}
    virtual void Load() {}
    virtual void LoadDefaults() {}
    // Replaces the caller's map by a copy of the table.
    virtual void GetTable(FontTable& table);
    // The table becomes a copy of the map, which is then emptied.
    virtual void SetTable(FontTable& table) { table.clear(); }
    virtual void AddTrueTypeFont(const std::u16string& name) { trueTypeFonts_.push_back(name); }
    // Builds the font lists (sorted, without duplicates).
    virtual void EnumFonts();

protected:
    // The display name that stands for "no substitute".
    std::u16string NoSubstituteName();
    // The TrueType families of the screen: one face name each.
    void EnumTrueTypeFamilies(std::vector<std::u16string>& families);
    static void SortUnique(std::vector<std::u16string>& names);

    IDataMgr* data_;
    HANDLE printer_;
    HDC screen_ = nullptr;
    std::vector<std::u16string> trueTypeFonts_;
};

class CFontSubstitutePS : public CFontSubstitute {
public:
    CFontSubstitutePS(IDataMgr* data, HANDLE printer);
    ~CFontSubstitutePS() override;

    HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts) override;
    HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont) override;
    HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont) override;
    // Sets the first printer-property feature with a "*PPDKeywordMap:" to
    // its own option again, so the core driver writes its settings.
    void Save() override;
    void EnumFonts() override;
    virtual void AddDeviceFont(const std::u16string& name) { deviceFonts_.push_back(name); }

private:
    HDC printerContext_ = nullptr;
    std::vector<std::u16string> deviceFonts_;
};

class CFontSubstituteUni : public CFontSubstitute {
public:
    using CFontSubstitute::CFontSubstitute;

    HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts) override;
    HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont) override;
    HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont) override;
    // Writes "FontSubTable" and "FontSubTableSize".
    void Save() override;
    // Adds the stored pairs; names already in the table keep their value.
    void Load() override;
    // The core driver's substitutions of the TrueType fonts, saved when any.
    void LoadDefaults() override;
    void GetTable(FontTable& table) override { table = table_; }
    void SetTable(FontTable& table) override;
    void EnumFonts() override;

private:
    // Display name -> "*XFMName:" of the core driver's device fonts (or the
    // reverse), for the fonts that have both.
    FontTable DeviceFontFileNames(bool byDisplayName);

    FontTable table_;
};

// The stored form of a table whose values are already file names.
std::vector<BYTE> EncodeFontSubTable(const FontTable& fileNames);
// The stored pairs (TrueType name -> file name) in stored order, walked
// within `size` bytes: a name without its zero inside the data ends the
// walk, as does the empty name.
std::vector<std::pair<std::u16string, std::u16string>> DecodeFontSubTable(const BYTE* data, std::size_t size);

}  // namespace Kvpf
