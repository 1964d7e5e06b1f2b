// Document-property files: made in the user's temporary folder, indexed
// with their owner window, deleted once the owner is gone and the file is
// old, and nothing else deleted whatever the index names.
#include "base/docpropertyfile.h"

#include <gtest/gtest.h>

#include <string>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "support/machine_root.h"
#include "ui/fixtures/ui_host_fixture.h"
#include "win/files.h"
#include "win/user.h"
#include "win/window.h"

namespace {

constexpr long long kDay = 24LL * 60 * 60;

class DocPropFileTest : public uitest::SamplePrinterUiTest {
protected:
    void TearDown() override
    {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        SamplePrinterUiTest::TearDown();
    }

    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    bool Indexed(Kvpf::CDocPropFile& files, const std::u16string& path)
    {
        std::vector<std::u16string> names;
        Kvpf::CCurrentUserRegAccess(files.IndexKeyPath()).EnumValueNames(names);
        return std::find(names.begin(), names.end(), path) != names.end();
    }

    HWND owner_ = CreateWindowExW(0, u"#32770", u"Application", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
};

TEST_F(DocPropFileTest, NewFileIsAKvTempFileIndexedWithItsTopLevelOwner)
{
    Kvpf::CDocPropFile files(printer_.get());
    EXPECT_FALSE(Kvpf::CCurrentUserRegAccess(files.IndexKeyPath()).KeyExists());
    files.CleanUp();  // nothing to do without the index

    const HWND child = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, owner_, nullptr, nullptr, nullptr);
    std::u16string path;
    files.CreateTempFileName(path, child);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(Kvpf::IsOwnDocPropFile(path)) << machine::ToUtf8(path);
    EXPECT_TRUE(files.IndexKeyPath().ends_with(u"\\TempFile"));

    BYTE entry[16] = {};
    DWORD length = sizeof entry;
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess(files.IndexKeyPath()).ReadBinary(path, entry, length));
    EXPECT_EQ(length, 16u);
    std::uint64_t window = 0;
    for (int i = 0; i < 8; ++i) window |= std::uint64_t{entry[i]} << (8 * i);
    EXPECT_EQ(window, reinterpret_cast<std::uint64_t>(owner_)) << "the top-level window owns the file";
}

// The age and owner of a file decide; a deleted file only loses its value.
TEST_F(DocPropFileTest, CleanUpDeletesOnlyOldFilesWhoseOwnerIsGone)
{
    Kvpf::CDocPropFile files(printer_.get());
    const HWND gone = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    std::u16string kept, young, old, removedByHand;
    files.CreateTempFileName(kept, owner_);
    files.CreateTempFileName(young, gone);
    files.CreateTempFileName(old, gone);
    files.CreateTempFileName(removedByHand, owner_);
    ASSERT_FALSE(kept.empty() || young.empty() || old.empty() || removedByHand.empty());
    DestroyWindow(gone);
    testsupport::ShiftLastWriteTime(kept, -30 * kDay);
    testsupport::ShiftLastWriteTime(young, -4 * kDay);
    testsupport::ShiftLastWriteTime(old, -6 * kDay);
    DeleteFileW(removedByHand.c_str());

    files.CleanUp();
    EXPECT_TRUE(Exists(kept) && Indexed(files, kept)) << "its owner is still there, however old";
    EXPECT_TRUE(Exists(young) && Indexed(files, young)) << "four days old";
    EXPECT_FALSE(Exists(old));
    EXPECT_FALSE(Indexed(files, old));
    EXPECT_FALSE(Indexed(files, removedByHand));
}

// The index is the user's own registry, which anything may have written:
// an entry naming another file never makes CleanUp delete that file.
TEST_F(DocPropFileTest, CleanUpNeverDeletesAFileThatIsNotItsOwn)
{
    Kvpf::CDocPropFile files(printer_.get());
    const std::u16string document = u"C:\\Users\\Public\\Documents\\report.doc";
    testsupport::WriteFile(document, "keep me");
    testsupport::ShiftLastWriteTime(document, -10 * kDay);
    const BYTE entry[16] = {0x34, 0x12};  // a window that does not exist
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess(files.IndexKeyPath()).WriteBinary(document, entry, sizeof entry));

    files.CleanUp();
    EXPECT_TRUE(Exists(document));
    EXPECT_FALSE(Indexed(files, document)) << "the stale entry itself goes";
    EXPECT_FALSE(Kvpf::IsOwnDocPropFile(document));
}

}  // namespace
