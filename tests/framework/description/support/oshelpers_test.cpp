// Operating-system helpers.
#include "support/oshelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/devcaps.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/user.h"
#include "win/window.h"

namespace Kvpf {
namespace {

// Checks how the helpers classify a property sheet, the Windows version, protected mode and device
// capability queries, using settings, registry values, resource files and windows that each test
// prepares. A sheet test builds its windows with MakeSheet and passes only the page to the helper.
// A title test writes string tables first and then asks for the title. One version test is kept
// for the whole process, so SetUp, TearDown and SetVersion reset that cache. The members owner_
// and shell_ hold what TearDown must release before the base fixture goes.
class OsHelpersTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        // An answer kept from an earlier test would otherwise be given to this one, whatever
        // version the machine now reports.
        ResetWindowsVersionCache();
    }
    void TearDown() override
    {
        // Destroying the owner also destroys the sheet it owns and the page that is the sheet's
        // child. This comes before shell_ is released, because the owner may have been created
        // with that module's handle.
        if (owner_) DestroyWindow(owner_);
        shell_.reset();
        ResetWindowsVersionCache();
        testsupport::MachineTest::TearDown();
    }
    // Takes the version as "major.minor.build". Writing the setting alone is not enough, because a
    // kept answer would survive it, so the reset belongs to the same step.
    void SetVersion(const char* version)
    {
        machine::SetSetting("os_version", version);
        ResetWindowsVersionCache();
    }
    // An application window owning a property sheet with the title, holding
    // one page; returns the page.
    HWND MakeSheet(const std::u16string& title, HINSTANCE ownerModule = nullptr)
    {
        // A static initialiser runs once per process. Registering the same class name again would
        // fail and return 0, so later calls reuse the first atom.
        static const ATOM frameClass = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            // The class is registered without an instance, while the owner is created with
            // whichever module the caller passes. A global class is found regardless of that
            // instance.
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"Frame";
            return RegisterClassExW(&wc);
        }();
        EXPECT_NE(frameClass, 0);
        // The module handle given here is the only difference between a shell-owned sheet and an
        // ordinary one. The call overwrites owner_, so a caller making a second sheet destroys the
        // first owner beforehand.
        owner_ = CreateWindowExW(0, u"Frame", u"Owner", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, ownerModule,
                                 nullptr);
        // "#32770" is the system's dialog class. As a popup, the sheet is owned by owner_ and is
        // not its child.
        const HWND sheet =
            CreateWindowExW(0, u"#32770", title.c_str(), WS_POPUP, 0, 0, 1, 1, owner_, nullptr, nullptr, nullptr);
        // The page has an empty title, so a title that the helper matches can only have come from
        // the sheet above it.
        return CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, sheet, nullptr, nullptr, nullptr);
    }
    void WriteStrings(const std::u16string& rcPath, UINT id, const std::string& text)
    {
        // The text goes between the quotes of the script as it stands, so it must not contain a
        // quote or a backslash that the script would interpret.
        WriteResourceLibrary(Host(rcPath), "STRINGTABLE\nBEGIN\n  " + std::to_string(id) + " \"" + text + "\"\nEND\n");
    }
    void SetMultiUiLanguage(const char16_t* value)
    {
        win::ScopedKey key;
        // Creating a key that exists simply opens it, so one test can call this several times to
        // replace the value. A failed assertion leaves only this helper, and the calling test goes
        // on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.out(), nullptr),
                  ERROR_SUCCESS);
        const std::u16string v = value;
        // The size is in bytes and includes the terminating null: "411" is 4 characters of 2
        // bytes, so 8.
        RegSetValueExW(key.get(), u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR)));
    }

    HWND owner_ = nullptr;
    win::ScopedModule shell_;
};

// One sheet title with the printer name it is read against, and the context and detail expected
// from the pair.
struct TitleCase {
    const char* name;
    std::u16string printer;
    std::u16string title;
    std::int32_t context;
    std::int32_t detail;
};

