// The special-pages model: the ordered list of special-page elements that
// the summary list shows, the Add dialogs edit and the checker evaluates,
// with its undo copy, the selection marks, the operation codes the page's
// buttons record, and the stored form "SpecialPagesSummary".
//
// One model per integer key, made on first use and kept until the plug-in
// is unloaded: key 0 is the printing preferences being edited, key 1 the
// favourites editor's copy of a stored favourite. GetInstanceMap and
// GetInstance take the special-pages lock; everything else runs on the
// user-interface thread.
//
// Stored form (little-endian, written byte by byte): a 32-bit element
// count, one record per element (cover 14 bytes, insert 17, exception
// pages 16; kind byte, length byte, fields), one 0 byte, zeros up to 8283
// bytes. Options are stored as the ids of their "*Value:" attributes, kept
// in nine id maps filled from the description.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/settingscommands.h"
#include "sppages/spelement.h"
#include "support/pagerecordlist.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Operation codes (last and pending operation).
enum SPOperation : std::int32_t {
    kSPOpNone = 0,
    kSPOpAddCovers = 1,
    kSPOpAddInserts = 2,
    kSPOpAddExceptions = 3,
    kSPOpEdit = 4,
    kSPOpDelete = 5,
    kSPOpDeleteAll = 6,
    kSPOpUndoDone = 7,
    kSPOpMove = 8,
};

// Result codes of the editing operations (spediting.cpp).
enum SPEditResult : std::int32_t {
    kSPEditDone = 0,
    kSPEditRejected = 1,
    // A "Before" insert cannot stand behind a front cover.
    kSPEditBeforeRefused = 2,
    kSPEditTooManyExceptions = 3,
    kSPEditNothingMarked = 4,
    kSPEditWrongKind = 5,
    kSPEditNotFound = 6,
    kSPEditNothingToDo = 7,
};

// Selection kinds of GetSelectionKind: the element kinds, or none/mixed.
inline constexpr std::int32_t kSPSelectionNone = 5;

// The most inserts and exception-page elements a list holds.
inline constexpr std::size_t kSPMaxInserts = 250;
inline constexpr std::size_t kSPMaxExceptions = 250;

// The stored setting (kSpecialPagesSummary) and its fixed size.
inline constexpr DWORD kSummarySize = static_cast<DWORD>(kSpecialPagesBlockSize);
static_assert(kSpecialPagesBlockSize == 4 + 250 * kInsertRecordSize + 250 * kExceptionRecordSize +
                                            2 * kCoverRecordSize + 1);

using SPElementList = std::vector<std::unique_ptr<CSPElement>>;
using SPByteIdMap = std::map<std::uint8_t, std::string>;
// Paper-size ids walk in signed order.
using SPShortIdMap = std::map<std::int16_t, std::string>;

class CSP_ListViewDisplayInfo {
public:
    CSP_ListViewDisplayInfo() = default;
    CSP_ListViewDisplayInfo(const CSP_ListViewDisplayInfo&) = delete;
    CSP_ListViewDisplayInfo& operator=(const CSP_ListViewDisplayInfo&) = delete;
    virtual ~CSP_ListViewDisplayInfo() = default;

    using InstanceMap = std::map<std::int32_t, std::unique_ptr<CSP_ListViewDisplayInfo>>;
    // The process-wide map, made on the first call; its models are freed at
    // process exit under the lock.
    static InstanceMap& GetInstanceMap();
    // The model of the key, made when absent; never another key's model.
    static CSP_ListViewDisplayInfo* GetInstance(InstanceMap& map, const std::int32_t* key);
    // GetInstance of the process-wide map.
    static CSP_ListViewDisplayInfo* GetInstance(std::int32_t key);

