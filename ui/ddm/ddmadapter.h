// Item adapters of the device data model: an adapter answers one or more
// numbered items (internal item IDs) by reading and writing the settings of
// a device model, converting between the item's integer, string or font
// form and the options the model keeps. Adapters keep no settings of their
// own; every call reads or writes the model.
//
// CDdmAdapter is the base; CDdmAdapter_SimpleMap serves every item the
// device description declares (ddmfeature.h). The adapters that need their
// own conversions derive from CDdmAdapter (ddmadapters.h and later files).
//
// Kinds of the constructor: 0 integer mapped to an option, 1 integer kept as
// decimal text or computed (both value class 0, size 4), 2 string (value
// class 1, size = half the given byte size of a wide buffer), 3 font (value
// class 2, size 60), 4 the adapter answers its classes and sizes itself.
//
// Error style: S_OK or E_FAIL; Booleans and 0 where a value is answered.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

struct DEVMODEW;

namespace Kvpf {

class CDdmFeature;
class IDeviceModelMgr;

// Value classes of an item.
inline constexpr std::int32_t kDdmValueInteger = 0;
inline constexpr std::int32_t kDdmValueString = 1;
inline constexpr std::int32_t kDdmValueFont = 2;

class CDdmAdapter {
public:
    CDdmAdapter(IDeviceModelMgr* manager, std::int32_t kind, DWORD size);
    virtual ~CDdmAdapter();
    CDdmAdapter(const CDdmAdapter&) = delete;
    CDdmAdapter& operator=(const CDdmAdapter&) = delete;

    virtual bool HasItem(WORD id);
    virtual HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value);
    virtual HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value);
    // ANSI text of at most half the item's byte size characters.
    virtual HRESULT SetString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length);
    // The value kept in the adapter's pool while the adapter lives.
    virtual HRESULT GetStringPtr(DEVMODEW* devmode, DWORD size, WORD id, const WCHAR** text);
    // ANSI text cut to *length bytes (NUL included); a smaller *length than
    // the item needs is set to that need and fails.
    virtual HRESULT GetString(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length);
    virtual HRESULT SetFontW(WORD id, const LOGFONTW* font);
    virtual HRESULT SetFontA(WORD id, const LOGFONTA* font);
    virtual HRESULT GetFontW(WORD id, LOGFONTW* font);
    virtual HRESULT GetFontA(WORD id, LOGFONTA* font);
    // Appends the adapter's IDs.
    virtual void GetItemIDs(std::vector<WORD>& ids) = 0;
    virtual DWORD GetValueSize(WORD id, std::int32_t* valueClass);
    virtual bool GetValueList(WORD id, std::vector<std::int32_t>& values);
    virtual HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value);
    virtual HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value);
    // Feature (empty in the base), kind and byte size (doubled for kind 2).
    virtual bool GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize);

    IDeviceModelMgr* Manager() const { return manager_; }
    // Why the adapter refused its last set, as one clause about the item
    // that follows "item N is not set: " ("7 is no value of Fold (the item
    // takes 0, 4, 5, 3, 2)", "the MailboxPassword it gives has 9 characters,
    // and MailboxPassword takes at most 8"); empty when it refused none since
    // ClearRefusal. Every refusal of a set says why; a password is never
    // repeated.
    const std::string& Refusal() const { return refusal_; }
    void ClearRefusal() { refusal_.clear(); }

    // A value an item stands for and the option of its setting that the
    // value selects (empty where the value is a code of several settings).
    struct Choice {
        std::int32_t value;
        std::string option;
    };