// Only the text outside the printer's name may decide. For the printer "Printing Default Test",
// the title "Printing Default Test Printing Preferences" has the words inside the name only and
// counts as preferences, while the same name followed by "Printing Defaults" counts as defaults.
TEST_F(OsHelpersTest, UserDefaultSheetIsTheDefaultsDialogWhenItsTitleHasTheMarker)
{
    const std::vector<TitleCase> cases = {
        {"marker in title", u"Printer X", u"Printer X Printing Defaults", kInvokedPrintingDefaults,
         kDetailBuiltInMarker},
        {"marker only inside the printer name", u"Printing Default Test",
         u"Printing Default Test Printing Preferences", kInvokedPrintingPreferences, kDetailNoMarker},
        {"marker after the printer name", u"Printing Default Test", u"Printing Default Test Printing Defaults",
         kInvokedPrintingDefaults, kDetailBuiltInMarker},
        {"Japanese marker", u"P1", u"P1 標準の設定", kInvokedPrintingDefaults, kDetailBuiltInMarker},
        {"no marker", u"P1", u"P1 Printing Preferences", kInvokedPrintingPreferences, kDetailNoMarker},
    };
    for (const TitleCase& c : cases) {
        const HWND page = MakeSheet(c.title);
        // Set afresh in each pass, so that the detail of the previous case cannot satisfy this
        // one.
        std::int32_t detail = -1;
        EXPECT_EQ(GetInvocationContext(page, c.printer, kSheetUserDefaultDocument, &detail), c.context) << c.name;
        EXPECT_EQ(detail, c.detail) << c.name;
        DestroyWindow(owner_);
        // Cleared so that TearDown does not destroy the last owner a second time.
        owner_ = nullptr;
    }
}

TEST_F(OsHelpersTest, SystemTitleTextIsTriedFirst)
{
    // The stored string has three characters in front of the words, and the title contains only
    // "Druckvorgaben", so the match needs them dropped.
    WriteStrings(u"C:\\Windows\\System32\\en-US\\printui.dll.rc", 15382, "###Druckvorgaben");
    const HWND page = MakeSheet(u"Drucker Druckvorgaben");
    std::int32_t detail = 0;
    EXPECT_EQ(GetInvocationContext(page, u"Drucker", kSheetUserDefaultDocument, &detail), kInvokedPrintingDefaults);
    // The detail tells a match on the system's own string from one on the built-in markers.
    EXPECT_EQ(detail, kDetailSystemMarker);
}

// The title carries the defaults marker on purpose: for these kinds it must not influence the
// result, and the detail says that no marker was looked at. Numbers without a meaning, here 7 and
// -1, give the unknown context.
TEST_F(OsHelpersTest, OtherSheetKindsMapDirectly)
{
    const HWND page = MakeSheet(u"Printer X Printing Defaults");
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {kSheetPrinterProperties, kInvokedPrinterProperties}, {kSheetDocument, kInvokedApplication},
        {kSheetNoParameters, kInvokedWithoutParameters},      {4, kInvokedSheetKind4},
        {7, kInvokedUnknown},                                 {-1, kInvokedUnknown}};
    for (const auto& [kind, context] : cases) {
        std::int32_t detail = -1;
        EXPECT_EQ(GetInvocationContext(page, u"Printer X", kind, &detail), context) << kind;
        EXPECT_EQ(detail, kDetailNone) << kind;
    }
}

// On 5.0 the owner of the sheet decides, not the sheet kind. A marked title under an ordinary
// owner is an application's sheet even for the user default kind, and under the shell's module it
// is the defaults dialog even for the document kind.
TEST_F(OsHelpersTest, BeforeXpOnlyShellOwnedSheetsAreDefaultsDialogs)
{
    SetVersion("5.0.2195");
    std::int32_t detail = 0;
    HWND page = MakeSheet(u"Printer X Printing Defaults");
    EXPECT_FALSE(IsShellOwnedWindow(page));
    EXPECT_EQ(GetInvocationContext(page, u"Printer X", kSheetUserDefaultDocument, &detail), kInvokedApplication);
    DestroyWindow(owner_);

    // The script needs no resources, because only the name of the loaded module matters here. The
    // upper-case spelling is part of the condition.
    WriteResourceLibrary(Host(u"C:\\Windows\\System32\\SHELL32.rc"), "// the shell's resources\n");
    shell_.reset(LoadLibraryW(u"C:\\Windows\\System32\\SHELL32.dll"));
    ASSERT_TRUE(shell_);
    page = MakeSheet(u"Printer X Printing Defaults", shell_.get());
    EXPECT_TRUE(IsShellOwnedWindow(page));
    EXPECT_EQ(GetInvocationContext(page, u"Printer X", kSheetDocument, &detail), kInvokedPrintingDefaults);
    EXPECT_EQ(detail, kDetailBuiltInMarker);
}

