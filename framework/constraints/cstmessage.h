// Message boxes built from resource texts, and the base of the numbered
// constraint messages.
//
// Every conflict, limit or confirmation the settings model reports to the
// user is a modal box whose caption and body are string ids of the resource
// libraries, fetched through the data manager each time a box is built, with
// feature and option display names inserted. No text lives here.
//
//   CMessage            one box: caption, body pieces (a template and its
//                       inserts each), shown with MessageBoxW, or with
//                       SHMessageBoxCheckW when the user may suppress it.
//   CCstMessage         base of the numbered messages (cstmessages.h): the
//                       data manager, the resource-library list and the
//                       owner window, and the display texts of a setting.
//   CCstMessageCreator  hands the constraint actions a message by name or by
//                       action code without their knowing the classes.
//
// Error style: results are the boxes' button ids (IDOK 1, IDCANCEL 2, IDYES
// 6, IDNO 7) and 0 when no box could be shown, or Booleans where a message
// answers consent; nothing throws. A resource id that no library holds gives
// an empty caption or piece and the box is still shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cstrecords.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// The styles the messages use.
inline constexpr UINT kMessageStyleWarning = 48;   // OK, exclamation icon
inline constexpr UINT kMessageStyleOkCancel = 65;  // OK and Cancel, information icon
inline constexpr UINT kMessageStyleYesNo = 68;     // Yes and No, information icon

// A feature keyword and an option keyword, as the user-interface code lists
// settings for a message.
struct FeatureOptionPair {
    std::string feature;
    std::string option;

    bool operator==(const FeatureOptionPair&) const = default;
};

using FeatureOptionPairList = std::vector<FeatureOptionPair>;

// An ordered, read-only list of references to (feature, option) keywords:
// the entries of a constraint record (final solutions, causes) or a list of
// pairs. It refers to the caller's list, which must outlive it; messages
// only read the two keywords.
class FeatureOptionRefList {
public:
    FeatureOptionRefList() = default;
    FeatureOptionRefList(const CstEntryList& entries);        // NOLINT(google-explicit-constructor)
    FeatureOptionRefList(const FeatureOptionPairList& pairs); // NOLINT(google-explicit-constructor)

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::string& Feature(std::size_t index) const { return *items_.at(index).first; }
    const std::string& Option(std::size_t index) const { return *items_.at(index).second; }

private:
    std::vector<std::pair<const std::string*, const std::string*>> items_;
};

using MessageInserts = std::vector<std::u16string>;

// One piece of a message body: a template in the message-insert syntax (%1
// for the first insert, %2 for the second...) or plain text, and its inserts.
struct MessagePiece {
    std::u16string text;
    MessageInserts inserts;
};

// One message box: construct with the style, load the caption, add pieces in
// the order they are to read, show.
class CMessage {
public:
    CMessage(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, UINT style);
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;
    virtual ~CMessage();

    virtual void SetCaption(const std::u16string& text);
    // Resource text `id`; a missing id leaves the caption as it was.
    virtual void LoadCaption(DWORD id);
    // Appends a piece with the text and a copy of the inserts.
    virtual void AddTextString(const std::u16string& text, const MessageInserts& inserts);
    // Appends a piece with resource text `id` (empty when missing).
    virtual void AddText(DWORD id, const MessageInserts& inserts);
    // MessageBoxW with the composed body; its answer.
    virtual int Show();
    // SHMessageBoxCheckW with the composed body and a line feed after it: a
    // box the user may suppress under `valueName`, after which the call
    // answers `defaultResult` at once.
    virtual int ShowWithCheck(int defaultResult, const std::u16string& valueName);

    // The pieces' texts in order, each formatted with its inserts; a piece
    // without inserts is taken as it is, and a piece whose formatting fails
    // is shown unformatted.
    std::u16string ComposeBody() const;
    const std::u16string& GetCaption() const { return caption_; }

private:
    IDataMgr& dataMgr_;
    std::u16string stringDll_;
    HWND owner_;
    UINT style_;
    std::u16string caption_;
    std::vector<MessagePiece> pieces_;
};

// Replaces a display text that holds variants (a head, then key and text
// sections, each element ended by a carriage return) by the section of the
// key; a text without variants is left unchanged. A text whose sections
// cannot be read to their end gives its head. The section keeps only what
// stands before a line feed: the variants of single controls that follow
// it are not a message's.
void SelectTextSection(std::u16string& text, const std::string& key);

// The settings named as the constraint messages name them, "NAME: VALUE"
// joined by ", " (a name with its controls' variants by its first line); a
// setting without texts is left out.
std::u16string NameSettings(IDataMgr& dataMgr, const CstEntryList& settings, HWND window);

// The base of the numbered messages. The base shows nothing.
class CCstMessage {
public:
    CCstMessage(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    CCstMessage(const CCstMessage&) = delete;
    CCstMessage& operator=(const CCstMessage&) = delete;
    virtual ~CCstMessage();

    // The base: no box, 0.
    virtual int Show();
    // The base: no box, true.
    virtual bool ShowForList(const FeatureOptionRefList& pairs);
    // The base: no box, true.
    virtual bool ShowForFeature(const std::string& feature, const std::string& option,
                                const FeatureOptionRefList& pairs);
    // Appends the feature's and the option's display texts; false, and
    // nothing appended, for a feature without a display name or one that
    // "@CM_NoConstraintMessageFeatures" keeps out of messages.
    virtual bool BuildFeatureText(const std::string& feature, const std::string& option,
                                  std::vector<std::u16string>& texts);
    // The feature's display name, its head section, without accelerators.
    virtual void GetFeatureText(const std::string& feature, std::u16string& text);
    // "*MinLength:" (or "0") and "*MaxLength:"; false, and the maximum left
    // as it was, when the feature has no maximum.
    virtual bool GetLengthLimits(const std::string& feature, std::u16string& minimum, std::u16string& maximum);
    virtual IDataMgr& GetDataMgr();
    virtual const std::u16string& GetStringDllName();
    virtual HWND GetOwnerWindow();

private:
    IDataMgr& dataMgr_;
    std::u16string stringDll_;
    HWND owner_;
};

// The factory of the messages that the constraint actions show. Built on the
// stack by whoever changes a setting through the constraint engine; every
// message it creates copies its three fields and belongs to the caller.
class CCstMessageCreator {
public:
    CCstMessageCreator(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner);
    CCstMessageCreator(const CCstMessageCreator&) = delete;
    CCstMessageCreator& operator=(const CCstMessageCreator&) = delete;
    virtual ~CCstMessageCreator();

    // "WARNING_113" and "WARNING_115" give their messages; any other name a
    // plain message that shows nothing. Null when memory runs out.
    virtual std::unique_ptr<CCstMessage> CreateByName(const std::string& name);
    // By action code: 5 message 07, 4 message 08, 3 message 08 with check
    // box, 2 message 16 with an empty list, any other a plain message. The
    // name is not looked at here. Null when memory runs out.
    virtual std::unique_ptr<CCstMessage> CreateByType(std::int32_t kind, const std::string& name);

protected:
    IDataMgr& GetDataMgr() { return dataMgr_; }
    const std::u16string& GetStringDllName() const { return stringDll_; }
    HWND GetOwnerWindow() const { return owner_; }

private:
    IDataMgr& dataMgr_;
    std::u16string stringDll_;
    HWND owner_;
};

}  // namespace Kvpf
