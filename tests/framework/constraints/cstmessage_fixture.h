// The settings model and resource library the message tests show boxes
// over. Every resource text names its id and its inserts, "<4106 %1|%2>",
// so that a box's logged caption and body read as the ids and inserts it
// was built from, in order.
#pragma once

#include <map>
#include <set>
#include <string>

#include "cstmessage.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace cstmessagefixture {

// The library list every message in these tests carries.
inline const std::u16string kLibraries = u"res.dll,common.dll";

// A data manager with display names, a resource library and the macro that
// keeps features out of messages.
class TextDataMgr : public testsupport::NamedMapDataMgr {
public:
    using NamedMapDataMgr::NamedMapDataMgr;

    // Resource texts by id; a library list other than kLibraries finds none.
    std::map<DWORD, std::u16string> texts;
    // The features "@CM_NoConstraintMessageFeatures" names.
    std::list<std::string> silenced;

    bool LoadString(const std::u16string& libraries, DWORD id, std::u16string& text) override
    {
        auto found = texts.find(id);
        if (libraries != kLibraries || found == texts.end()) return false;
        text = found->second;
        return true;
    }
    bool EvaluateMacro(const std::string& macro, const std::string&, std::list<std::string>& options) override
    {
        if (macro != "@CM_NoConstraintMessageFeatures") return false;
        options = silenced;
        return true;
    }
};

// The text of a resource id with `inserts` inserts: "<id %1|%2...>".
inline std::u16string TaggedText(DWORD id, int inserts)
{
    std::string text = "<" + std::to_string(id);
    for (int i = 1; i <= inserts; ++i) text += (i == 1 ? " %" : "|%") + std::to_string(i);
    text += ">";
    return std::u16string(text.begin(), text.end());
}

// Every resource text the messages show, with the number of inserts the
// messages give it.
inline const std::map<DWORD, int>& MessageTextInserts()
{
    static const std::map<DWORD, int> texts = [] {
        std::map<DWORD, int> all;
        const DWORD plain[] = {4011, 4013, 4015, 4016, 4018, 4020, 4022, 4024, 4026, 4028, 4029, 4030, 4032,
                               4033, 4034, 4035, 4036, 4037, 4038, 4040, 4041, 4042, 4043, 4044, 4045, 4046,
                               4047, 4048, 4049, 4051, 4057, 4058, 4059, 4060, 4061, 4062, 4063, 4064, 4065,
                               4066, 4067, 4069, 4071, 4072, 4073, 4074, 4075, 4077, 4079, 4081, 4083, 4085,
                               4086, 4087, 4091, 4093, 4095, 4097, 4099, 4107, 4108, 4109, 4110, 4113, 4114,
                               4119, 4120, 4125, 4127, 4128, 4129, 4133, 4135, 4136, 4137, 4138, 4139, 4142,
                               4144, 4145, 4146, 4148, 4149, 4150, 4151, 4152, 4153, 4154, 4155, 4156, 4157,
                               4158, 4159, 4160, 4161, 4162, 4163, 4164, 4165, 4166, 4167, 12300};
        for (DWORD id : plain) all[id] = 0;
        const std::pair<DWORD, int> inserted[] = {
            {4012, 2}, {4014, 2}, {4017, 4}, {4019, 2}, {4021, 2}, {4023, 1}, {4025, 3}, {4027, 3},
            {4031, 3}, {4039, 2}, {4050, 1}, {4052, 1}, {4068, 3}, {4070, 4}, {4076, 1}, {4078, 1},
            {4080, 1}, {4082, 1}, {4084, 1}, {4088, 1}, {4092, 1}, {4094, 1}, {4096, 2}, {4098, 1},
            {4105, 2}, {4106, 2}, {4126, 3}, {4132, 2}, {4134, 2}, {4140, 2}, {4141, 1}, {4143, 2},
            {4147, 2}};
        for (const auto& [id, count] : inserted) all[id] = count;
        return all;
    }();
    return texts;
}

class MessageTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        for (const auto& [id, inserts] : MessageTextInserts()) dataMgr_.texts[id] = TaggedText(id, inserts);

        dataMgr_.featureNames = {
            {"Duplex", u"2-&Sided Printing"},
            {"PaperType", u"Paper Type(&T)"},
            {"OutputBin", u"Output Tray"},
            {"StapleInMenu", u"Staple"},
            {"Watermark", u"Watermark"},
            {"JobType", u"Job Type"},
            {"SecurePrintUserID", u"User ID"},
            {"MailboxNumber", u"Mailbox Number"},
            {"RetrieveDocType", u"Retrieve\rCMB_D005_RetrieveDocType\rDocument &Type"},
            {"RetrieveDocName", u"Name\rEDT_D005_RetrieveDocName\rDocument Name"},
            {"Copies", u"Copies"},
            {"DocName", u"Document Name"},
            {"Silent", u"Service Mode"},
        };
        dataMgr_.optionNames = {
            {{"Duplex", "DuplexShortEdge"}, u"Short Edge"},
            {{"Duplex", "None"}, u"Off"},
            {{"PaperType", "Label"}, u"&Labels"},
            {{"PaperType", "Plain"}, u"Plain"},
            {{"OutputBin", "FinisherTray"}, u"Finisher Tray"},
            {{"StapleInMenu", "Staple1"}, u"1 Staple"},
            {{"StapleInMenu", "Staple2"}, u"2 Staples"},
            {{"JobType", "SecurePrint"}, u"Secure Print"},
            {{"JobType", "Mailbox"}, u"Mailbox"},
            {{"Silent", "On"}, u"On"},
        };
        dataMgr_.silenced = {"Silent"};
        manager_.featureAttributes[{"DocName", "*MinLength:"}] = {"1"};
        manager_.featureAttributes[{"DocName", "*MaxLength:"}] = {"33"};
        manager_.featureAttributes[{"FormFolder", "*MinLength:"}] = {"1"};
        manager_.featureAttributes[{"FormFolder", "*MaxLength:"}] = {"64"};
        manager_.featureAttributes[{"FormName", "*MaxLength:"}] = {"31"};
        manager_.featureAttributes[{"Copies", "*MaxLength:"}] = {"999"};
        machine::ResetMessageBoxes();
    }

    testsupport::MapDeviceModelMgr manager_;
    TextDataMgr dataMgr_{&manager_};
    HWND owner_ = nullptr;
};

}  // namespace cstmessagefixture