TEST_F(OsHelpersTest, ShellOwnershipNeedsTheExactModuleName)
{
    EXPECT_FALSE(IsShellOwnedWindow(nullptr));
    WriteResourceLibrary(Host(u"C:\\Windows\\System32\\shell32.rc"), "\n");
    shell_.reset(LoadLibraryW(u"C:\\Windows\\System32\\shell32.dll"));
    ASSERT_TRUE(shell_);
    EXPECT_FALSE(IsShellOwnedWindow(MakeSheet(u"t", shell_.get()))) << "the comparison is case-sensitive";
}

// The steps build on each other: files written earlier stay in place, so each later step also
// shows which source wins over the ones before it.
TEST_F(OsHelpersTest, SystemDefaultsTitleFollowsTheLanguageSettings)
{
    std::u16string title = u"unchanged";
    SetVersion("4.0.1381");
    EXPECT_FALSE(GetSystemDefaultsTitle(title));
    // A failed call leaves the caller's string as it was.
    EXPECT_EQ(title, u"unchanged");

    SetVersion("5.1.2600");
    // On 5.1 the text is string 18026 of the library in System32 itself, and it is returned whole.
    WriteStrings(u"C:\\Windows\\System32\\printui.rc", 18026, "Printing Defaults");
    ASSERT_TRUE(GetSystemDefaultsTitle(title));
    EXPECT_EQ(title, u"Printing Defaults");

    SetVersion("10.0.19045");
    machine::SetSetting("language", "ja-JP;en-US");
    // The System32 library written for 5.1 is still there, so this also shows that it does not
    // serve as a fallback on 10.0.
    EXPECT_FALSE(GetSystemDefaultsTitle(title)) << "no language file for ja-JP";
    // String 15382 loses its first three characters: "123標準設定" is returned as "標準設定".
    WriteStrings(u"C:\\Windows\\System32\\ja-JP\\printui.dll.rc", 15382, "123標準設定");
    ASSERT_TRUE(GetSystemDefaultsTitle(title));
    EXPECT_EQ(title, u"標準設定");

    // The user's setting wins although the ja-JP file still exists. The value "411" is padded to
    // the folder name 0411.
    SetMultiUiLanguage(u"411");
    WriteStrings(u"C:\\Windows\\MUI\\Fallback\\0411\\printui.dll.rc", 18026, "既定の設定");
    ASSERT_TRUE(GetSystemDefaultsTitle(title));
    EXPECT_EQ(title, u"既定の設定");

    // The id is written with at least four digits, all of them kept.
    SetMultiUiLanguage(u"10411");
    WriteStrings(u"C:\\Windows\\MUI\\Fallback\\10411\\printui.dll.rc", 18026, "Fallback");
    ASSERT_TRUE(GetSystemDefaultsTitle(title));
    EXPECT_EQ(title, u"Fallback");

    // An id that is no hexadecimal number is ignored like a missing one.
    SetMultiUiLanguage(u"4x1");
    ASSERT_TRUE(GetSystemDefaultsTitle(title));
    // This is the text of the ja-JP file from the earlier step, which is back in use.
    EXPECT_EQ(title, u"標準設定");
}

struct VersionClassCase {
    const char* version;
    std::int32_t versionClass;
};

