// The forms registry over the machine's spooler forms and the user's
// registry, for the sample printer (reserved printer-form names from its
// texts, at most 20 common and 20 local forms).
#include "forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "sample_printer_fixture.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/driver_install.h"
#include "support/machine_root.h"

namespace Kvpf {
namespace {

using papertest::SamplePrinterTest;

// Feeds forms in from the spooler or the printer's registry key and checks the records that come
// out, through CForm, which holds common and local forms together, or through CFormLocal or
// CFormCommon alone with a chosen maximum. Forms meant to be loaded have to be in place before the
// Start, Load or Initialize that fills the lists. Adding, changing and deleting go back to the
// same storage, so several tests read the registry or the spooler directly as well as the lists.
// Rights and failures are set on the simulated machine.
class FormsTest : public SamplePrinterTest {
protected:
    std::vector<std::u16string> SpoolerFormNames()
    {
        DWORD count = 0;
        const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return EnumFormsW(Printer(), 1, buffer, capacity, needed, &count);
        });
        EXPECT_TRUE(block) << block.error;
        std::vector<std::u16string> names;
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(block.data.get());
        // Copied into strings, since the pName pointers lead into the block, which is released on
        // return.
        for (DWORD i = 0; i < count; ++i) names.emplace_back(forms[i].pName);
        return names;
    }
    // Compares with case. The result points into the list passed in, so it holds only while that
    // list lives unchanged; it is null when no record matches.
    static const FormRecord* Find(const std::vector<FormRecord>& records, const std::u16string& name)
    {
        auto found = std::find_if(records.begin(), records.end(), [&](const FormRecord& r) { return r.formName == name; });
        return found == records.end() ? nullptr : &*found;
    }
};

TEST_F(FormsTest, SpoolerFormsSortIntoCommonAndOtherFormsByFlagsAndReservedNames)
{
    ASSERT_TRUE(machine::SetSetting("builtin_forms", "2"));
    ASSERT_TRUE(AddSpoolerForm(u"Photo 9x13", 90000, 130000));
    ASSERT_TRUE(AddSpoolerForm(u"\\Hidden", 100000, 100000));
    ASSERT_TRUE(AddSpoolerForm(u"SRA3", 320000, 450000, FORM_PRINTER));
    ASSERT_TRUE(AddSpoolerForm(u"Banner 9", 210000, 900000, FORM_PRINTER));
    ASSERT_TRUE(AddSpoolerForm(u"sra4", 225000, 320000, FORM_PRINTER));
    Start();
    CForm* forms = CForm::GetInstance(&Manager());
    std::vector<FormRecord> common, others;
    forms->GetForms(common, kFormsCommon, false);
    forms->GetForms(others, kFormsCommon, true);

    struct Case {
        const char16_t* name;
        bool common;
        const char* keyword;
        std::int32_t id;
    };
    // Numbers follow the spooler's listing across both lists: Photo 9x13 is the first common form
    // but the third one listed, so it gets KVC_3 and id 3.
    const Case cases[] = {
        {u"Letter", false, "KVC_1", 1},         // built in
        {u"Letter Small", false, "KVC_2", 2},   // built in
        {u"Photo 9x13", true, "KVC_3", 3},      // a user's form
        {u"\\Hidden", false, "KVC_4", 4},       // a user's form hidden by its backslash
        {u"SRA3", true, "KVC_5", 5},            // a printer form with a reserved name
        {u"Banner 9", false, "KVC_6", 6},       // a printer form with another name
        {u"sra4", false, "KVC_7", 7},           // reserved names compare with case
    };
    for (const Case& c : cases) {
        const FormRecord* record = Find(c.common ? common : others, c.name);
        ASSERT_NE(record, nullptr) << WideToUtf8(c.name);
        EXPECT_EQ(record->keyword, c.keyword) << WideToUtf8(c.name);
        EXPECT_EQ(record->id, c.id) << WideToUtf8(c.name);
        // The kind does not say which list a form lands in: it is kFormCommon for the hidden and
        // the unreserved ones too.
        EXPECT_EQ(record->kind, kFormCommon) << WideToUtf8(c.name);
    }
    // Each row was found in its own list, so a total of seven rules out a form that sits in both
    // or one without a row.
    EXPECT_EQ(common.size() + others.size(), std::size(cases));

    const FormRecord* photo = Find(common, u"Photo 9x13");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 90000);
    EXPECT_EQ(photo->length, 130000);
    EXPECT_EQ(photo->imageableTop, 130000) << "the spooler's area counts down from the top, the record's up";
    EXPECT_EQ(photo->imageableBottom, 0);
    EXPECT_FALSE(photo->displayName.empty());
}

