// The spooler's forms: built-in paper sizes, added forms in a stable order,
// the errors of the real calls and the users' rights to add and change forms.
#include "win/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/size_protocol.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

// A form as EnumFormsW or GetFormW reported it.
struct FormSeen {
    // An owned copy: the reported name points into a buffer that is gone once the helper returns.
    std::u16string name;
    DWORD flags = 0;
    LONG width = 0;
    LONG length = 0;
    // Edges rather than a size: left, top, right and bottom on the sheet.
    RECTL area{};
};

class FormsTest : public testsupport::MachineTest {
protected:
    // The order matters: the machine comes first, then the driver, then the printer that names the
    // driver, and last the handle through which most of the tests work.
    void SetUp() override
    {
        MachineTest::SetUp();
        testsupport::InstallDriver(u"Forms Driver", {});
        testsupport::AddPrinter(u"Forms Printer", u"Forms Driver");
        // Only use access is asked for, so the forms are added, changed and deleted below without
        // administer access to the printer.
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"Forms Printer", &handle, &use)) << GetLastError();
        printer_.reset(handle);
    }

    // Turns one record into a FormSeen. The block must still be alive here, because info.pName
    // points into it and is copied only in the return statement.
    static FormSeen Seen(const std::vector<BYTE>& block, const FORM_INFO_1W& info)
    {
        EXPECT_TRUE(testsupport::InsideBlock(block, info.pName)) << "names are packed into the caller's buffer";
        return {info.pName, info.Flags, info.Size.cx, info.Size.cy, info.ImageableArea};
    }

    std::vector<FormSeen> Enum()
    {
        DWORD count = 0;
        // The helper hands back only the bytes, so the lambda passes the number of records out
        // through the captured count.
        std::vector<BYTE> block = testsupport::FetchThroughSizeProtocol([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return EnumFormsW(printer_.get(), 1, buffer, size, needed, &count);
        });
        std::vector<FormSeen> forms;
        for (DWORD i = 0; i < count; ++i) {
            FORM_INFO_1W info{};
            // The records lie one after another at the front of the block, record i at i * sizeof
            // info; the names they point to are elsewhere in the same block.
            std::memcpy(&info, block.data() + i * sizeof info, sizeof info);
            forms.push_back(Seen(block, info));
        }
        return forms;
    }

    // Takes the name by value because GetFormW wants a writable string pointer; data() of the
    // local copy gives one without a cast.
    FormSeen Get(std::u16string name)
    {
        std::vector<BYTE> block = testsupport::FetchThroughSizeProtocol([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return GetFormW(printer_.get(), name.data(), 1, buffer, size, needed);
        });
        FORM_INFO_1W info{};
        std::memcpy(&info, block.data(), sizeof info);
        return Seen(block, info);
    }

    // Builds a form whose imageable area is the whole sheet, in thousandths of a millimetre:
    // 210000 by 297000 is an A4 sheet and gives the area {0, 0, 210000, 297000}. The name is
    // borrowed, not copied, so it must outlive the call that uses the record.
    static FORM_INFO_1W Info(const char16_t* name, LONG width, LONG length, DWORD flags = FORM_USER)
    {
        return {flags, const_cast<LPWSTR>(name), {width, length}, {0, 0, width, length}};
    }

    // By value, so that the record has an address to pass even when the caller hands in a
    // temporary.
    BOOL Add(FORM_INFO_1W info) { return AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info)); }
    BOOL Add(const char16_t* name, LONG width, LONG length) { return Add(Info(name, width, length)); }
    // The one name serves both as the key of the form to change and as the name inside the new
    // record. Both pointers refer to the parameter, which lives until the call is done.
    BOOL Set(std::u16string name, LONG width, LONG length)
    {
        FORM_INFO_1W info = Info(name.c_str(), width, length);
        return SetFormW(printer_.get(), name.data(), 1, reinterpret_cast<LPBYTE>(&info));
    }
    BOOL Delete(std::u16string name) { return DeleteFormW(printer_.get(), name.data()); }

    // Lists the names from index from onwards. Given the number of built-in forms it yields just
    // the added ones, and an index at or past the end yields an empty list.
    static std::vector<std::u16string> Names(const std::vector<FormSeen>& forms, size_t from)
    {
        std::vector<std::u16string> names;
        for (size_t i = from; i < forms.size(); ++i) names.push_back(forms[i].name);
        return names;
    }

    win::ScopedPrinter printer_;
};

struct BuiltinCase {
    size_t position;  // counted from 1, the standard paper number
    const char16_t* name;
    LONG width;
    LONG length;
};

