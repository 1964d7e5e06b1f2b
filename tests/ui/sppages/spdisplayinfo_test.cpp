// The special-pages model: its stored form, the faults of a stored value it
// survives, and the list operations with their marks, undo and covers.
#include <gtest/gtest.h>

#include <memory>

#include "sppages/checker/spconstraintmgr.h"
#include "sppages/spdisplayinfo.h"
#include "sppages_fixture.h"

namespace {

using Kvpf::CSP_CoverElement;
using Kvpf::CSP_ExceptionElement;
using Kvpf::CSP_InsertElement;
using Kvpf::CSP_ListViewDisplayInfo;
using Kvpf::kSPMarked;
using sptest::CoverRecord;
using sptest::ExceptionRecord;
using sptest::InsertRecord;
using sptest::SummaryOf;

// Drives the special-pages list between its stored bytes and its elements, and through deleting,
// moving and undoing. Stored bytes go through LoadValue into a new model, and Serialized turns the
// list back into bytes; Pages and Marks reduce it to numbers that are easy to compare. A model
// filled by hand needs FillOptionMaps before its elements can be serialised. The parametrised
// classes below reuse this fixture for faulty values and for deletions.
class SPModelTest : public sptest::SpecialPagesTest {
protected:
    // Loads the stored value into a fresh model.
    void LoadValue(const std::vector<BYTE>& value)
    {
        // Replacing the model drops its marks, its undo copy and the bytes it last parsed, so a
        // load starts from the stored value alone.
        data_.summary = value;
        model_sp_ = std::make_unique<CSP_ListViewDisplayInfo>();
        model_sp_->Load(&data_);
    }
    std::vector<BYTE> Serialized()
    {
        DWORD length = 0;
        const BYTE* bytes = model_sp_->Serialize(&length);
        // The bytes are copied out of the model, so they can be passed to LoadValue, which
        // destroys that model. A list that cannot be serialised comes back as an empty vector.
        return bytes == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(bytes, bytes + length);
    }
    std::vector<std::int32_t> Pages()
    {
        std::vector<std::int32_t> pages;
        for (const auto& element : model_sp_->Elements()) pages.push_back(element->GetFirstPage());
        return pages;
    }
    void Mark(std::initializer_list<std::size_t> positions)
    {
        // Loading marks an element by itself, so old marks are cleared before the wanted ones are
        // set.
        for (const auto& element : model_sp_->Elements()) element->SetMark(0);
        for (std::size_t i : positions) model_sp_->Elements()[i]->SetMark(kSPMarked);
    }
    std::vector<std::int32_t> Marks()
    {
        std::vector<std::int32_t> marks;
        for (const auto& element : model_sp_->Elements()) marks.push_back(element->GetMark());
        return marks;
    }

