// The numbered constraint messages. Each message number has a class of its
// own, named CCstMessage_ and the number; all derive from CCstMessage and
// build one CMessage box per call: a caption and body pieces by resource id,
// with inserts made of display texts, length limits, numbers or the caller's
// texts. The constraint actions get theirs from CCstMessageCreator; the
// pages and dialogs build the others where they find the conflict or limit.
//
// Names in the comments below:
//   texts of a pair   the feature's and the option's display texts
//                     (BuildFeatureText); a piece needing them is left out
//                     when they cannot be built;
//   per pair          the list line (text 4106) once for each listed pair
//                     whose texts can be built;
//   min, max          GetLengthLimits of the feature;
//   consent           true when the box answers OK or Yes.
// Messages that name the pair being changed show nothing and refuse when that
// pair has no texts.
//
// Error style: as CCstMessage (button ids, 0 when no box could be shown, or
// consent); -1 from messages 26, 34 and 35 when their inner message cannot
// be allocated.
#pragma once

#include <cstdint>
#include <string>

#include "cstmessage.h"

namespace Kvpf {

// Messages whose only fields are the base's: the operations follow the
// number in the macro's arguments.
#define KVPF_CST_MESSAGE(Number, ...)                                                                       \
    class CCstMessage_##Number : public CCstMessage {                                                       \
    public:                                                                                                 \
        using CCstMessage::CCstMessage;                                                                     \
        __VA_ARGS__                                                                                         \
    };

// --- Fixed boxes: one text, no inserts; Show answers the button.
#define KVPF_FIXED_CST_MESSAGE(Number) KVPF_CST_MESSAGE(Number, int Show() override;)
KVPF_FIXED_CST_MESSAGE(31)
KVPF_FIXED_CST_MESSAGE(44)
KVPF_FIXED_CST_MESSAGE(50)
KVPF_FIXED_CST_MESSAGE(51)
KVPF_FIXED_CST_MESSAGE(68)
KVPF_FIXED_CST_MESSAGE(70)
KVPF_FIXED_CST_MESSAGE(75)
KVPF_FIXED_CST_MESSAGE(76)
KVPF_FIXED_CST_MESSAGE(78)
KVPF_FIXED_CST_MESSAGE(79)
KVPF_FIXED_CST_MESSAGE(80)
KVPF_FIXED_CST_MESSAGE(81)
KVPF_FIXED_CST_MESSAGE(87)
KVPF_FIXED_CST_MESSAGE(104)
KVPF_FIXED_CST_MESSAGE(106)
KVPF_FIXED_CST_MESSAGE(107)
KVPF_FIXED_CST_MESSAGE(108)
KVPF_FIXED_CST_MESSAGE(109)
KVPF_FIXED_CST_MESSAGE(110)
KVPF_FIXED_CST_MESSAGE(111)
KVPF_FIXED_CST_MESSAGE(112)
KVPF_FIXED_CST_MESSAGE(113)  // a resolution that would change a locked setting
KVPF_FIXED_CST_MESSAGE(114)
KVPF_FIXED_CST_MESSAGE(115)  // the same, where a locked setting is an installable option
KVPF_FIXED_CST_MESSAGE(116)
#undef KVPF_FIXED_CST_MESSAGE

// --- Caption and text chosen by the caller; Show answers the button.

// Text with the caller's insert; the style is the caller's (48 in all uses).
class CCstMessage_10 : public CCstMessage {
public:
    CCstMessage_10(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::u16string& insert,
                   UINT style = kMessageStyleWarning);
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId);

private:
    const std::u16string& insert_;
    UINT style_;
};

// OK box with the text alone.
KVPF_CST_MESSAGE(32, using CCstMessage::Show; virtual int Show(DWORD captionId, DWORD textId);)

// Yes/No box with the text alone.
KVPF_CST_MESSAGE(94, using CCstMessage::Show; virtual int Show(DWORD captionId, DWORD textId);)

// Yes/No box; the text holds the caller's text.
KVPF_CST_MESSAGE(97,
                 using CCstMessage::Show;
                 virtual int Show(DWORD captionId, DWORD textId, const std::u16string& text);)

// OK/Cancel box with the text alone.
KVPF_CST_MESSAGE(102, using CCstMessage::Show; virtual int Show(DWORD captionId, DWORD textId);)

// --- Inserts from settings, limits and the caller's data.

// A value out of range: the label (cut before its "[min~max]" suffix), the
// minimum and the maximum.
KVPF_CST_MESSAGE(01,
                 using CCstMessage::Show;
                 virtual int Show(const std::u16string& label, const std::u16string& minimum,
                     const std::u16string& maximum);)