TEST_F(FormsTest, LocalFormsStopAtTheMaximumInRegistryOrder)
{
    AddRegistryForm(u"Alpha", 100000, 150000);
    AddRegistryForm(u"Beta", 110000, 160000);
    AddRegistryForm(u"Gamma", 120000, 170000);
    // Three forms against a maximum of two: the load still succeeds and the third is left out.
    CFormLocal local(Printer(), 2, u".");
    ASSERT_TRUE(local.Load());

    std::vector<std::u16string> order;
    ASSERT_TRUE(CCurrentUserRegAccess(LocalFormsKey()).EnumSubKeys(order));
    ASSERT_EQ(order.size(), 3u);
    const std::vector<FormRecord>& records = local.GetRecords(false);
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].keyword, "KVL_" + std::to_string(i + 1));
        EXPECT_EQ(records[i].formName, UnescapeFromHex4(order[i]));
        // One id serves all local forms, so the keyword is what tells them apart.
        EXPECT_EQ(records[i].id, kUserPaperId);
        EXPECT_EQ(records[i].kind, kFormLocal);
        // A local form's printable area is the whole sheet, measured upwards from the bottom edge.
        EXPECT_EQ(records[i].imageableTop, records[i].length);
        EXPECT_EQ(records[i].imageableRight, records[i].width);
    }
}

TEST_F(FormsTest, LocalFormMissingAValueEndsTheLoadWithTheFormsBeforeIt)
{
    AddRegistryForm(u"A", 100000, 150000);
    // B gets a length but no width. Its key 0042 lies between 0041 for A and 0043 for C, so the
    // load has A behind it and a complete C still ahead.
    ASSERT_TRUE(WriteCurrentUserDword(LocalFormsKey() + u"\\" + EscapeToHex4(u"B"), u"FormLength", 150000));
    AddRegistryForm(u"C", 100000, 150000);
    CFormLocal local(Printer(), 20, u".");
    EXPECT_FALSE(local.Load());
    ASSERT_EQ(local.GetRecords(false).size(), 1u);
    EXPECT_EQ(local.GetRecords(false)[0].formName, u"A");
}

TEST_F(FormsTest, AddedLocalFormIsStoredUnderItsHexNameAndDeletedAgain)
{
    Start();
    CForm* forms = CForm::GetInstance(&Manager());
    FormRecord record;
    record.kind = kFormLocal;
    record.formName = u"A4W";
    record.width = 210000;
    record.length = 297000;
    ASSERT_TRUE(forms->AddForm(record));

    // Each character becomes four hex digits: A is 0041, 4 is 0034 and W is 0057.
    CCurrentUserRegAccess stored(LocalFormsKey() + u"\\004100340057");
    DWORD length = 0, width = 0;
    ASSERT_TRUE(stored.ReadDword(u"FormLength", length));
    ASSERT_TRUE(stored.ReadDword(u"FormWidth", width));
    EXPECT_EQ(length, 297000u);
    EXPECT_EQ(width, 210000u);
    FormRecord found;
    ASSERT_TRUE(forms->FindFormByKeyword("KVL_1", found)) << "the list is loaded again after the change";
    EXPECT_EQ(found.formName, u"A4W");
    EXPECT_EQ(forms->GetLocalFormCount(), 1u);

    ASSERT_TRUE(forms->DeleteForm(found));
    EXPECT_FALSE(stored.KeyExists());
    EXPECT_EQ(forms->GetLocalFormCount(), 0u);
}

