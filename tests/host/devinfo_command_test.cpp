// drvhost devinfo on the installed sample printer with its simulated device
// (kvadc.dll answering from C:\ProgramData\KvpfDevice\device.ini): what a
// retrieval writes, the order of the library calls, and how each kind of
// device failure ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

namespace fs = std::filesystem;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

// A device that answers everything: a D finisher with its folder, 2 and 3
// hole punching, both expansion trays with the high-capacity feeder, and
// six trays of which the fifth (index 4) is never asked for.
constexpr const char* kFullDevice = R"([Boolean]
HardDisk=1
RamDisk=0
DuplexModule=1
FinisherInterposer=1
InTrayEx1=1
InTrayEx2=1
InTrayEx2HCF=1
InTrayHCF2=1
OutTraySide=1
FinisherFolder=1
FinisherBooklet=1
OutTrayMailBox=1
FAXUnit=1
FinisherPunchHole2=1
FinisherPunchHole3=1
[Integer]
PrinterRomVersionMajor=1
PrinterRomVersionMinor=5
PrinterRomVersionRevision=0
EnvelopeTraySetting=1
MemorySizeInMByte=1024
FinisherType=5
FinisherBookletImpression=20
MonopolyMailboxBin=5
FAXType=2
FAXMaxSpeedDial=998
PaperSizeGroupSetting=6
PaperSize8KSetting=1
MinPasswordLength=6
UserPromptSetting=7
[String]
_VADAVO_NetworkAddress=192.0.2.15
_VADAVO_CommunityName=devices
[Tray0]
Width=210000
Length=297000
Media=stationery
Color=white
[Tray1]
Width=297000
Length=210000
Media=customPaper2(Proof)
Color=custom1(Sky Blue)
[Tray2]
Width=215900
Length=279400
Media=fineQuality(reverse)
Color=blue
[Tray3]
Width=100000
Length=150000
Media=unknownThing
Color=
[Tray4]
Width=1
Length=1
[Tray5]
Width=200000
Length=200000
Media=
Color=yellow
)";

class DevinfoCommandTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string DeviceFolder() const { return Root() + "/drive_c/ProgramData/KvpfDevice"; }

    // The device's answers: the full device with `extra` appended (a later
    // section of the same name adds its keys).
    void WriteDevice(const std::string& extra)
    {
        fs::create_directories(DeviceFolder());
        std::ofstream(DeviceFolder() + "/device.ini") << kFullDevice << extra;
    }

    std::vector<std::string> CallLog() const
    {
        std::ifstream in(DeviceFolder() + "/calls.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The current option of every feature of the printer, from one listing.
    std::map<std::string, std::string> Options(const std::string& printer = kSamplePrinter)
    {
        std::map<std::string, std::string> options;
        std::istringstream lines(Output({"options", printer}));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t name = line.find_first_not_of(' ');
            const std::size_t colon = line.find("): ");
            if (name != 2 || colon == std::string::npos) continue;
            const std::size_t end = line.find_first_of(" ", colon + 3);
            options[line.substr(2, line.find(' ', 2) - 2)] = line.substr(colon + 3, end - colon - 3);
        }
        return options;
    }


    // A copy of the sample's driver folder whose device-information include
    // ends with `addition`, and whose library name is `library`, installed
    // as `printer`.
    void InstallVariant(const std::string& printer, const std::string& library, const std::string& addition)
    {
        const fs::path folder = fs::path(io_) / ("driver-" + std::to_string(++variants_));
        hosttest::CopyFolderLinkingLargeFiles(testsupport::SamplePrinterFolder(), folder);
        const fs::path include = folder / "kv5500_devinfo.dxi";
        std::ifstream in(include, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string content = text.str();
        const std::string from = "*DriverADCDLL: \"kvadc.dll\"";
        content.replace(content.find(from), from.size(), "*DriverADCDLL: \"" + library + "\"");
        std::ofstream(include, std::ios::binary | std::ios::trunc) << content << addition;
        const ProcessResult r = Run({"install", folder.string(), printer});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    int variants_ = 0;
};

TEST_F(DevinfoCommandTest, ARetrievalWritesTheInstalledOptionsAndTrayPapers)
{
    WriteDevice("");
    const ProcessResult r = Run({"devinfo", kSamplePrinter});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("result \"The printer information was read from the device.\"\n"));
    EXPECT_THAT(r.out, HasSubstr("GetTrayInfomation=On\naddress \"192.0.2.15\"\n"));

    struct Case {
        const char* feature;
        const char* option;
    };
    const Case cases[] = {
        // 1.5.0 lies between the limits 1.0.0 and 2.0.0.
        {"ROMVersion", "Version2"},
        {"InstalledMemory", "Memory1024"},
        {"Finisher", "DFinisherFold"},
        {"TriFoldOutputTray", "True"},
        {"HolePunchingSettings", "2_3_Holes"},
        {"TrayComposition", "4TrayHC"},
        {"HCFTray", "HCF2"},
        {"HardDisk", "True"},
        {"RamDisk", "False"},
        {"EnvelopeTraySetting", "True"},
        {"FaxKit2", "True"},
        {"PhonebookExpansion", "False"},  // 998 dials
        {"SwitchPaperSize", "Taiwan"},
        {"SelectAccountingID", "Both"},
        // The finisher's booklet limit is kept with the installed options.
        {"MaxBookletNumber", "MaxBookletNum_20"},
        // Mask 5: mailboxes 1 and 3 are reserved.
        {"PermissionMailbox1", "False"},
        {"PermissionMailbox2", "True"},
        {"PermissionMailbox3", "False"},
        {"PermissionMailbox10", "True"},
        // Index 0 and 1 are trays 1 and 2; with the high-capacity feeder
        // indexes 2 and 3 are trays 5 and 6; index 5 is tray 7.
        {"PaperSize_Tray1", "A4"},
        {"PaperDirection_Tray1", "LEF"},
        {"PaperSize_Tray2", "A4"},
        {"PaperDirection_Tray2", "SEF"},
        {"PaperType_Tray2", "Custom_PaperType02"},
        {"Custom_PaperType02_CustomName", "Proof"},
        {"PaperColor_Tray2", "Custom01"},
        {"PaperSize_Tray5", "Letter"},
        {"PaperType_Tray5", "BondBackside"},
        {"PaperSize_Tray6", "*Size:100000,150000"},
        {"PaperType_Tray6", "*Undefined"},
        {"PaperWidth_Tray6", "100000"},
        {"PaperSize_Tray7", "*Size:200000,200000"},
        {"PaperDirection_Tray7", "SEF"},
        {"PaperType_Tray7", "None"},
        {"PaperColor_Tray7", "Yellow"},
        {"NetworkAddress", "192.0.2.15"},
        // The community name is a secret of the device: listed masked.
        {"CommunityName", "****"},
        {"CapsOtherChanged", "On"},
        {"CapsPapersChanged", "On"},
        {"CapsInputBinsChanged", "On"},
        {"CapsExtentChanged", "On"},
    };
    std::map<std::string, std::string> options = Options();
    for (const Case& c : cases) EXPECT_EQ(options[c.feature], c.option) << c.feature;
    // "Sky Blue" holds a blank, which the listing ends at.
    EXPECT_EQ(options["Custom01_CustomName"], "Sky") << "custom colour name";
    EXPECT_THAT(r.out, HasSubstr("device MaxBookletNumber=MaxBookletNum_20\n"));
    // Region 6 is none the device knows; nothing is written for it.
    EXPECT_THAT(r.out, Not(HasSubstr("device RegionalPaperSetting=")));
    // Tray 3 and 4 are not the device's while the feeder takes their place.
    EXPECT_THAT(r.out, Not(HasSubstr("PaperSize_Tray3=")));
}

TEST_F(DevinfoCommandTest, TheLibraryIsCalledInOrderAndLoadedOncePerOpen)
{
    WriteDevice("");
    ASSERT_EQ(Run({"devinfo", kSamplePrinter}).exitCode, 0);
    const std::vector<std::string> log = CallLog();
    ASSERT_GE(log.size(), 8u);
    const std::vector<std::string> opening = {
        "attach",
        "OpenDevice kvadcres.dll kvdevice.dll 0",
        "SetAttribute _VADAVO_LangId 1033",
        "SetAttribute _VADAVO_Mode 1",
        "SetAttribute _VADAVO_CommunityName ",
        "SelectDevice LPT1: KVPF Sample C5500 PS 1.3.6.1.4.1.65535.1.5500",
        "GetValueString _VADAVO_NetworkAddress",
        "GetValueString _VADAVO_CommunityName",
    };
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8), opening);
    EXPECT_EQ(log[log.size() - 2], "CloseDevice");
    EXPECT_EQ(log.back(), "detach") << "the library goes after the device is closed";
    EXPECT_EQ(std::count(log.begin(), log.end(), "attach"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetInputTrayInfo 4"), 0) << "index 4 is never read";

    // Mode 2 tells the device the stored address to try; the community name
    // is the one the first run stored.
    fs::remove(DeviceFolder() + "/calls.log");
    const ProcessResult address = Run({"devinfo", kSamplePrinter, "--mode", "2"});
    ASSERT_EQ(address.exitCode, 0) << address.err;
    EXPECT_EQ(address.out, "code 0\naddress \"192.0.2.15\"\n");
    const std::vector<std::string> second = CallLog();
    EXPECT_NE(std::find(second.begin(), second.end(), "SetAttribute _VADAVO_EWSTryAddress 192.0.2.15"), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "SetAttribute _VADAVO_CommunityName devices"), second.end());
    EXPECT_EQ(std::find(second.begin(), second.end(), "GetNumberOfInputTrayInfo"), second.end());
}

