// The core printer driver's helper interfaces that a plug-in receives when
// the core driver publishes itself: IPrintCoreHelperPS under the PostScript
// core, IPrintCoreHelperUni under the Unidrv core. Through them a plug-in
// reads and changes the core driver's own features (those of the printer's
// data file), enumerates features and options, reads attributes and font
// substitutions.
//
// Keyword arrays, option texts and attribute blocks handed out belong to the
// core driver and stay valid as long as the helper lives; callers never free
// them.
//
// Besides the features it enumerates, each core keeps the option
// "IsSetByPrintTicket" ("True" or "False", default "False"): GetOption reads
// it and SetOptions sets it, in a devmode or in the current settings, so
// that settings made from a print ticket can be told apart.
//
// Calls with a devmode read or change the settings kept in that devmode's
// core private data (which begins at dmSize); calls without one use the
// core's current settings. The core private data states its own size in a
// WORD: at offset 114 under the PostScript core, at offset 8 under Unidrv.
//
// A fault inside the core driver (the stand-in's fault switch named
// "IPrintCoreHelper::<operation>", e.g. "IPrintCoreHelper::GetOption") is
// raised as CoreAccessViolation, the stand-in for an access violation the
// core driver raises in the caller's thread; callers that must survive it
// catch that exception and nothing else.
#pragma once

#include <stdexcept>

#include "win/com.h"
#include "win/devmode.h"
#include "win/types.h"

// One feature = option pair of SetOptions and WhyConstrained.
struct PRINT_FEATURE_OPTION {
    LPCSTR pszFeature;
    LPCSTR pszOption;
};
using PPRINT_FEATURE_OPTION = PRINT_FEATURE_OPTION*;

// Data types of attribute answers.
enum EATTRIBUTE_DATATYPE {
    kADT_UNKNOWN = 0,
    kADT_BOOL = 1,    // one byte, 0 or 1
    kADT_INT = 2,
    kADT_LONG = 3,
    kADT_DWORD = 4,   // a 32-bit number
    kADT_ASCII = 5,   // narrow text, its terminating zero counted in the size
    kADT_UNICODE = 6, // wide text, its terminating zero counted in the size
    kADT_BINARY = 7,  // bytes
    kADT_SIZE = 8,    // two LONGs: width, height
    kADT_RECT = 9,    // four LONGs: left, top, right, bottom
    kADT_CUSTOMSIZEPARAMS = 10,
};

// Results of SetOptions in *pdwResult.
#define SETOPTIONS_RESULT_NO_CONFLICT 0
#define SETOPTIONS_RESULT_CONFLICT_RESOLVED 1
#define SETOPTIONS_RESULT_CONFLICT_REMAINED 2

// SetOptions's resolve flag.
#define SETOPTIONS_FLAG_RESOLVE_CONFLICT 0x00000001
#define SETOPTIONS_FLAG_KEEP_CONFLICT 0x00000002

inline constexpr IID IID_IPrintCoreHelper = {0x6f2a1c40, 0x53e1, 0x4b8e, {0x9a, 0x11, 0x27, 0x40, 0x5c, 0x8e, 0x01, 0xa1}};
inline constexpr IID IID_IPrintCoreHelperPS = {0xc2c14f6f, 0x95d3, 0x4d63, {0x96, 0xcf, 0x6b, 0xd9, 0xe6, 0xc9, 0x07, 0xc2}};
inline constexpr IID IID_IPrintCoreHelperUni = {0x6f2a1c42, 0x53e1, 0x4b8e, {0x9a, 0x11, 0x27, 0x40, 0x5c, 0x8e, 0x01, 0xa1}};