    std::unique_ptr<CSP_ListViewDisplayInfo> model_sp_ = std::make_unique<CSP_ListViewDisplayInfo>();
};

// The length does not shrink with the list: even without elements the value fills the whole
// setting, starting with a count of zero.
TEST_F(SPModelTest, AnEmptyListSerialisesToTheWholeSizeOfZeros)
{
    EXPECT_EQ(Serialized(), std::vector<BYTE>(Kvpf::kSummarySize, 0));
}

TEST_F(SPModelTest, CoverInsertAndBackCoverRoundTripByteForByte)
{
    const std::vector<BYTE> stored = SummaryOf({CoverRecord(1, 3), InsertRecord(3, 1, 2), CoverRecord(2, 3)});
    LoadValue(stored);
    ASSERT_EQ(model_sp_->Elements().size(), 3u);
    EXPECT_EQ(model_sp_->Elements()[1]->GetPage(), 3);
    EXPECT_EQ(model_sp_->Elements()[1]->GetPaperType(), "Recycled");
    EXPECT_EQ(model_sp_->Elements()[2]->GetCoverOption(), "Both");
    const std::vector<BYTE> bytes = Serialized();
    EXPECT_EQ(bytes, stored);
    // A four-byte count comes first, then the 14-byte front cover and the 17-byte insert, so the
    // back cover starts at offset 35 with its kind, 2. Its own 14 bytes bring the records to 45,
    // which puts the end byte at offset 49.
    EXPECT_EQ(bytes[4 + 14 + 17], 2) << "the back cover's record follows the 17-byte insert";
    EXPECT_EQ(bytes[4 + 45], 0) << "the end byte";
    // The first element is marked on load and its cover pairs with the back.
    EXPECT_EQ(Marks(), (std::vector<std::int32_t>{kSPMarked, 0, kSPMarked}));
    EXPECT_EQ(model_.options["CoverOptions"], "Both");
}

TEST_F(SPModelTest, NumbersKeepTheirLowSixteenBitsAndTwoByteIdsSurvive)
{
    // This model was never loaded, so the maps between option names and stored ids have to be
    // filled before Serialize can write the names.
    model_sp_->FillOptionMaps(&data_);
    model_sp_->Elements().push_back(
        std::make_unique<CSP_InsertElement>("After", "SRA3", "White", "Plain", "Off", "Millimeter", 1, 4, 70000, 1, 0));
    LoadValue(Serialized());
    ASSERT_EQ(model_sp_->Elements().size(), 1u);
    // 70000 does not fit into sixteen bits; 70000 - 65536 leaves 4464.
    EXPECT_EQ(model_sp_->Elements()[0]->GetCustomLength(), 4464);
    EXPECT_EQ(model_sp_->Elements()[0]->GetPaperSize(), "SRA3");
}

// Ivory is listed only under SPPaperColor2nd, yet an insert's colour id 1 reads back as Ivory. The
// options of both features answer for the same ids, and the second feature's entry takes
// precedence.
TEST_F(SPModelTest, TheSecondFeatureOfAPairWinsAnIdItShares)
{
    model_.optionLists[{"SPPaperColor2nd", 0}].push_back("Ivory");
    model_.optionAttributes[{"SPPaperColor2nd", "Ivory", "*Value:"}] = {"1"};
    std::vector<BYTE> insert = InsertRecord(2);
    insert[5] = 1;  // paper colour id 1
    LoadValue(SummaryOf({insert}));
    ASSERT_EQ(model_sp_->Elements().size(), 1u);
    EXPECT_EQ(model_sp_->Elements()[0]->GetPaperColor(), "Ivory");
}

TEST_F(SPModelTest, ParsingTheSameBytesAgainKeepsTheListItsMarksAndItsUndoCopy)
{
    const std::vector<BYTE> stored = SummaryOf({InsertRecord(2), InsertRecord(5)});
    LoadValue(stored);
    Mark({1});
    ASSERT_TRUE(model_sp_->DeleteAll());
    auto same = std::make_unique<BYTE[]>(stored.size());
    // The bytes compared are those of the list after DeleteAll, not the ones first loaded. Parse
    // takes ownership of its buffer, hence the separate copy.
    std::memcpy(same.get(), Serialized().data(), stored.size());
    model_sp_->SetChanged(false);
    // False means the bytes match what the model already holds and nothing was read again. A fresh
    // read would lose the undo copy of two elements, and with it the chance to undo.
    EXPECT_FALSE(model_sp_->Parse(&data_, std::move(same), static_cast<DWORD>(stored.size())));
    EXPECT_EQ(model_sp_->UndoCopy().size(), 2u);
    EXPECT_FALSE(model_sp_->IsChanged());
}

struct StoredFaultCase {
    const char* name;
    std::vector<BYTE> value;
    std::vector<std::int32_t> pages;  // of the elements read
};

// The fixture already derives from the gtest base class, so only the parameter interface is added
// to make it usable with TEST_P.
class SPStoredFaultTest : public SPModelTest, public ::testing::WithParamInterface<StoredFaultCase> {};

TEST_P(SPStoredFaultTest, AFaultyStoredValueGivesTheRecordsBeforeTheFaultOrNone)
{
    LoadValue(GetParam().value);
    EXPECT_EQ(Pages(), GetParam().pages);
}

// Byte 1 of a record is its length, 17 for an insert. A smaller value ends the reading after the
// first record; 19 still reads the record and then skips two more bytes.
std::vector<BYTE> WithLengthByte(BYTE length)
{
    std::vector<BYTE> broken = InsertRecord(7);
    broken[1] = length;
    std::vector<BYTE> value = SummaryOf({InsertRecord(3), broken});
    return value;
}

std::vector<BYTE> RunningPastTheEnd()
{
    // The value ends inside the skip the last record's length byte asks for.
    std::vector<BYTE> value = {2, 0, 0, 0};
    // Built by hand because SummaryOf fills the value up to the full size. Here 4 + 17 + 17 gives
    // 38 bytes; the last record starts at 21, and its length of 200 points to 221, far behind the
    // end.
    const std::vector<BYTE> first = InsertRecord(3);
    std::vector<BYTE> last = InsertRecord(9);
    last[1] = 200;
    value.insert(value.end(), first.begin(), first.end());
    value.insert(value.end(), last.begin(), last.end());
    return value;
}

std::vector<BYTE> LongerThanTheSetting()
{
    std::vector<BYTE> value = SummaryOf({InsertRecord(3)});
    // The bytes added behind the setting's size are not zero, so reading on past the counted
    // record would show up as extra elements or a fault.
    value.resize(Kvpf::kSummarySize + 4000, 0x33);
    return value;
}

// A bad length keeps the records before it, but an unknown kind discards the whole list, including
// the good insert of page 3. The four-byte value announces one record and holds none, so it gives
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    Faults, SPStoredFaultTest,
    ::testing::Values(StoredFaultCase{"length_byte_zero", WithLengthByte(0), {3}},
                      StoredFaultCase{"length_byte_short", WithLengthByte(5), {3}},
                      StoredFaultCase{"longer_length_skips_bytes", WithLengthByte(19), {3, 7}},
                      StoredFaultCase{"length_past_the_end", RunningPastTheEnd(), {3}},
                      StoredFaultCase{"value_longer_than_the_setting", LongerThanTheSetting(), {3}},
                      StoredFaultCase{"unknown_kind", SummaryOf({InsertRecord(3), {9, 17}}), {}},
                      StoredFaultCase{"four_bytes", {1, 0, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<StoredFaultCase>& info) { return std::string(info.param.name); });

TEST_F(SPModelTest, AListThatDoesNotFitIsNeitherSerialisedNorStored)
{
    model_sp_->FillOptionMaps(&data_);
    // At 17 bytes each, 600 inserts need 10200 bytes, more than the setting holds.
    for (int i = 0; i < 600; ++i)
        model_sp_->Elements().push_back(
            std::make_unique<CSP_InsertElement>("After", "A4", "White", "Plain", "Off", "Millimeter", 1, i, 0, 0, 0));
    // Starts at 1 so that the zero expected below must have been written by Serialize.
    DWORD length = 1;
    EXPECT_EQ(model_sp_->Serialize(&length), nullptr);
    EXPECT_EQ(length, 0u);
    // A failed store must leave no trace: nothing is written, and the operation passed in is not
    // recorded as the last one.
    EXPECT_FALSE(Kvpf::StoreSpecialPages(*model_sp_, &data_, Kvpf::kSPOpDelete));
    EXPECT_EQ(data_.summaryWrites, 0);
    EXPECT_EQ(model_sp_->GetLastOperation(), Kvpf::kSPOpNone);
}

// The first request for a key creates its model and later requests return the same one, so
// pointers to it stay comparable.
TEST_F(SPModelTest, GetInstanceGivesOneModelPerKey)
{
    auto& map = CSP_ListViewDisplayInfo::GetInstanceMap();
    const std::int32_t zero = 0, one = 1;
    CSP_ListViewDisplayInfo* first = CSP_ListViewDisplayInfo::GetInstance(map, &zero);
    CSP_ListViewDisplayInfo* second = CSP_ListViewDisplayInfo::GetInstance(map, &one);
    EXPECT_NE(first, second);
    EXPECT_EQ(CSP_ListViewDisplayInfo::GetInstance(map, &zero), first);
}

struct SPDeleteCase {
    const char* name;
    std::vector<std::vector<BYTE>> records;
    std::vector<std::size_t> marked;
    std::vector<std::int32_t> pages;  // left
    std::vector<std::int32_t> marks;  // left
};

class SPDeleteTest : public SPModelTest, public ::testing::WithParamInterface<SPDeleteCase> {};

// After a deletion the mark moves to the element behind the deleted ones or, if none follows, to
// the first one left, so the next command still has a selection.
TEST_P(SPDeleteTest, DeletingPassesTheSelectionToTheNextElementOrTheFirst)
{
    LoadValue(SummaryOf(GetParam().records));
    // Clears the mark set by loading. The row's positions are in a vector, which cannot be passed
    // as an initializer list, so the loop below marks them one by one.
    Mark(std::initializer_list<std::size_t>());
    for (std::size_t i : GetParam().marked) model_sp_->Elements()[i]->SetMark(kSPMarked);
    ASSERT_TRUE(model_sp_->DeleteSelectedAndSync(&data_));
    EXPECT_EQ(Pages(), GetParam().pages);
    EXPECT_EQ(Marks(), GetParam().marks);
}

// In the last row the inserts of pages 3 and 4 go, which leaves 2 and 5 with the mark on 5. In the
// first row nothing follows the deleted exception page, so the mark goes back to page 2.
INSTANTIATE_TEST_SUITE_P(
    Deletes, SPDeleteTest,
    ::testing::Values(SPDeleteCase{"last_marks_the_first", {InsertRecord(2), ExceptionRecord(4, 4)}, {1}, {2}, {kSPMarked}},
                      SPDeleteCase{"first_marks_the_next",
                                 {InsertRecord(2), InsertRecord(3), InsertRecord(4)},
                                 {0},
                                 {3, 4},
                                 {kSPMarked, 0}},
                      SPDeleteCase{"a_run_marks_the_element_behind_it",
                                 {InsertRecord(2), InsertRecord(3), InsertRecord(4), InsertRecord(5)},
                                 {1, 2},
                                 {2, 5},
                                 {0, kSPMarked}}),
    [](const ::testing::TestParamInfo<SPDeleteCase>& info) { return std::string(info.param.name); });

TEST_F(SPModelTest, CoversAreSelectedTogetherAndCountAsOneKind)
{
    LoadValue(SummaryOf({CoverRecord(1, 3), InsertRecord(2), CoverRecord(2, 3)}));
    Mark({2});
    // Only the back cover is marked at first; pairing adds the front cover. Both then count as two
    // elements of the one kind kSPFrontCover.
    model_sp_->PairCoverMarks();
    std::int32_t count = 0;
    EXPECT_EQ(model_sp_->GetSelectionKind(&count), Kvpf::kSPFrontCover);
    EXPECT_EQ(count, 2);
    // With an insert among the covers the selection has no common kind and cannot be edited,
    // though the count still covers all three elements.
    model_sp_->Elements()[1]->SetMark(kSPMarked);
    EXPECT_EQ(model_sp_->GetSelectionKind(&count), Kvpf::kSPSelectionNone);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(model_sp_->CanEditSelection());
}

// A move is possible only between neighbouring inserts of the same page. The second insert can go
// up past the first one of page 4 but not down past the exception page, and its mark travels with
// it from position 2 to 1.
TEST_F(SPModelTest, OnlyInsertsOfOnePageMove)
{
    LoadValue(SummaryOf({CoverRecord(1, 1), InsertRecord(4), InsertRecord(4, 1), ExceptionRecord(5, 6)}));
    Mark({1});
    EXPECT_FALSE(model_sp_->CanMoveUp(&data_)) << "behind the front cover";
    EXPECT_TRUE(model_sp_->CanMoveDown(&data_));
    Mark({2});
    EXPECT_TRUE(model_sp_->CanMoveUp(&data_));
    EXPECT_FALSE(model_sp_->CanMoveDown(&data_)) << "before an exception page";
    ASSERT_TRUE(model_sp_->MoveSelectedUp());
    EXPECT_EQ(model_sp_->Elements()[1]->GetPaperType(), "Recycled");
    EXPECT_EQ(Marks(), (std::vector<std::int32_t>{0, kSPMarked, 0, 0}));
}

TEST_F(SPModelTest, UndoOfDeleteAllRestoresTheListAndASecondUndoDoesNothing)
{
    const std::vector<BYTE> stored = SummaryOf({InsertRecord(2), InsertRecord(5), InsertRecord(9)});
    LoadValue(stored);
    ASSERT_TRUE(model_sp_->DeleteAllAndSync(&data_));
    ASSERT_TRUE(Kvpf::StoreSpecialPages(*model_sp_, &data_, Kvpf::kSPOpDeleteAll));
    EXPECT_EQ(data_.summary, std::vector<BYTE>(Kvpf::kSummarySize, 0));
    // An empty list refuses the deletion before a new undo copy is taken; otherwise the three
    // saved elements would be replaced by nothing.
    EXPECT_FALSE(model_sp_->DeleteAll()) << "nothing left to delete";
    EXPECT_EQ(model_sp_->UndoCopy().size(), 3u) << "a refused delete keeps the undo copy";
    EXPECT_TRUE(model_sp_->CanUndo(&data_));
    ASSERT_TRUE(model_sp_->Undo(&data_));
    // Storing the undone list with kSPOpUndoDone ends the chance to undo: the second Undo is
    // refused and the pages stay 2, 5 and 9.
    ASSERT_TRUE(Kvpf::StoreSpecialPages(*model_sp_, &data_, Kvpf::kSPOpUndoDone));
    EXPECT_EQ(data_.summary, stored);
    EXPECT_FALSE(model_sp_->CanUndo(&data_));
    EXPECT_FALSE(model_sp_->Undo(&data_));
    EXPECT_EQ(Pages(), (std::vector<std::int32_t>{2, 5, 9}));
}

TEST_F(SPModelTest, UndoOfAnAddMarksWhereTheAddedElementWas)
{
    LoadValue(SummaryOf({InsertRecord(2), InsertRecord(9)}));
    // The copy has to be taken before the insert is added, since Undo brings back exactly this
    // state.
    model_sp_->SaveUndoCopy();
    model_sp_->Elements().insert(model_sp_->Elements().begin() + 1,
                                 std::make_unique<CSP_InsertElement>("After", "A4", "White", "Plain", "Off",
                                                                     "Millimeter", 1, 5, 0, 0, kSPMarked));
    // Nothing is stored in this test, so the operation Undo relies on is set by hand.
    const std::int32_t added = Kvpf::kSPOpAddInserts;
    model_sp_->SetLastOperation(&added);
    ASSERT_TRUE(model_sp_->Undo(&data_));
    EXPECT_EQ(Pages(), (std::vector<std::int32_t>{2, 9}));
    // The mark ends on the insert of page 2, the element before the removed one; it also carried
    // the mark when the copy was saved.
    EXPECT_EQ(Marks(), (std::vector<std::int32_t>{kSPMarked, 0}));
}

TEST_F(SPModelTest, CoverOptionsFollowTheCoversOfTheList)
{
    model_sp_->Elements().push_back(
        std::make_unique<CSP_InsertElement>("After", "A4", "White", "Plain", "Off", "Millimeter", 1, 2, 0, 0, 0));
    model_sp_->Elements().push_back(std::make_unique<CSP_CoverElement>(
        "BackOnly", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0, Kvpf::kSPBackCover, 0));
    // Editing the elements directly does not touch the option, so the sync is called after each
    // change. A lone back cover gives "BackOnly" even behind an insert, and a list without covers
    // gives "None".
    model_sp_->SyncCoverOptions(&data_);
    EXPECT_EQ(model_.options["CoverOptions"], "BackOnly");
    model_sp_->Elements().clear();
    model_sp_->SyncCoverOptions(&data_);
    EXPECT_EQ(model_.options["CoverOptions"], "None");
}

TEST_F(SPModelTest, UndoIsBlockedWhileAnUndoneElementsPaperIsConstrained)
{
    LoadValue(SummaryOf({InsertRecord(2, 1)}));
    ASSERT_TRUE(model_sp_->DeleteAll());
    const std::int32_t deleted = Kvpf::kSPOpDeleteAll;
    model_sp_->SetLastOperation(&deleted);
    EXPECT_TRUE(model_sp_->CanUndo(&data_));
    // The deleted insert's paper type is Recycled, so its code 8 blocks the undo. CanUndo asks the
    // shared constraint manager, which notices the new code only after Refresh.
    data_.constraints.optionCodes["SPPaperType"]["Recycled"] = 8;
    Kvpf::CSPConstraintMgr::GetInstance()->Refresh(&data_);
    EXPECT_FALSE(model_sp_->CanUndo(&data_));
    data_.constraints.optionCodes.clear();
    // Besides allowing the undo again, this leaves the shared manager without constraints, so
    // later tests are not affected by the code set here.
    Kvpf::CSPConstraintMgr::GetInstance()->Refresh(&data_);
    EXPECT_TRUE(model_sp_->CanUndo(&data_));
}

}  // namespace