TEST_F(FormsTest, AFullLocalTableTakesNoNewFormAndKeepsEveryKey)
{
    AddRegistryForm(u"L1", 100000, 150000);
    AddRegistryForm(u"L2", 110000, 160000);
    CFormLocal local(Printer(), 2, u".");
    ASSERT_TRUE(local.Load());
    // A copy, because the calls below may change the table's own list and a reference would follow
    // it.
    const std::vector<FormRecord> before = local.GetRecords(false);

    FormRecord added;
    added.kind = kFormLocal;
    added.formName = u"A0";  // sorts first: stored, it would take KVL_1
    added.width = 90000;
    added.length = 120000;
    // Stored, A0 would come ahead of L1, and a load that stops at two would leave out L2 although
    // its key is still there. So the new form is refused and no key is written.
    EXPECT_FALSE(local.Add(added));
    EXPECT_FALSE(local.Modify(added)) << "a change never adds a form";
    EXPECT_FALSE(CCurrentUserRegAccess(LocalFormsKey() + u"\\" + EscapeToHex4(u"A0")).KeyExists());

    // A stored form is still changed, under its own key.
    FormRecord changed = before[1];
    changed.width = 105000;
    // A full table does not stop this: the name is already stored, so Add changes that form
    // instead of taking a new place.
    EXPECT_TRUE(local.Add(changed));
    EXPECT_TRUE(local.Modify(changed));
    const std::vector<FormRecord>& after = local.GetRecords(false);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].keyword, before[i].keyword);
        EXPECT_EQ(after[i].formName, before[i].formName);
    }
    EXPECT_EQ(after[1].width, 105000);
}

TEST_F(FormsTest, AFullCommonTableTakesNoNewForm)
{
    CFormCommon common(Printer(), 1, u".");
    FormRecord first;
    first.kind = kFormCommon;
    first.formName = u"C1";
    first.width = 100000;
    first.length = 150000;
    first.imageableTop = first.length;
    first.imageableRight = first.width;
    ASSERT_TRUE(common.Add(first));
    FormRecord second = first;
    second.formName = u"C2";
    EXPECT_FALSE(common.Add(second));
    // Read from the spooler itself, since the refused form must not have been written there at
    // all.
    const std::vector<std::u16string> names = SpoolerFormNames();
    EXPECT_NE(std::find(names.begin(), names.end(), u"C1"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"C2"), names.end());
}

TEST_F(FormsTest, NameExistsIgnoresCaseWhileFindByNameDoesNot)
{
    ASSERT_TRUE(AddSpoolerForm(u"Photo 9x13", 90000, 130000));
    Start();
    CForm* forms = CForm::GetInstance(&Manager());
    struct Case {
        const char16_t* name;
        bool exists;
        bool found;
    };
    const Case cases[] = {
        {u"Photo 9x13", true, true},
        {u"photo 9X13", true, false},
        {u"Photo", false, false},
    };
    for (const Case& c : cases) {
        // FORM_USER is 0, so flags starts at 99 to show that the call really wrote it.
        DWORD flags = 99;
        EXPECT_EQ(forms->FormNameExists(c.name, kFormCommon, flags), c.exists) << WideToUtf8(c.name);
        if (c.exists) {
            EXPECT_EQ(flags, FORM_USER);
        }
        FormRecord record;
        EXPECT_EQ(forms->FindFormByName(c.name, kFormCommon, record), c.found) << WideToUtf8(c.name);
    }
}