protected:
    // What the special adapters read and write. A feature is read and
    // written on the request's DEVMODE (GetOptionFromDevmode and
    // SetOptionInDevmode, no conflict resolution); a value is not written
    // where `set` refuses it (a number outside the feature's range, a text
    // RefusesText refuses), and a write the settings refuse says why.
    // Another item goes through the manager's item operations, so its own
    // adapter converts it, and its refusal is this one's.
    HRESULT ReadFeature(DEVMODEW* devmode, DWORD size, const char* feature, std::string& option);
    HRESULT WriteFeature(DEVMODEW* devmode, DWORD size, const char* feature, const std::string& option);
    // The text breaks the rules every road keeps for a text feature's
    // values: longer than it takes (TextLengthExcess) or with a character
    // its codes refuse (RefusedCharacterReason, a password's character not
    // shown); the refusal then says so.
    bool RefusesText(const char* feature, const std::string& text);
    HRESULT GetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t& value);
    HRESULT SetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value);
    HRESULT SetItemText(DEVMODEW* devmode, DWORD size, WORD id, const std::string& text);

    // Refusals: each records why and answers E_FAIL. Settings are named as
    // the sheet names them (SettingName), items by their public IDs.
    HRESULT Refuse(std::string why);
    // "V is no value of NAME (the item takes A, B for OPTION, ...)", the
    // options those of the feature, NAME the feature's unless given.
    HRESULT RefuseChoice(std::int32_t value, const char* feature, const std::vector<Choice>& choices,
                         const std::string& name = std::string());
    // The same, the choices those GetValueList gives the item.
    HRESULT RefuseValue(WORD id, std::int32_t value, const char* feature, const std::string& name = std::string());
    // "V is no value of NAME (a whole number from L to H[, UNIT])".
    HRESULT RefuseRange(std::int32_t value, const char* feature, std::int64_t lowest, std::int64_t highest,
                        const std::string& unit = std::string());
    // The set reads the setting or the item first and could not.
    HRESULT RefuseUnreadFeature(const char* feature);
    HRESULT RefuseUnreadItem(WORD id);
    // The setting's and the option's names as the sheet shows them (their
    // display names), their keywords where they have none.
    std::string SettingName(const char* feature) const;
    std::string OptionName(const char* feature, const std::string& option) const;
    // Another item as a refusal names it: "item P", with the name of the
    // setting it stands for where the description declares it ("item 7
    // (Orientation)").
    std::string ItemText(WORD id) const;
    // The options of the feature (filter 0).
    HRESULT OptionList(const char* feature, std::vector<std::string>& options);
    // The first "*DdmMap:" of the option under the feature, as a number.
    HRESULT OptionMapNumber(const char* feature, const std::string& option, std::int32_t& number);
    // A DEVMODE name field up to its terminator.
    static std::u16string FieldText(const WCHAR* field, std::size_t characters);
    // The caller's DEVMODE, else the manager's public one (may be null).
    DEVMODEW* TargetDevmode(DEVMODEW* devmode);

    IDeviceModelMgr* manager_;
    std::set<std::u16string> stringPool_;
    // The refusal of a set of another item is this adapter's.
    template <class Set>
    HRESULT SetOtherItem(WORD id, Set set);

    std::string refusal_;
    std::int32_t kind_;
    DWORD valueSize_ = 0;
    std::int32_t valueClass_ = 0;
};

// The special adapters of one family differ only in their conversions; these
// declare one with the operations it overrides. Integer adapters are built
// with kind 0 or 1 (size 4), string adapters with kind 2 and the byte size
// of their wide value.
#define KVPF_DDM_ADAPTER_CLASS(Name, Kind, Extra)                                                   \
    class Name : public CDdmAdapter {                                                               \
    public:                                                                                         \
        explicit Name(IDeviceModelMgr* manager) : CDdmAdapter(manager, Kind, 4) {}                  \
        HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;    \
        HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;   \
        void GetItemIDs(std::vector<WORD>& ids) override;                                           \
        Extra                                                                                       \
    }
#define KVPF_DDM_INTEGER_ADAPTER(Name, Kind) KVPF_DDM_ADAPTER_CLASS(Name, Kind, )
#define KVPF_DDM_LISTED_ADAPTER(Name, Kind) \
    KVPF_DDM_ADAPTER_CLASS(Name, Kind, bool GetValueList(WORD id, std::vector<std::int32_t>& values) override;)
#define KVPF_DDM_STRING_ADAPTER(Name, ByteSize)                                                     \
    class Name : public CDdmAdapter {                                                               \
    public:                                                                                         \
        explicit Name(IDeviceModelMgr* manager) : CDdmAdapter(manager, 2, ByteSize) {}              \
        void GetItemIDs(std::vector<WORD>& ids) override;                                           \
        HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override; \
        HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override; \
    }

// An item whose value is the position (from 0) of a feature's current
// option in its option list; a position the list does not have names no
// option and fails.
class CDdmPositionAdapter : public CDdmAdapter {
public:
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
    bool GetValueList(WORD id, std::vector<std::int32_t>& values) override;

protected:
    CDdmPositionAdapter(IDeviceModelMgr* manager, WORD item, const char* feature)
        : CDdmAdapter(manager, 0, 4), item_(item), feature_(feature)
    {
    }

private:
    WORD item_;
    const char* feature_;
};

// Every item of the description's feature table.
class CDdmAdapter_SimpleMap : public CDdmAdapter {
public:
    CDdmAdapter_SimpleMap(IDeviceModelMgr* manager, CDdmFeature* features);

    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    HRESULT SetFontW(WORD id, const LOGFONTW* font) override;
    HRESULT SetFontA(WORD id, const LOGFONTA* font) override;
    HRESULT GetFontW(WORD id, LOGFONTW* font) override;
    HRESULT GetFontA(WORD id, LOGFONTA* font) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
    DWORD GetValueSize(WORD id, std::int32_t* valueClass) override;
    bool GetValueList(WORD id, std::vector<std::int32_t>& values) override;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    bool GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize) override;

private:
    CDdmFeature* features_;
};

// A LOGFONTA with the fields of a LOGFONTW and its face name in the ANSI
// code page (cut to the 32-byte field, NUL-ended), and back.
void LogfontWToA(const LOGFONTW& wide, LOGFONTA& ansi);
void LogfontAToW(const LOGFONTA& ansi, LOGFONTW& wide);

}  // namespace Kvpf