// A selection that is not allowed: the changed pair, then the first pair of
// each feature among the causes; consent.
KVPF_CST_MESSAGE(07,
                 bool ShowForFeature(const std::string& feature, const std::string& option,
                     const FeatureOptionRefList& pairs) override;)

// A job type whose user id is empty: the pair, then the user-id field.
KVPF_CST_MESSAGE(07_forNullUserID,
                 using CCstMessage::Show;
                 virtual bool Show(const std::string& feature, const std::string& option);)

// Asks before other settings change: the changed pair, the pairs of the first
// list (causes), text 4015, the pairs of the second list (solutions); the
// changed feature's own pairs are left out. Yes/No; consent.
class CCstMessage_08 : public CCstMessage {
public:
    CCstMessage_08(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    using CCstMessage::Show;
    virtual bool Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& first,
                      const FeatureOptionRefList& second);
    // Shows the composed box; its button.
    virtual int ShowBox(CMessage& box);

protected:
    UINT GetStyle() const { return style_; }

private:
    UINT style_;
};

// Message 08 that the user may suppress per printer (by its "PRNID"), unless
// "WarningDisplaying" is locked at "Show". "wmName" is named as "Watermark".
class CCstMessage_08_WithCheck : public CCstMessage_08 {
public:
    using CCstMessage_08::CCstMessage_08;
    void GetFeatureText(const std::string& feature, std::u16string& text) override;
    int ShowBox(CMessage& box) override;
};

// Informs about settings changed with the selection. From the engine
// (ShowForFeature) it lists the solutions except the changed pair and
// answers true; from the pages it lists its own copy of their pairs.
class CCstMessage_16 : public CCstMessage {
public:
    CCstMessage_16(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,
                   const FeatureOptionRefList& pairs = {});
    int Show() override;
    bool ShowForFeature(const std::string& feature, const std::string& option,
                        const FeatureOptionRefList& pairs) override;
    void GetFeatureText(const std::string& feature, std::u16string& text) override;
    // Every pair of the list under the given caption and text; the button.
    virtual int ShowList(DWORD captionId, DWORD textId, const FeatureOptionRefList& pairs);
    // A value chosen that other settings overrode: the feature and the value
    // chosen, the settings that decide it, then the changes made to match
    // them.
    virtual int ShowOverruled(const std::string& feature, const std::string& option,
                              const FeatureOptionRefList& causes, const FeatureOptionRefList& changes);

private:
    FeatureOptionPairList pairs_;
};

// --- Messages over a feature, or a feature and a value of the caller.
// The operations follow the feature in the macro's arguments.
#define KVPF_FEATURE_CST_MESSAGE(Number, ...)                                                               \
    class CCstMessage_##Number : public CCstMessage {                                                       \
    public:                                                                                                 \
        CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,                \
                             const std::string& feature);                                                   \
        __VA_ARGS__                                                                                         \
                                                                                                            \
    private:                                                                                                \
        const std::string& feature_;                                                                        \
    };
// A text of the wrong length: the label, min and max of the feature.
KVPF_FEATURE_CST_MESSAGE(05, using CCstMessage::Show; virtual int Show(const std::u16string& label);)
KVPF_FEATURE_CST_MESSAGE(24, int Show() override;)  // the feature, min, max and half of max
// Asks about the feature's current value (Show) or a given one; OK/Cancel.
KVPF_FEATURE_CST_MESSAGE(36, int Show() override; virtual int ShowValue(const std::u16string& value);)
KVPF_FEATURE_CST_MESSAGE(41, int Show() override;)  // the feature, min and max
KVPF_FEATURE_CST_MESSAGE(54, int Show() override;)  // the feature, min and max (single-byte text)
// Caption and text of the caller; the text names the feature.
KVPF_FEATURE_CST_MESSAGE(90, using CCstMessage::Show; virtual int Show(DWORD captionId, DWORD textId);)
#undef KVPF_FEATURE_CST_MESSAGE

#define KVPF_FEATURE_VALUE_CST_MESSAGE(Number, Operation)                                                   \
    class CCstMessage_##Number : public CCstMessage {                                                       \
    public:                                                                                                 \
        CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,                \
                             const std::string& feature, const std::u16string& value);                      \
        Operation override;                                                                                 \
                                                                                                            \
    private:                                                                                                \
        const std::string& feature_;                                                                        \
        std::u16string value_;                                                                              \
    };