TEST_F(FormsTest, DatabaseAccessFollowsTheUsersRightsAndLeavesNoProbeForm)
{
    Start();
    struct Case {
        machine::FormRights rights;
        std::int32_t level;
    };
    // The right to change without the right to add counts as no access, while adding alone still
    // gives a level of its own.
    const Case cases[] = {
        {machine::FormRights::AddAndChange, kFormAccessChange},
        {machine::FormRights::Add, kFormAccessAdd},
        {machine::FormRights::Change, kFormAccessNone},
        {machine::FormRights::None, kFormAccessNone},
    };
    ASSERT_TRUE(machine::SetSetting("user", "Clerk"));
    // Taken before any probe runs. With deletion made to fail, a probe that stored a form would
    // leave it in the listing, and the comparison in the loop would see it.
    const std::vector<std::u16string> before = SpoolerFormNames();
    // The shared database is never written, not even for a moment: a probe
    // form that could not be deleted again would stay for every user.
    machine::SetFault("DeleteFormW", ERROR_ACCESS_DENIED);
    for (const Case& c : cases) {
        ASSERT_TRUE(machine::SetFormRights(u"Clerk", c.rights));
        // A new object for each row, because the level is kept after the first question; reusing
        // one would repeat the first row's answer.
        CForm forms;
        forms.Initialize(&Manager());
        EXPECT_EQ(forms.GetDatabaseAccess(), c.level) << static_cast<int>(c.rights);
        EXPECT_EQ(forms.GetDatabaseAccess(), c.level) << "kept";
        EXPECT_EQ(SpoolerFormNames(), before) << static_cast<int>(c.rights);
    }
    machine::ClearFaults();
}

// Remembers the names of the forms the probe asks to add and to change.
class RecordingForm : public CForm {
public:
    bool AddForm(const FormRecord& record) override
    {
        // Noted before the base class acts, so refused attempts are recorded too; the real call
        // still follows, so the probe gets a true result.
        added.push_back(record.formName);
        return CForm::AddForm(record);
    }
    bool ModifyForm(const FormRecord& record) override
    {
        changed.push_back(record.formName);
        return CForm::ModifyForm(record);
    }
    std::vector<std::u16string> added;
    std::vector<std::u16string> changed;
};

TEST_F(FormsTest, ProbeTakesTheFirstFreeNameAndGivesUpWhenAllAreTaken)
{
    Start();
    // Candidates grow by appending: the plain name, then with 0, then with 01. The first two are
    // taken here, so the first free one is FormForTryDBAccess01.
    std::u16string name = u"FormForTryDBAccess";
    ASSERT_TRUE(AddSpoolerForm(name, 100000, 100000));
    ASSERT_TRUE(AddSpoolerForm(name + u"0", 100000, 100000));
    {
        RecordingForm forms;
        forms.Initialize(&Manager());
        EXPECT_EQ(forms.GetDatabaseAccess(), kFormAccessChange);
        // The add asks for a name in use, the change for the first free one.
        ASSERT_EQ(forms.added.size(), 1u);
        DWORD flags = 0;
        EXPECT_TRUE(forms.FormNameExists(forms.added.front(), kFormCommon, flags));
        // Neither request can alter the database: the added name exists already and the changed
        // one does not exist.
        EXPECT_EQ(forms.changed, std::vector<std::u16string>{u"FormForTryDBAccess01"});
    }
    name += u"0";
    // Each round appends to the name of the round before, giving an ending of 01, then 012, up to
    // the last candidate. The plain name and the one with 0 are already there from above.
    for (int i = 1; i <= CForm::kLastProbeCandidate; ++i) {
        name += Utf8ToWide(std::to_string(i));
        ASSERT_TRUE(AddSpoolerForm(name, 100000, 100000)) << i;
    }
    RecordingForm forms;
    forms.Initialize(&Manager());
    // The rights are those that gave change access a moment ago; having no free name is enough to
    // answer none.
    EXPECT_EQ(forms.GetDatabaseAccess(), kFormAccessNone);
    EXPECT_TRUE(forms.added.empty()) << "no name is left to try";
    EXPECT_TRUE(forms.changed.empty());
}

TEST_F(FormsTest, SpoolerThatCannotListItsFormsKeepsTheLoadedLists)
{
    ASSERT_TRUE(AddSpoolerForm(u"Photo 9x13", 90000, 130000));
    Start();
    CForm* forms = CForm::GetInstance(&Manager());
    ASSERT_EQ(forms->GetCommonFormCount(), 1u);
    // The fault comes after a good load: a failed listing has to leave the lists alone, not be
    // taken for an empty spooler.
    machine::SetFault("EnumFormsW", ERROR_NOT_ENOUGH_MEMORY);
    forms->ReloadForms();
    machine::ClearFaults();
    EXPECT_EQ(forms->GetCommonFormCount(), 1u);
}