TEST_F(DevinfoCommandTest, APageAsksTheDeviceSilentlyOnlyWhileCommunicationIsOn)
{
    WriteDevice("");
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "device"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(DeviceFolder() + "/calls.log")) << "communication is off by default";

    ASSERT_EQ(Run({"set", kSamplePrinter, "GetTrayInfomation", "On"}).exitCode, 0);
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "device"}).exitCode, 0);
    const std::vector<std::string> log = CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "SetAttribute _VADAVO_Mode 3"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "GetValueString _VADAVO_NetworkAddress"), log.end())
        << "mode 3 does not read the address back";
    EXPECT_EQ(log.back(), "detach");
}

TEST_F(DevinfoCommandTest, TheSheetsDeviceOptionControlsRunTheRetrieval)
{
    struct Case {
        const char* name;
        bool device;
        const char* step;
        const char* result;
        const char* checked;  // the radio button checked after the step
        const char* state;    // the bidirectional feature after OK
    };
    const Case cases[] = {
        {"button, device answers", true, "click BTN_D038_GetPrinterInfomation",
         "\"The printer information was read from the device.\" EDT_D038_ADCResult", "Off", "On"},
        // The group's own feature: a failed retrieval turns the switch back.
        {"On, no device", false, "click RBN_D038_BiDirectionalCommunication_On",
         "\"The printer information could not be read from the device.\" EDT_D038_ADCResult", "Off", "Off"},
        {"On, device answers", true, "click RBN_D038_BiDirectionalCommunication_On",
         "\"The printer information was read from the device.\" EDT_D038_ADCResult", "On", "On"},
    };
    for (const Case& c : cases) {
        if (c.device) {
            WriteDevice("");
        } else {
            fs::remove_all(DeviceFolder());
        }
        const std::string script = io_ + "/device-options.txt";
        std::ofstream(script) << "page Configuration\nclick BTN_T001_BiDirectionalCommunication\n"
                              << c.step << "\nlist\nok\nok\n";
        const ProcessResult r = Run({"sheet", kSamplePrinter, "device", "--script", script});
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        const std::string listed = r.out.substr(r.out.rfind("dialog \"Bidirectional Communication\""));
        EXPECT_THAT(listed, HasSubstr(c.result)) << c.name;
        EXPECT_THAT(listed, HasSubstr(std::string("enabled,checked \"") + c.checked + "\"")) << c.name;
        std::map<std::string, std::string> options = Options();
        EXPECT_EQ(options["GetTrayInfomation"], c.state) << c.name;
        // The sheet's OK refreshed the capability answers and reset the flag.
        EXPECT_EQ(options["CapsOtherChanged"], "Off") << c.name;
        if (c.device) {
            EXPECT_EQ(options["PaperType_Tray2"], "Custom_PaperType02") << c.name;
        }
    }
}