TEST_F(FormsTest, BuiltinFormsComeFirstAtTheirStandardPaperNumbers)
{
    const BuiltinCase cases[] = {
        {1, u"Letter", 215900, 279400},      {5, u"Legal", 215900, 355600},     {7, u"Executive", 184150, 266700},
        {8, u"A3", 297000, 420000},          {9, u"A4", 210000, 297000},        {11, u"A5", 148000, 210000},
        {12, u"B4 (JIS)", 257000, 364000},   {13, u"B5 (JIS)", 182000, 257000}, {20, u"Envelope #10", 104775, 241300},
        {27, u"Envelope DL", 110000, 220000},
    };
    const std::vector<FormSeen> forms = Enum();
    for (const BuiltinCase& c : cases) {
        // Stops the test before the index below can run past the list. Positions count from 1, so
        // A4 at 9 is forms[8].
        ASSERT_GE(forms.size(), c.position);
        const FormSeen& f = forms[c.position - 1];
        EXPECT_EQ(f.name, c.name) << c.position;
        EXPECT_EQ(f.flags, FORM_BUILTIN) << c.position;
        EXPECT_EQ(f.width, c.width) << c.position;
        EXPECT_EQ(f.length, c.length) << c.position;
        EXPECT_EQ(f.area.right, c.width) << "the whole sheet is imageable";
        EXPECT_EQ(f.area.bottom, c.length) << "the whole sheet is imageable";
    }
    for (const FormSeen& f : forms) EXPECT_EQ(f.flags, FORM_BUILTIN) << "a fresh machine has only built-in forms";
}

TEST_F(FormsTest, AddedFormsKeepTheOrderTheyWereAddedIn)
{
    // The built-in forms come first, so their number is also the index of the first added form.
    const size_t builtins = Enum().size();
    ASSERT_TRUE(Add(u"Photo 9x13", 90000, 130000)) << GetLastError();
    ASSERT_TRUE(Add(u"Zeta", 100000, 200000)) << GetLastError();
    FORM_INFO_1W printerForm = Info(u"\\Tray Label", 50000, 60000, FORM_PRINTER);
    // An area smaller than the sheet, 1000 in from the sides and 2000 from top and bottom, so that
    // the values read back later cannot come from the sheet size.
    printerForm.ImageableArea = {1000, 2000, 49000, 58000};
    ASSERT_TRUE(Add(printerForm)) << GetLastError();
    EXPECT_EQ(Names(Enum(), builtins), (std::vector<std::u16string>{u"Photo 9x13", u"Zeta", u"\\Tray Label"}));

    // Changing keeps the place and the stored name; the name is found in any case.
    ASSERT_TRUE(Set(u"ZETA", 110000, 210000)) << GetLastError();
    // A third spelling: added as "Zeta", changed as "ZETA" and read as "zeta".
    const FormSeen zeta = Get(u"zeta");
    EXPECT_EQ(zeta.name, u"Zeta");
    EXPECT_EQ(zeta.flags, FORM_USER);
    EXPECT_EQ(zeta.width, 110000);
    // Set passes a whole-sheet area with the new size, so the bottom edge moves from 200000 to
    // 210000 as well.
    EXPECT_EQ(zeta.area.bottom, 210000);
    const FormSeen label = Get(u"\\tray label");
    EXPECT_EQ(label.flags, FORM_PRINTER);
    EXPECT_EQ(label.area.left, 1000);
    EXPECT_EQ(label.area.top, 2000);

    // A form added after a deletion goes to the end.
    ASSERT_TRUE(Delete(u"photo 9X13")) << GetLastError();
    ASSERT_TRUE(Add(u"Alpha", 100000, 150000)) << GetLastError();
    std::vector<FormSeen> forms = Enum();
    EXPECT_EQ(Names(forms, builtins), (std::vector<std::u16string>{u"Zeta", u"\\Tray Label", u"Alpha"}));
    // With the photo form gone, Zeta has moved up to the first place after the built-in forms and
    // still has its changed width.
    EXPECT_EQ(forms[builtins].width, 110000);
}

TEST_F(FormsTest, MachineMayOfferAShortListOfBuiltinForms)
{
    // Leaves only Letter and Letter Small, so added forms start at index 2 and A4, added second,
    // lands at index 3.
    ASSERT_TRUE(machine::SetSetting("builtin_forms", "2"));
    ASSERT_TRUE(Add(u"Photo 9x13", 90000, 130000)) << GetLastError();
    ASSERT_TRUE(Add(u"A4", 210000, 297000)) << "a built-in form not offered leaves its name free";
    const std::vector<FormSeen> forms = Enum();
    EXPECT_EQ(Names(forms, 0), (std::vector<std::u16string>{u"Letter", u"Letter Small", u"Photo 9x13", u"A4"}));
    EXPECT_EQ(forms[3].flags, FORM_USER);
}