KVPF_FEATURE_VALUE_CST_MESSAGE(30, int Show())  // the feature and the value; OK/Cancel
KVPF_FEATURE_VALUE_CST_MESSAGE(57, int Show())  // the feature and the value
// The feature and the value, every pair, the value again; OK/Cancel, consent.
KVPF_FEATURE_VALUE_CST_MESSAGE(59, bool ShowForList(const FeatureOptionRefList& pairs))
// The feature and the value, every pair; true.
KVPF_FEATURE_VALUE_CST_MESSAGE(60, bool ShowForList(const FeatureOptionRefList& pairs))
KVPF_FEATURE_VALUE_CST_MESSAGE(61, bool ShowForList(const FeatureOptionRefList& pairs))
#undef KVPF_FEATURE_VALUE_CST_MESSAGE

// The pair and the pairs of the list under the given ids (4129/4132 by
// default); 0 without a box when the pair has no texts.
KVPF_CST_MESSAGE(25,
                 using CCstMessage::Show;
                 virtual int ShowWithIds(DWORD captionId, DWORD textId, const std::string& feature,
                     const std::string& option, const FeatureOptionRefList& pairs);
                 virtual int Show(const std::string& feature, const std::string& option,
                     const FeatureOptionRefList& pairs);)

// The feature and a number.
class CCstMessage_29 : public CCstMessage {
public:
    CCstMessage_29(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   std::int32_t number);
    int Show() override;

private:
    const std::string& feature_;
    std::int32_t number_;
};

// --- Messages that show another message: each call builds it from second
// copies of the data manager, the library list and the owner window.
#define KVPF_INNER_CST_MESSAGE(Number, ...)                                                                 \
    class CCstMessage_##Number : public CCstMessage {                                                       \
    public:                                                                                                 \
        CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);               \
        using CCstMessage::Show;                                                                            \
        __VA_ARGS__                                                                                         \
                                                                                                            \
    private:                                                                                                \
        IDataMgr& innerDataMgr_;                                                                            \
        std::u16string innerStringDll_;                                                                     \
        HWND innerOwner_;                                                                                   \
    };
// Message 25 under 4133/4134.
KVPF_INNER_CST_MESSAGE(26, virtual int Show(const std::string& feature, const std::string& option,
                                            const FeatureOptionRefList& pairs);)
KVPF_INNER_CST_MESSAGE(34, virtual int Show(const FeatureOptionRefList& pairs);)  // message 16's list under 4135/4136
KVPF_INNER_CST_MESSAGE(35, virtual int Show(const FeatureOptionRefList& pairs);)  // message 16's list under 4137/4138
#undef KVPF_INNER_CST_MESSAGE

// A job type whose mailbox number is empty: the pair, then the mailbox field.
KVPF_CST_MESSAGE(42_forNullMailboxNumber,
                 using CCstMessage::Show;
                 virtual bool Show(const std::string& feature, const std::string& option);)

// A retrieved job whose document name is empty: the text of the given id and
// the document-type feature, then the document-name field.
KVPF_CST_MESSAGE(42_forNullDocName,
                 using CCstMessage::Show;
                 virtual bool Show(DWORD textId, const std::string& feature);)

// The limits of "FormFolder" and the maximum of "FormName".
KVPF_CST_MESSAGE(48, int Show() override;)

// The feature, a number and max.
KVPF_CST_MESSAGE(55, using CCstMessage::Show; virtual int Show(const std::string& feature, std::int32_t number);)

// The feature, then one list line of the two texts.
KVPF_CST_MESSAGE(86,
                 using CCstMessage::Show;
                 virtual int Show(const std::string& feature, const std::u16string& first,
                     const std::u16string& second);)

// The feature and its maximum.
KVPF_CST_MESSAGE(96, using CCstMessage::Show; virtual int Show(const std::string& feature);)

// The caller's text.
KVPF_CST_MESSAGE(98, using CCstMessage::Show; virtual int Show(const std::u16string& text);)

// The number of shared custom forms allowed; OK/Cancel, consent.
KVPF_CST_MESSAGE(99,
                 bool ShowForFeature(const std::string& feature, const std::string& option,
                     const FeatureOptionRefList& pairs) override;)

// The number of shared or local custom forms allowed, by "ShareCustomForm";
// true, or false without a box when that setting cannot be read.
KVPF_CST_MESSAGE(100,
                 bool ShowForFeature(const std::string& feature, const std::string& option,
                     const FeatureOptionRefList& pairs) override;)

#undef KVPF_CST_MESSAGE

}  // namespace Kvpf