    virtual std::int32_t GetLastOperation() const { return lastOperation_; }
    virtual void SetLastOperation(const std::int32_t* code) { lastOperation_ = *code; }
    virtual std::int32_t GetPendingOperation() const { return pendingOperation_; }
    virtual void SetPendingOperation(const std::int32_t* code) { pendingOperation_ = *code; }
    virtual bool DeleteSelectedAndSync(IDataMgr* dataMgr);
    virtual bool DeleteAllAndSync(IDataMgr* dataMgr);
    virtual bool Undo(IDataMgr* dataMgr);
    virtual bool MoveSelectedUp();
    virtual bool MoveSelectedDown();
    virtual bool CanEditSelection() const;
    virtual bool CanMoveUp(IDataMgr* dataMgr) const;
    virtual bool CanMoveDown(IDataMgr* dataMgr) const;
    virtual bool CanUndo(IDataMgr* dataMgr) const;
    virtual bool HasMarkedElement() const;
    virtual bool HasElements() const { return !elements_.empty(); }
    // Fewer than 250 inserts, respectively exception-page elements.
    virtual bool CanAddInsert() const;
    virtual bool CanAddException() const;
    // The kind of the marked elements (1, 2 covers, 3, 4) or 5 for none or
    // mixed; count gets the number of marked elements.
    virtual std::int32_t GetSelectionKind(std::int32_t* count) const;
    // Removes a first "FrontOnly" front cover; true when removed.
    virtual bool RemoveFrontOnlyCover();
    // Front and back cover are selected together.
    virtual void PairCoverMarks();
    virtual bool IsChanged() const { return changed_; }
    // Reads "NumberInSequence"; true when it differs from the one held.
    virtual bool UpdateNumberInSequence(IDataMgr* dataMgr);
    virtual void SetChanged(bool changed) { changed_ = changed; }
    virtual bool GetChanged() const { return changed_; }
    // The held buffer filled from the list, length 8283; null (and length
    // 0) when the list does not fit, and nothing may then be stored.
    virtual const BYTE* Serialize(DWORD* length);
    // Reads "SpecialPagesSummary" and parses it; always true.
    virtual bool Load(IDataMgr* dataMgr);
    // Takes the stored bytes (at most 8283 are read); true when they differ
    // from the held buffer and the list was rebuilt.
    virtual bool Parse(IDataMgr* dataMgr, std::unique_ptr<BYTE[]> buffer, DWORD length);
    // "7" or "7-9" for exception pages; empty for other kinds.
    virtual std::string GetPageRangeText(const CSPElement& element) const;
    // Frees the buffer, empties both lists, operation codes 0, not changed.
    virtual void Reset();
    virtual bool DeleteSelected();
    virtual bool DeleteAll();
    // "CoverOptions" follows the covers of the list ("None" without one).
    virtual void SyncCoverOptions(IDataMgr* dataMgr);
    virtual bool ReadCoverRecord();
    virtual bool ReadInsertRecord();
    virtual bool ReadExceptionRecord();
    virtual bool WriteCoverRecord(BYTE* position, const CSPElement& element);
    virtual bool WriteInsertRecord(BYTE* position, const CSPElement& element);
    virtual bool WriteExceptionRecord(BYTE* position, const CSPElement& element);
    // An element of the undo copy can no longer be made with the current
    // settings.
    virtual bool IsUndoBlocked(IDataMgr* dataMgr) const;

    // Editing from the Add dialogs' settings (spediting.cpp); result codes
    // of SPEditResult. Rejections leave the list and the undo copy as they
    // were.
    virtual std::int32_t RebuildCovers(IDataMgr* dataMgr);
    virtual std::int32_t AddInserts(IDataMgr* dataMgr);
    virtual std::int32_t ApplyInsertEdit(IDataMgr* dataMgr);
    virtual std::int32_t AddExceptions(IDataMgr* dataMgr);
    virtual std::int32_t ApplyExceptionEdit(IDataMgr* dataMgr);
    virtual bool IsInsertPagesChanged(IDataMgr* dataMgr, const CSPElement& insert);
    // Joins page-ordered exception pages of one settings text; 2 (nothing
    // changed) when another element is in the list.
    static std::int32_t MergeSameSettingExceptions(IDataMgr* dataMgr, SPElementList& list);
    // Cuts the pages of `same` out of `others` and moves what is left into
    // `same`, which stays disjoint and in page order.
    static void TrimOverlappedExceptions(SPElementList& others, SPElementList& same);
    // Puts page-ordered exception pages into the list at their places.
    void MergeExceptionsIntoList(SPElementList& exceptions);