TEST_F(DevinfoCommandTest, DeviceFailuresEndWithTheirResultAndState)
{
    struct Case {
        const char* name;
        const char* script;  // appended to the full device; "-" removes the file
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const std::string failed = "result \"The printer information could not be read from the device.\"\n";
    const Case cases[] = {
        {"no device file", "-", {}, 1, {failed, "GetTrayInfomation=Off\naddress \"\"\n"}, {"device "}},
        // 8 is a warning: the run goes on, but mode 1 reports failure text
        // while the link stays on; nothing is applied.
        {"open warns", "[Result]\nSelectDevice=8\n", {}, 0,
         {failed, "GetTrayInfomation=On\naddress \"192.0.2.15\"\n"}, {"device "}},
        // Mode 2 reads the address also after an open with a warning.
        {"open warns, mode 2", "[Result]\nSelectDevice=8\n", {"--mode", "2"}, 0,
         {"code 8\naddress \"192.0.2.15\"\n"}, {}},
        // One value that cannot be read drops its own entry only.
        {"one boolean fails", "[Result]\nGetValueBoolean.HardDisk=1\n", {}, 0,
         {"device RamDisk=False\n", "device PaperSize_Tray1=A4\n"}, {"device HardDisk="}},
        // A tray that cannot be read drops every tray entry of the run.
        {"tray read fails", "[Result]\nGetInputTrayInfo.2=1\n", {}, 0, {"device HardDisk=True\n"},
         {"_Tray1=", "_Tray2="}},
        // Last: it clears the address the runs before kept.
        {"select fails", "[Result]\nSelectDevice=5\n", {}, 1, {failed, "GetTrayInfomation=Off\naddress \"\"\n"},
         {"device "}},
    };
    for (const Case& c : cases) {
        if (std::string(c.script) == "-") {
            fs::remove_all(DeviceFolder());
        } else {
            WriteDevice(c.script);
        }
        std::vector<std::string> args = {"devinfo", kSamplePrinter};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        for (const std::string& part : c.shown) EXPECT_THAT(r.out, HasSubstr(part)) << c.name << ": " << part;
        for (const std::string& part : c.absent) EXPECT_THAT(r.out, Not(HasSubstr(part))) << c.name << ": " << part;
    }
    // The failed selection cleared the address a person's earlier run kept.
    EXPECT_EQ(Options()["NetworkAddress"], "\"\"");
}

TEST_F(DevinfoCommandTest, ALibraryNameWithAPathLoadsNothing)
{
    WriteDevice("");
    for (const char* library : {"..\\\\kvadc.dll"}) {
        const std::string printer = std::string("Path Printer ") + std::to_string(variants_ + 1);
        InstallVariant(printer, library, "");
        fs::remove(DeviceFolder() + "/calls.log");
        const ProcessResult r = Run({"devinfo", printer});
        EXPECT_EQ(r.exitCode, 1) << library << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr("could not be read"));
        EXPECT_FALSE(fs::exists(DeviceFolder() + "/calls.log")) << library << ": the library was loaded";
    }
}

TEST_F(DevinfoCommandTest, AnAnswerAgainstALockedOptionWritesNothing)
{
    WriteDevice("");
    InstallVariant("Locked Printer", "kvadc.dll",
                   "*PDCTID: \"KVC-0102\"\r\n*Feature: FaxModule\r\n{\r\n    *CustomizeFlag: NotChange\r\n"
                   "    *DefaultOption: False\r\n}\r\n");
    const ProcessResult r = Run({"devinfo", "Locked Printer"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("could not be read"));
    EXPECT_THAT(r.out, Not(HasSubstr("device ")));
    std::map<std::string, std::string> options = Options("Locked Printer");
    EXPECT_EQ(options["PaperType_Tray2"], "\"\"") << "trays are not written either";
    EXPECT_EQ(options["FaxModule"], "False");
}

}  // namespace