TEST_F(FormsTest, RefusesAsTheRealCallsDo)
{
    ASSERT_TRUE(Add(u"Photo", 100000, 150000));
    FORM_INFO_1W outside = Info(u"Outside", 100000, 150000);
    // One unit past the right edge of a sheet 100000 wide, the smallest overstep.
    outside.ImageableArea.right = 100001;
    FORM_INFO_1W inverted = Info(u"Inverted", 100000, 150000);
    // Every edge lies within the sheet; only the order is wrong, with the top at 2000 below the
    // bottom at 1000.
    inverted.ImageableArea = {0, 2000, 100000, 1000};
    HANDLE bad = reinterpret_cast<HANDLE>(0x12344);
    DWORD needed = 0, returned = 0;
    std::u16string a4 = u"A4";
    // The calls are stored as functions, not results, so that each one runs inside the loop,
    // between clearing and reading the last error.
    struct {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    } const cases[] = {
        {"add a name in use, in another case", [&] { return Add(u"PHOTO", 1000, 1000); }, ERROR_FILE_EXISTS},
        {"add a built-in name", [&] { return Add(u"a4", 1000, 1000); }, ERROR_FILE_EXISTS},
        {"add as built-in", [&] { return Add(Info(u"Mine", 1000, 1000, FORM_BUILTIN)); }, ERROR_INVALID_PARAMETER},
        {"add with unknown flags", [&] { return Add(Info(u"Mine", 1000, 1000, 8)); }, ERROR_INVALID_PARAMETER},
        {"add without a name", [&] { return Add(u"", 1000, 1000); }, ERROR_INVALID_FORM_NAME},
        {"add a zero width", [&] { return Add(u"Mine", 0, 1000); }, ERROR_INVALID_FORM_SIZE},
        {"add an area outside the sheet", [&] { return Add(outside); }, ERROR_INVALID_FORM_SIZE},
        {"add an inverted area", [&] { return Add(inverted); }, ERROR_INVALID_FORM_SIZE},
        {"add at level 2",
         [&] {
             FORM_INFO_1W info = Info(u"Mine", 1000, 1000);
             return AddFormW(printer_.get(), 2, reinterpret_cast<LPBYTE>(&info));
         },
         ERROR_INVALID_LEVEL},
        {"change an unknown form", [&] { return Set(u"Nothing", 1000, 1000); }, ERROR_INVALID_FORM_NAME},
        {"change a built-in form", [&] { return Set(u"letter", 1000, 1000); }, ERROR_INVALID_PARAMETER},
        {"delete a built-in form", [&] { return Delete(u"A4"); }, ERROR_INVALID_PARAMETER},
        {"delete an unknown form", [&] { return Delete(u"Nothing"); }, ERROR_INVALID_FORM_NAME},
        {"get an unknown form",
         [&] {
             std::u16string name = u"Nothing";
             return GetFormW(printer_.get(), name.data(), 1, nullptr, 0, &needed);
         },
         ERROR_INVALID_FORM_NAME},
        {"get at level 2", [&] { return GetFormW(printer_.get(), a4.data(), 2, nullptr, 0, &needed); },
         ERROR_INVALID_LEVEL},
        {"list at level 2", [&] { return EnumFormsW(printer_.get(), 2, nullptr, 0, &needed, &returned); },
         ERROR_INVALID_LEVEL},
        {"list through a handle that is none", [&] { return EnumFormsW(bad, 1, nullptr, 0, &needed, &returned); },
         ERROR_INVALID_HANDLE},
        {"add through a handle that is none",
         [&] {
             FORM_INFO_1W info = Info(u"Mine", 1000, 1000);
             return AddFormW(bad, 1, reinterpret_cast<LPBYTE>(&info));
         },
         ERROR_INVALID_HANDLE},
    };
    const size_t before = Enum().size();
    for (const auto& c : cases) {
        // Without this, an error left by the case before could pass for the one expected here.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(Enum().size(), before) << "no refused call changed the forms";

    machine::SetFault("AddFormW", ERROR_NOT_ENOUGH_MEMORY, 1);
    // The form is a valid one under a free name, as the refused cases above never added it, so
    // only the fault set above can make this call fail.
    EXPECT_FALSE(Add(u"Mine", 1000, 1000));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(FormsTest, ServerHandleSeesTheSameForms)
{
    ASSERT_TRUE(Add(u"Photo", 100000, 150000));
    HANDLE server = nullptr;
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
    win::ScopedPrinter owned(server);
    DWORD needed = 0, returned = 0;
    // The call with no buffer must fail, but it reports the bytes needed, which size the block for
    // the second call.
    EXPECT_FALSE(EnumFormsW(server, 1, nullptr, 0, &needed, &returned));
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(EnumFormsW(server, 1, block.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, Enum().size());
}

// One row of the rights table. Deleting follows the other two rights: the own form can be deleted
// where adding is allowed, another user's form where changing is allowed.
struct RightsCase {
    machine::FormRights rights;
    bool add;
    bool change;
    bool deleteOwn;
    bool deleteOthers;
};

TEST_F(FormsTest, AddingAndChangingAreSeparateRightsOfTheUser)
{
    using machine::FormRights;
    const RightsCase cases[] = {
        {FormRights::AddAndChange, true, true, true, true},
        {FormRights::Add, true, false, true, false},
        {FormRights::Change, false, true, false, true},
        {FormRights::None, false, false, false, false},
    };
    for (const RightsCase& c : cases) {
        const std::string which = "rights " + std::to_string(static_cast<int>(c.rights));
        ASSERT_TRUE(machine::SetSetting("user", "Admin"));
        // Added as Admin before the switch to Clerk, so that for Clerk it is another user's form.
        ASSERT_TRUE(Add(u"Shared", 100000, 100000)) << GetLastError();
        ASSERT_TRUE(machine::SetSetting("user", "Clerk"));
        ASSERT_TRUE(machine::SetFormRights(u"CLERK", c.rights)) << "user names compare without regard to case";

        // Compares the outcome with the right and, on a refusal, the reason too. It must run
        // straight after the call it judges, since another call in between could replace the last
        // error.
        auto expect = [&](BOOL done, bool allowed, const char* what) {
            EXPECT_EQ(done != FALSE, allowed) << which << ": " << what;
            if (!done) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << which << ": " << what;
            }
        };
        const BOOL added = Add(u"Mine", 100000, 100000);
        expect(added, c.add, "add");
        expect(Set(u"Shared", 120000, 120000), c.change, "change another user's form");
        // If the add was refused there is no own form, and a failed delete would say nothing about
        // rights.
        if (added) {
            expect(Delete(u"Mine"), c.deleteOwn, "delete the own form");
        }
        expect(Delete(u"Shared"), c.deleteOthers, "delete another user's form");

        // Clean up as a user with every right.
        ASSERT_TRUE(machine::SetSetting("user", "Admin"));
        // The results are ignored because the form may be gone already. The clean-up matters for
        // the next row, where a "Shared" left behind would make the add fail with the name in use.
        Delete(u"Mine");
        Delete(u"Shared");
    }
    // The last row of the table left Clerk without rights; the name is matched here in yet another
    // case.
    EXPECT_EQ(machine::GetFormRights(u"clerk"), FormRights::None);
    EXPECT_EQ(machine::GetFormRights(u"Someone Else"), FormRights::AddAndChange) << "rights never given: both";
}

TEST_F(FormsTest, EveryChangeTouchesTheFormsKey)
{
    auto lastWrite = [] {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0,
                                KEY_QUERY_VALUE, &key),
                  ERROR_SUCCESS);
        win::ScopedKey owned(key);
        FILETIME written{};
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, &written);
        // Joins the two halves into one 64-bit number, so that later times compare as larger.
        return (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    };
    // The clock is set by hand an hour apart before each change, so the strict comparisons at the
    // end do not depend on how fast the test runs.
    const char* times[] = {"2026-01-05 10:00:00", "2026-01-05 11:00:00", "2026-01-05 12:00:00"};
    ASSERT_TRUE(machine::SetClock(times[0]));
    ASSERT_TRUE(Add(u"Photo", 100000, 150000));
    const ULONGLONG added = lastWrite();
    ASSERT_TRUE(machine::SetClock(times[1]));
    ASSERT_TRUE(Set(u"Photo", 100000, 160000));
    const ULONGLONG changed = lastWrite();
    ASSERT_TRUE(machine::SetClock(times[2]));
    ASSERT_TRUE(Delete(u"Photo"));
    const ULONGLONG deleted = lastWrite();
    machine::SetClock("");
    EXPECT_LT(added, changed);
    EXPECT_LT(changed, deleted);
}

}  // namespace