    // The undo copy becomes clones of the list, marks included.
    void SaveUndoCopy();
    // Adds or overwrites the nine maps from the description's "*Value:"s.
    void FillOptionMaps(IDataMgr* dataMgr);
    static std::string GetByteIdName(const SPByteIdMap& map, std::uint8_t id);
    static std::string GetShortIdName(const SPShortIdMap& map, std::uint16_t id);
    static std::uint8_t FindByteId(const SPByteIdMap& map, const std::string& keyword);
    static std::uint16_t FindShortId(const SPShortIdMap& map, const std::string& keyword);

    // The size of a custom paper in the units keyword ("210,0 x 297,0 mm").
    static std::u16string FormatCustomSize(std::int32_t width, std::int32_t length, const std::string& units,
                                           IDataMgr* dataMgr);
    // "(3)" after tab paper types (the parentheses' display names and
    // "NumberInSequence"); empty for other types.
    static std::u16string GetTabSuffix(const CSPElement& element, IDataMgr* dataMgr);

    SPElementList& Elements() { return elements_; }
    const SPElementList& Elements() const { return elements_; }
    const SPElementList& UndoCopy() const { return undo_; }
    std::int32_t GetNumberInSequence() const { return numberInSequence_; }
    std::int32_t GetRecordCount() const { return recordCount_; }

private:
    std::int32_t RemoveCovers();
    std::int32_t BuildFrontOnlyCover(IDataMgr* dataMgr);
    std::int32_t BuildBackOnlyCover(IDataMgr* dataMgr);
    std::int32_t BuildBothCovers(IDataMgr* dataMgr);
    // The first element is a front cover, the last a back cover.
    bool HasFrontCover() const;
    bool HasBackCover() const;
    void RemoveLeadingBeforeInserts();
    void AddAfterInsert(std::unique_ptr<CSPElement> insert);
    bool AddBeforeInsert(std::unique_ptr<CSPElement> insert);
    std::size_t CountKind(std::int32_t kind) const;
    // Takes the marked element out and adds it again from the settings
    // with `add`; on a refusal the list is as before, on success the undo
    // copy is the list before the edit.
    std::int32_t ReplaceMarked(IDataMgr* dataMgr, SPElementList::iterator marked,
                               std::int32_t (CSP_ListViewDisplayInfo::*add)(IDataMgr*));

    CSPElement* FirstMarked() const;
    // Positions of the first and last marked element; false when none is.
    bool MarkedRange(std::size_t& first, std::size_t& last) const;
    // Whether every element from `from` through `to` (positions) is an insert
    // with the page text of the first marked element.
    bool AreInsertsOfOnePage(IDataMgr* dataMgr, std::size_t from, std::size_t to) const;

    std::int32_t lastOperation_ = kSPOpNone;
    std::int32_t pendingOperation_ = kSPOpNone;
    bool changed_ = false;
    SPElementList elements_;
    SPElementList undo_;
    std::unique_ptr<BYTE[]> buffer_;
    DWORD bufferSize_ = 0;
    SpecialPagesRecordList records_;
    std::int32_t recordCount_ = 0;
    std::int32_t numberInSequence_ = 1;
    SPByteIdMap coverOptions_;
    SPShortIdMap paperSizes_;
    SPByteIdMap paperColors_;
    SPByteIdMap paperTypes_;
    SPByteIdMap printingOptions_;
    SPByteIdMap insertOptions_;
    SPByteIdMap exceptionDuplex_;
    SPByteIdMap tray8Inserter_;
    SPByteIdMap units_;
};

// The pending operation is an edit of several inserts or exception pages:
// the dialogs then offer to keep each value unchanged.
bool IsEditingSeveral(const CSP_ListViewDisplayInfo& model);

// The first value of the feature's "DefaultOption" attribute (empty for an
// empty default), when it has the attribute.
bool SPFirstDefaultOption(IDataMgr* dataMgr, const std::string& feature, std::string& value);

// The text of the no-change choice of the special papers.
inline constexpr DWORD kSPNoChangeText = 54210;

// The store step of the page's actions: records the operation code and
// writes the serialised list as "SpecialPagesSummary"; false (nothing
// recorded or stored) when the list does not fit or the write fails.
bool StoreSpecialPages(CSP_ListViewDisplayInfo& model, IDataMgr* dataMgr, std::int32_t code);

// The special-pages list's default: the empty list, stored as the page's
// own Delete All stores it (what the reset commands ask for).
void ResetSpecialPagesList(IDataMgr* dataMgr);

}  // namespace Kvpf