// Under major version 5 the minor number picks the class, and an unknown one such as 5.3 gives 0.
// All the 6.x versions tried share class 4, and 10 and 11 share class 5.
TEST_F(OsHelpersTest, WindowsVersionClass)
{
    const VersionClassCase cases[] = {{"4.0.1381", 0}, {"5.0.2195", 1}, {"5.1.2600", 2},  {"5.2.3790", 3},
                                      {"5.3.1", 0},    {"6.0.6000", 4}, {"6.3.9600", 4},  {"10.0.19045", 5},
                                      {"11.0.1", 5}};
    for (const VersionClassCase& c : cases) {
        SetVersion(c.version);
        EXPECT_EQ(GetWindowsVersionClass(), c.versionClass) << c.version;
    }
    machine::SetFault("GetVersionExW", ERROR_ACCESS_DENIED, 1);
    // A version that cannot be read gives the same 0 as an unknown one. No reset precedes this
    // call, so the class is worked out anew and not taken from the last case.
    EXPECT_EQ(GetWindowsVersionClass(), 0);
}

TEST_F(OsHelpersTest, VersionTestsAreKeptForTheProcess)
{
    SetVersion("10.0.19045");
    // The major number is compared first: 10.0 passes for 6.3 although its minor number is
    // smaller.
    EXPECT_TRUE(IsWindowsVersionOrGreater(6, 3));
    EXPECT_FALSE(IsWindowsVersionOrGreater(10, 1));
    EXPECT_TRUE(IsWindowsVistaOrLater());
    // Written directly and not through SetVersion, which would reset the cache that this step
    // examines.
    machine::SetSetting("os_version", "5.1.2600");
    EXPECT_TRUE(IsWindowsVistaOrLater()) << "computed once";
    EXPECT_FALSE(IsWindowsVersionOrGreater(6, 0)) << "the plain test is not kept";
    ResetWindowsVersionCache();
    EXPECT_FALSE(IsWindowsVistaOrLater());
}

TEST_F(OsHelpersTest, ProtectedModeComesFromTheBrowserLibrary)
{
    EXPECT_FALSE(IsProtectedModeProcess());
    machine::SetSetting("ie_protected_mode", "1");
    EXPECT_TRUE(IsProtectedModeProcess());
    machine::SetFault("LoadLibraryExW", ERROR_MOD_NOT_FOUND, 1);
    // The setting is still "1" here, so the answer depends on loading the library and is not
    // remembered from the call before.
    EXPECT_FALSE(IsProtectedModeProcess()) << "library cannot be loaded";
}

// The papers, collation and what the installed options decide (the bins,
// duplex and staples) are the plug-in's under either core; the rest the
// PostScript core answers from its printer description.
TEST(IsHandledDeviceCapability, PostScriptCoreLeavesMostQueriesToTheCoreDriver)
{
    for (int always : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_COLLATE, DC_BINS, DC_BINNAMES, DC_DUPLEX, DC_STAPLE}) {
        EXPECT_TRUE(IsHandledDeviceCapability(static_cast<WORD>(always), true)) << always;
        EXPECT_TRUE(IsHandledDeviceCapability(static_cast<WORD>(always), false)) << always;
    }
    // The second argument is true for the PostScript core. These queries are claimed only when it
    // is false.
    for (int unidrvOnly : {DC_MINEXTENT, DC_MAXEXTENT, DC_ENUMRESOLUTIONS, DC_TRUETYPE, DC_ORIENTATION, DC_NUP}) {
        EXPECT_FALSE(IsHandledDeviceCapability(static_cast<WORD>(unidrvOnly), true)) << unidrvOnly;
        EXPECT_TRUE(IsHandledDeviceCapability(static_cast<WORD>(unidrvOnly), false)) << unidrvOnly;
    }
    // The numbers 0 and 999 show that an unlisted query is refused and not claimed by default.
    for (int never : {DC_FIELDS, DC_COPIES, DC_MEDIATYPES, DC_COLORDEVICE, 0, 999}) {
        EXPECT_FALSE(IsHandledDeviceCapability(static_cast<WORD>(never), false)) << never;
    }
}

}  // namespace
}  // namespace Kvpf
