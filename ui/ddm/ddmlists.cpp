// The session's list requests: watermark names, the select, store and delete
// of a watermark, and the per-paper margins entries.
#include <algorithm>
#include <cstring>

#include "ddm/ddmsession.h"
#include "ddm/ddmwatermarks.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "textlimit.h"

namespace Kvpf {

namespace {

// Answers a session's list requests from lists held in memory. Watermarks are loaded into two maps
// by name, changed there by store and delete requests, and written back when the session saves
// them. Margins entries are names of printer options, each telling which paper a set of four
// margin features belongs to. The margin values travel through the session's four margins words,
// which a read request fills and a write request takes its values from. Names are handed out as
// NUL-ended texts in a row with one more NUL at the end, and each size function must count exactly
// what its copy function writes.
constexpr char kOtherSizeMark[] = "_OtherSize";
constexpr char kPaperSizeMark[] = "_PaperSize";
constexpr char kNotDefined[] = "NotDefined";
constexpr char kOtherSizePaper[] = "0";

// The margins words by side, per orientation: word i holds the side
// kSidesPortrait[i] (portrait) or kSidesOther[i] (any other orientation).
constexpr const char* kSidesPortrait[] = {"_Left", "_Top", "_Right", "_Bottom"};
// Same words, turned page: word 0 is the left margin in portrait and the bottom one otherwise. The
// strings are the endings of feature names and are appended to an entry's prefix.
constexpr const char* kSidesOther[] = {"_Bottom", "_Left", "_Top", "_Right"};
// The order the features are read and written in, by their words (left,
// top, bottom, right in portrait; bottom, left, right, top otherwise).
constexpr int kWordOrder[] = {0, 1, 3, 2};

// The NUL-ended text at the start of the data; false without a NUL inside.
bool ReadDataText(const BYTE* data, std::size_t room, std::string& text)
{
    // Comes before strnlen, which must not be given a null pointer.
    if (data == nullptr || room == 0) return false;
    const char* begin = reinterpret_cast<const char*>(data);
    const std::size_t length = strnlen(begin, room);
    // A length equal to the room means that no NUL was met within it. Taking the text anyway would
    // accept a name the sender may have had cut off.
    if (length == room) return false;
    text.assign(begin, length);
    return true;
}

}  // namespace

// --- Watermarks.

void CDdmSession::LoadWatermarks()
{
    // Emptied first so that a second load does not mix with leftovers of the first. The manager
    // must exist here, as it is used without a test.
    predefinedWatermarks_.clear();
    userWatermarks_.clear();
    unreadUserWatermarks_.clear();
    manager_->SetPrinterHandle(printer_);
    DdmLoadWatermarks(*manager_, printer_, predefinedWatermarks_, userWatermarks_, unreadUserWatermarks_);
}

bool CDdmSession::SaveWatermarks()
{
    // Without a manager there is no store to write to, and that counts as success.
    if (!manager_) return true;
    manager_->SetPrinterHandle(printer_);
    // A user watermark that could not be read is not the application's to
    // delete: it stays in the store.
    return DdmSaveUserWatermarks(*manager_, printer_, userWatermarks_, unreadUserWatermarks_);
}

// Every name takes its length plus a NUL, and the list one closing NUL. Names of 1 and 5
// characters need 2 + 6 + 1 = 9 bytes, and an empty list needs 1.
DWORD CDdmSession::WatermarkNamesSize() const
{
    std::size_t size = 1;
    for (const auto* map : {&predefinedWatermarks_, &userWatermarks_})
        for (const auto& [name, record] : *map) size += name.size() + 1;
    return static_cast<DWORD>(size);
}

std::int32_t CDdmSession::GetWatermarkNames(BYTE* data, std::size_t room) const
{
    // The need is at least 1 byte, so a room of 0 ends here before the data pointer is touched.
    if (room < WatermarkNamesSize()) return kDdmTooSmall;
    std::size_t at = 0;
    for (const auto* map : {&predefinedWatermarks_, &userWatermarks_})
        for (const auto& [name, record] : *map) {
            // The copy of size + 1 bytes brings the name's own NUL along. Both maps must be walked
            // as in the size function, or the check above would not bound this write.
            std::memcpy(data + at, name.c_str(), name.size() + 1);
            at += name.size() + 1;
        }
    data[at] = 0;
    return kDdmOk;
}

// Selects (bit 0), stores (bit 1) or deletes (bit 2) a watermark by name. The bits are tried in
// that order and the first one set decides, so flags of 3 select and store nothing. With none of
// the three set the request fails.
std::int32_t CDdmSession::WatermarkRequest(const BYTE* data, std::size_t room, DWORD flags)
{
    std::string name;
    if (!ReadDataText(data, room, name)) return kDdmFailed;
    if ((flags & 1) != 0) {
        const DdmWatermarkRecord* record = nullptr;
        // A predefined watermark wins over a user's one of the same name.
        if (auto found = predefinedWatermarks_.find(name); found != predefinedWatermarks_.end())
            record = &found->second;
        else if (auto user = userWatermarks_.find(name); user != userWatermarks_.end())
            record = &user->second;
        if (record == nullptr) return kDdmNoWatermark;
        if (!manager_ || !DdmApplyWatermark(*manager_, *record)) return kDdmFailed;
        // The request carries the name in the ANSI code page, whereas the option is set in UTF-8.
        // It is set after the record has been applied, so a failed apply does not leave the new
        // name selected.
        if (FAILED(manager_->SetOptionA("wmName", ReencodeAnsiToUtf8(name)))) return kDdmFailed;
        return kDdmOk;
    }
    if ((flags & 2) != 0) {
        // A predefined name cannot be taken over, since a select would go on finding the
        // predefined record first.
        if (!manager_ || predefinedWatermarks_.count(name) != 0) return kDdmFailed;
        // A name the user's store cannot keep is refused now, not at the
        // commit: none, or longer than a watermark's name takes.
        if (name.empty() || IsTextTooLong(*manager_, "wmName", AnsiToWide(name))) return kDdmFailed;
        DdmWatermarkRecord record{};
        if (!DdmCurrentWatermark(*manager_, record)) return kDdmFailed;
        // Stores the manager's current watermark settings, replacing a user watermark of that
        // name. The change stays in the map until SaveWatermarks runs.
        userWatermarks_[name] = record;
        return kDdmOk;
    }
    if ((flags & 4) != 0) {
        // Looks among the user's watermarks alone, so the name of a predefined one gets the answer
        // for an unknown watermark.
        auto found = userWatermarks_.find(name);
        if (found == userWatermarks_.end()) return kDdmNoWatermark;
        userWatermarks_.erase(found);
        return kDdmOk;
    }
    return kDdmFailed;
}

// --- Margins.

void CDdmSession::LoadMarginsEntries()
{
    marginsEntries_.clear();
    // Cleared again on failure, so that a partly filled list is not taken for the whole one.
    if (FAILED(manager_->EnumOptionsToVector("MarginsEntryList", marginsEntries_, 0))) marginsEntries_.clear();
}

// Lists the papers that have margins of their own, as devmode paper numbers in text form. Entries
// not in use or unreadable are left out. The other-size paper "0" closes the list in every case,
// even without a manager.
std::vector<std::string> CDdmSession::MarginsPapers()
{
    std::vector<std::string> papers;
    if (manager_)
        for (const std::string& entry : marginsEntries_) {
            if (entry.find(kOtherSizeMark) != std::string::npos) continue;
            std::string option;
            if (FAILED(manager_->GetOptionA(entry, option)) || option == kNotDefined) continue;
            papers.push_back(MapPaperSizeToDevmode(*manager_, option));
        }
    papers.emplace_back(kOtherSizePaper);
    return papers;
}

DWORD CDdmSession::MarginsListSize()
{
    std::size_t size = 1;
    for (const std::string& paper : MarginsPapers()) size += paper.size() + 1;
    return static_cast<DWORD>(size);
}

std::int32_t CDdmSession::GetMarginsList(BYTE* data, std::size_t room)
{
    // The list is built once and serves for both the check and the copy; building it twice could
    // give two different lengths. With no paper of its own the list is "0", its NUL and the
    // closing NUL, 3 bytes.
    const std::vector<std::string> papers = MarginsPapers();
    std::size_t size = 1;
    for (const std::string& paper : papers) size += paper.size() + 1;
    if (room < size) return kDdmTooSmall;
    std::size_t at = 0;
    for (const std::string& paper : papers) {
        std::memcpy(data + at, paper.c_str(), paper.size() + 1);
        at += paper.size() + 1;
    }
    data[at] = 0;
    return kDdmOk;
}

// The sides of the margins words under the orientation of the session's
// DEVMODE; null when the orientation cannot be read.
const char* const* CDdmSession::MarginsSides()
{
    const char* orientation = nullptr;
    if (FAILED(manager_->GetOptionFromDevmode(DevmodePointer(), DevmodeSize(), "Orientation", &orientation)) ||
        orientation == nullptr)
        return nullptr;
    return std::strcmp(orientation, "Portrait") == 0 ? kSidesPortrait : kSidesOther;
}

// Fills the session's margins words from the four features of an entry. A feature that cannot be
// read ends the loop, and the words read before it already hold their new values. The cast keeps
// the low 16 bits.
std::int32_t CDdmSession::ReadMargins(const std::string& prefix)
{
    const char* const* sides = MarginsSides();
    if (sides == nullptr) return kDdmFailed;
    for (int word : kWordOrder) {
        std::int32_t value = 0;
        if (FAILED(manager_->GetOptionInt(prefix + sides[word], value))) return kDdmFailed;
        margins_[static_cast<std::size_t>(word)] = static_cast<WORD>(value);
    }
    return kDdmOk;
}

// Mirrors ReadMargins with the same sides and order, so words read under one orientation go back
// to the same features as long as the orientation has not changed in between. It stops at the
// first feature that refuses its value.
std::int32_t CDdmSession::WriteMargins(const std::string& prefix)
{
    const char* const* sides = MarginsSides();
    if (sides == nullptr) return kDdmFailed;
    for (int word : kWordOrder)
        if (FAILED(manager_->SetOptionInt(prefix + sides[word], margins_[static_cast<std::size_t>(word)])))
            return kDdmFailed;
    return kDdmOk;
}

std::int32_t CDdmSession::MarginsRequest(const BYTE* data, std::size_t room, DWORD flags)
{
    std::string paper;
    if (!ReadDataText(data, room, paper) || !manager_) return kDdmFailed;
    // The entry of the paper: its features' prefix; an entry of another
    // shape (neither mark) has no margins and is passed over.
    std::string prefix;
    bool found = false, unreadable = false;
    for (const std::string& entry : marginsEntries_) {
        if (entry.find(kOtherSizeMark) != std::string::npos) {
            // The other-size entry serves paper "0" and has the fixed prefix "Margins", so its
            // feature is Margins_Left and so on. For any other paper it is passed over.
            if (paper == kOtherSizePaper) {
                prefix = "Margins";
                found = true;
                break;
            }
            continue;
        }
        const std::size_t mark = entry.find(kPaperSizeMark);
        if (mark == std::string::npos) continue;
        std::string option;
        if (FAILED(manager_->GetOptionA(entry, option))) {
            // The unread entry might be the very one for this paper. Going on could make a write
            // claim a second entry for a paper that already has one, so the whole request fails.
            unreadable = true;
            break;
        }
        if (option == kNotDefined) continue;
        if (MapPaperSizeToDevmode(*manager_, option) == paper) {
            // What stands before the mark is the start of the margin feature names: an entry
            // X_PaperSize leads to X_Left, X_Top and the rest.
            prefix = entry.substr(0, mark);
            found = true;
            break;
        }
    }
    if (unreadable) return kDdmFailed;
    if ((flags & 1) != 0) return found ? ReadMargins(prefix) : kDdmFailed;
    if ((flags & 2) != 0) {
        if (found) return WriteMargins(prefix);
        // A paper without an entry takes the first one whose option is NotDefined. When no entry
        // is free, the request fails.
        for (const std::string& entry : marginsEntries_) {
            const std::size_t mark = entry.find(kPaperSizeMark);
            if (mark == std::string::npos) continue;
            std::string option;
            if (FAILED(manager_->GetOptionA(entry, option))) return kDdmFailed;
            if (option != kNotDefined) continue;
            const std::string size = MapDevmodeToPaperSize(*manager_, paper);
            // The paper has no matching size option, so there is nothing the free entry could be
            // set to. It is told apart from a plain failure by its own result code.
            if (size == kNotDefined) return kDdmNoPaperSize;
            // The entry is given its paper before the margins are written, which ties those values
            // to the paper.
            if (FAILED(manager_->SetOptionA(entry, size))) return kDdmFailed;
            return WriteMargins(entry.substr(0, mark));
        }
        return kDdmFailed;
    }
    if ((flags & 4) != 0) {
        for (const std::string& entry : marginsEntries_) {
            if (entry.find(kPaperSizeMark) == std::string::npos) continue;
            std::string option;
            if (FAILED(manager_->GetOptionA(entry, option))) return kDdmFailed;
            if (option == kNotDefined || MapPaperSizeToDevmode(*manager_, option) != paper) continue;
            // Deleting only marks the entry as free. Its margin features keep their values until
            // another paper takes the entry and writes its own.
            return FAILED(manager_->SetOptionA(entry, kNotDefined)) ? kDdmFailed : kDdmOk;
        }
        return kDdmFailed;
    }
    return kDdmFailed;
}

}  // namespace Kvpf