struct IPrintCoreHelper : IUnknown {
    // The current option of a feature. E_INVALIDARG for a null feature or
    // out pointer, an unknown feature, or a devmode whose core private data
    // is missing or does not fit cbSize (when cbSize is not 0).
    virtual HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* pDevmode, DWORD cbSize, LPCSTR pszFeatureRequested,
                                                LPCSTR* ppszOption) = 0;
    // Sets cPairs pairs in order. E_INVALIDARG (nothing written past the
    // failing pair) for an unknown feature or option; *pcPairsWritten counts
    // the pairs applied. *pdwResult: SETOPTIONS_RESULT_NO_CONFLICT when the
    // new settings break no constraint, CONFLICT_RESOLVED when bResolveConflicts
    // moved constrained features back to an allowed option, CONFLICT_REMAINED
    // otherwise.
    virtual HRESULT STDMETHODCALLTYPE SetOptions(DEVMODEW* pDevmode, DWORD cbSize, BOOL bResolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pFOPairs, DWORD cPairs,
                                                 DWORD* pcPairsWritten, DWORD* pdwResult) = 0;
    // The options of the feature that a constraint forbids under the current
    // settings; S_OK with a list, E_FAIL when none is constrained.
    virtual HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW* pDevmode, DWORD cbSize,
                                                             LPCSTR pszFeatureKeyword, LPCSTR** pConstrainedOptionList,
                                                             DWORD* pdwNumOptions) = 0;
    // The settings that forbid feature = option; S_OK with an empty list
    // when nothing does.
    virtual HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW* pDevmode, DWORD cbSize, LPCSTR pszFeatureKeyword,
                                                     LPCSTR pszOptionKeyword,
                                                     const PRINT_FEATURE_OPTION** ppFOConstraints,
                                                     DWORD* pdwNumOptions) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFeatures(LPCSTR** pFeatureList, DWORD* pdwNumFeatures) = 0;
    // E_INVALIDARG for an unknown feature.
    virtual HRESULT STDMETHODCALLTYPE EnumOptions(LPCSTR pszFeatureKeyword, LPCSTR** pOptionList,
                                                  DWORD* pdwNumOptions) = 0;
    // S_OK with the device font that replaces the TrueType font; S_FALSE with
    // null when the font is downloaded instead.
    virtual HRESULT STDMETHODCALLTYPE GetFontSubstitution(LPCWSTR pszTrueTypeFontName, LPCWSTR* ppszDevFontName) = 0;
    // A null or empty device font removes the substitution.
    virtual HRESULT STDMETHODCALLTYPE SetFontSubstitution(LPCWSTR pszTrueTypeFontName, LPCWSTR pszDevFontName) = 0;
    // A new object of the operating system's XML library (win/xmldom.h):
    // CLSID_DOMDocument60 or CLSID_MXNamespaceManager60, as the interface
    // riid. E_POINTER for a null ppv; *ppv cleared otherwise;
    // CLASS_E_NOAGGREGATION for an outer unknown; CLASS_E_CLASSNOTAVAILABLE
    // for another class; E_NOINTERFACE for an interface the object lacks.
    virtual HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID rclsid, IUnknown* pUnkOuter,
                                                                  DWORD dwClsContext, REFIID riid, LPVOID* ppv) = 0;

protected:
    ~IPrintCoreHelper() = default;
};

struct IPrintCoreHelperPS : IPrintCoreHelper {
    // Attributes of the printer's data file: E_INVALIDARG for a null
    // argument or an unknown feature or option, E_FAIL for an attribute the
    // file does not have. Data types as EATTRIBUTE_DATATYPE.
    virtual HRESULT STDMETHODCALLTYPE GetGlobalAttribute(LPCSTR pszAttribute, DWORD* pdwDataType, const BYTE** ppbData,
                                                         DWORD* pcbSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeatureAttribute(LPCSTR pszFeatureKeyword, LPCSTR pszAttribute,
                                                          DWORD* pdwDataType, const BYTE** ppbData, DWORD* pcbSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOptionAttribute(LPCSTR pszFeatureKeyword, LPCSTR pszOptionKeyword,
                                                         LPCSTR pszAttribute, DWORD* pdwDataType, const BYTE** ppbData,
                                                         DWORD* pcbSize) = 0;

protected:
    ~IPrintCoreHelperPS() = default;
};

struct IPrintCoreHelperUni : IPrintCoreHelper {
protected:
    ~IPrintCoreHelperUni() = default;
};

// The object through which the core driver's user interface knows the
// plug-in's sheet; opaque to the plug-in, passed back on every call.
struct OEMUIOBJ;
using POEMUIOBJ = OEMUIOBJ*;

inline constexpr IID IID_IPrintCoreUI2 = {0x6f2a1c43, 0x53e1, 0x4b8e, {0x9a, 0x11, 0x27, 0x40, 0x5c, 0x8e, 0x01, 0xa1}};

// The core driver's user-interface interface, of which the plug-ins use
// SetOptions: settings changed while the core driver's sheet is open.
struct IPrintCoreUI2 : IUnknown {
    // pmszFeatureOptionBuf holds feature and option texts one after another,
    // each zero-terminated, the list ended by a second zero; cbIn counts its
    // bytes with both terminators. dwFlags is exactly one of
    // SETOPTIONS_FLAG_RESOLVE_CONFLICT and SETOPTIONS_FLAG_KEEP_CONFLICT.
    // E_INVALIDARG for a null object, buffer or result pointer, other flags,
    // a list that does not end inside cbIn, an empty list or a feature
    // without its option. *pdwResult as IPrintCoreHelper::SetOptions.
    virtual HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, LPCSTR pmszFeatureOptionBuf,
                                                 DWORD cbIn, DWORD* pdwResult) = 0;

protected:
    ~IPrintCoreUI2() = default;
};

namespace win {

// An access violation raised inside the core driver, as the thread that
// called it sees it.
class PLATFORM_API CoreAccessViolation : public std::runtime_error {
public:
    explicit CoreAccessViolation(const char* operation);
    ~CoreAccessViolation() override;
};

}  // namespace win