TEST_F(FormsTest, EachPrinterModelKeepsItsOwnLocalForms)
{
    Start();
    // A second model: the sample's description under a key of its own.
    std::vector<testsupport::DriverFile> files;
    const std::string folder = testsupport::SamplePrinterFolder();
    std::string main = ReadHostFile(folder + "/kv5500.dxd");
    const std::string key = "*RegSubKey: \"KVPF\\Sample C5500 PS\"";
    const std::size_t at = main.find(key);
    // If the key line were not found, both models would share one registry key and could not keep
    // their forms apart.
    ASSERT_NE(at, std::string::npos);
    main.replace(at, key.size(), "*RegSubKey: \"KVPF\\Second Model\"");
    files.emplace_back(u"kv5600.dxd", main);
    // These files go along unchanged, so the two models differ in the key replaced above and the
    // main file's name.
    for (const char* name : {"kv5500.dxdt", "kv5500.dxds", "kv5500_paper.dxi", "kv5500_finishing.dxi", "kv5500_job.dxi",
                             "kv5500_jobticket.dxi", "kv5500_constraints.dxi", "kv5500_dialogs.dxi",
                             "kv5500_options.dxi", "kv5500_forms.dxi", "kv5500_system.dxi", "kv5500_accounts.dxi",
                             "kv5500_pcl.dxi", "kv5500_render.dxi", "kv5500_ticket.dxi", "kv5500_psfeatures.dxi",
                             "kv5500.cfg"})
        files.emplace_back(Utf8ToWide(name), ReadHostFile(folder + "/" + name));
    testsupport::InstallDriver(u"Second Model", files);
    win::ScopedPrinter printer = testsupport::AddPrinter(u"Second Printer", u"Second Model");
    // Declared before the manager that is given its description, so it is destroyed after it.
    std::unique_ptr<CPrinterContext> context = CPrinterContext::Bind(printer.get());
    ASSERT_TRUE(context->Description() != nullptr);
    ASSERT_NE(context->Description(), context_->Description());
    CDeviceModelMgr second;
    second.SetCoreHelperPS(ps_.get());
    second.SetPrinterHandle(printer.get());
    second.SetDeviceDescription(context->Description());
    second.SetPasswordKey(context->GetPasswordKey());
    ASSERT_EQ(second.Initialize(1), S_OK);

    // Interleaved: a form added for each model stays with that model.
    FormRecord record;
    record.kind = kFormLocal;
    record.width = 100000;
    record.length = 150000;
    record.formName = u"First Card";
    // Each manager has to lead to a CForm of its own; one shared between them would put both cards
    // in one list.
    ASSERT_TRUE(CForm::GetInstance(&Manager())->AddForm(record));
    record.formName = u"Second Card";
    ASSERT_TRUE(CForm::GetInstance(&second)->AddForm(record));

    for (auto [manager, own, other] : {std::tuple{&Manager(), u"First Card", u"Second Card"},
                                       std::tuple{&second, u"Second Card", u"First Card"}}) {
        std::vector<FormRecord> local;
        CForm::GetInstance(manager)->GetForms(local, kFormsLocal, false);
        EXPECT_NE(Find(local, own), nullptr);
        EXPECT_EQ(Find(local, other), nullptr);
    }
    // Looked for under the second printer's own path, so the form is known to be stored there and
    // not merely listed.
    CCurrentUserRegAccess secondKey(GetUserRegistryPath(printer.get()) + u"\\CustomForms\\" + EscapeToHex4(u"Second Card"));
    EXPECT_TRUE(secondKey.KeyExists());
    EXPECT_NE(GetUserRegistryPath(printer.get()), GetUserRegistryPath(Printer()));
}

}  // namespace
}  // namespace Kvpf
