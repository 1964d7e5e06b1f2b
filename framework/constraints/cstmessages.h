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

// --- Fixed boxes: one text, no inserts; Show answers the button.
#define KVPF_FIXED_CST_MESSAGE(Number)                                                   \
    class CCstMessage_##Number : public CCstMessage {                                    \
    public:                                                                              \
        using CCstMessage::CCstMessage;                                                  \
        int Show() override;                                                             \
    };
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
class CCstMessage_32 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId);
};

// OK box; the text names the feature.
class CCstMessage_90 : public CCstMessage {
public:
    CCstMessage_90(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId);

private:
    const std::string& feature_;
};

// Yes/No box with the text alone.
class CCstMessage_94 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId);
};

// Yes/No box; the text holds the caller's text.
class CCstMessage_97 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId, const std::u16string& text);
};

// OK/Cancel box with the text alone.
class CCstMessage_102 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(DWORD captionId, DWORD textId);
};

// --- Inserts from settings, limits and the caller's data.

// A value out of range: the label (cut before its "[min~max]" suffix), the
// minimum and the maximum.
class CCstMessage_01 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(const std::u16string& label, const std::u16string& minimum, const std::u16string& maximum);
};

// A text of the wrong length: the label, min and max of the feature.
class CCstMessage_05 : public CCstMessage {
public:
    CCstMessage_05(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    using CCstMessage::Show;
    virtual int Show(const std::u16string& label);

private:
    const std::string& feature_;
};

// A selection that is not allowed: the changed pair, then the first pair of
// each feature among the causes; consent.
class CCstMessage_07 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    bool ShowForFeature(const std::string& feature, const std::string& option,
                        const FeatureOptionRefList& pairs) override;
};

// A job type whose user id is empty: the pair, then the user-id field.
class CCstMessage_07_forNullUserID : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual bool Show(const std::string& feature, const std::string& option);
};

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

private:
    FeatureOptionPairList pairs_;
};

// min, max and half of max of the feature.
class CCstMessage_24 : public CCstMessage {
public:
    CCstMessage_24(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    int Show() override;

private:
    const std::string& feature_;
};

// The pair and the pairs of the list under the given ids (4129/4132 by
// default); 0 without a box when the pair has no texts.
class CCstMessage_25 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int ShowWithIds(DWORD captionId, DWORD textId, const std::string& feature, const std::string& option,
                            const FeatureOptionRefList& pairs);
    virtual int Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& pairs);
};

// Message 25 under 4133/4134.
class CCstMessage_26 : public CCstMessage {
public:
    CCstMessage_26(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    using CCstMessage::Show;
    virtual int Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& pairs);

private:
    IDataMgr& innerDataMgr_;
    std::u16string innerStringDll_;
    HWND innerOwner_;
};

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

// The feature and a value; OK/Cancel.
class CCstMessage_30 : public CCstMessage {
public:
    CCstMessage_30(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   const std::u16string& value);
    int Show() override;

private:
    const std::string& feature_;
    std::u16string value_;
};

// Message 16's list under 4135/4136.
class CCstMessage_34 : public CCstMessage {
public:
    CCstMessage_34(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    using CCstMessage::Show;
    virtual int Show(const FeatureOptionRefList& pairs);

private:
    IDataMgr& innerDataMgr_;
    std::u16string innerStringDll_;
    HWND innerOwner_;
};

// Message 16's list under 4137/4138.
class CCstMessage_35 : public CCstMessage {
public:
    CCstMessage_35(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    using CCstMessage::Show;
    virtual int Show(const FeatureOptionRefList& pairs);

private:
    IDataMgr& innerDataMgr_;
    std::u16string innerStringDll_;
    HWND innerOwner_;
};

// Asks about the feature's current value (Show) or a given one; OK/Cancel.
class CCstMessage_36 : public CCstMessage {
public:
    CCstMessage_36(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    int Show() override;
    virtual int ShowValue(const std::u16string& value);

private:
    const std::string& feature_;
};

// The feature, min and max.
class CCstMessage_41 : public CCstMessage {
public:
    CCstMessage_41(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    int Show() override;

private:
    const std::string& feature_;
};

// A job type whose mailbox number is empty: the pair, then the mailbox field.
class CCstMessage_42_forNullMailboxNumber : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual bool Show(const std::string& feature, const std::string& option);
};

// A retrieved job whose document name is empty: the text of the given id and
// the document-type feature, then the document-name field.
class CCstMessage_42_forNullDocName : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual bool Show(DWORD textId, const std::string& feature);
};

// The limits of "FormFolder" and the maximum of "FormName".
class CCstMessage_48 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    int Show() override;
};

// The feature, min and max.
class CCstMessage_54 : public CCstMessage {
public:
    CCstMessage_54(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature);
    int Show() override;

private:
    const std::string& feature_;
};

// The feature, a number and max.
class CCstMessage_55 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(const std::string& feature, std::int32_t number);
};

// The feature and a value.
class CCstMessage_57 : public CCstMessage {
public:
    CCstMessage_57(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   const std::u16string& value);
    int Show() override;

private:
    const std::string& feature_;
    std::u16string value_;
};

// The feature and a value, every pair, the value again; OK/Cancel, consent.
class CCstMessage_59 : public CCstMessage {
public:
    CCstMessage_59(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   const std::u16string& value);
    bool ShowForList(const FeatureOptionRefList& pairs) override;

private:
    const std::string& feature_;
    std::u16string value_;
};

// The feature and a value, every pair; true.
class CCstMessage_60 : public CCstMessage {
public:
    CCstMessage_60(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   const std::u16string& value);
    bool ShowForList(const FeatureOptionRefList& pairs) override;

private:
    const std::string& feature_;
    std::u16string value_;
};

// As message 60 with its own texts.
class CCstMessage_61 : public CCstMessage {
public:
    CCstMessage_61(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, const std::string& feature,
                   const std::u16string& value);
    bool ShowForList(const FeatureOptionRefList& pairs) override;

private:
    const std::string& feature_;
    std::u16string value_;
};

// The feature, then one list line of the two texts.
class CCstMessage_86 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(const std::string& feature, const std::u16string& first, const std::u16string& second);
};

// The feature and its maximum.
class CCstMessage_96 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(const std::string& feature);
};

// The caller's text.
class CCstMessage_98 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    virtual int Show(const std::u16string& text);
};

// The number of shared custom forms allowed; OK/Cancel, consent.
class CCstMessage_99 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    bool ShowForFeature(const std::string& feature, const std::string& option,
                        const FeatureOptionRefList& pairs) override;
};

// The number of shared or local custom forms allowed, by "ShareCustomForm";
// true, or false without a box when that setting cannot be read.
class CCstMessage_100 : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    bool ShowForFeature(const std::string& feature, const std::string& option,
                        const FeatureOptionRefList& pairs) override;
};

}  // namespace Kvpf
