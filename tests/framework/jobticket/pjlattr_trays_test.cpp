/*
 * Checks the text that the PJL attribute writers produce for trays, finisher, output bin and
 * copies. Most tests walk a table: a row's name becomes the trace, its options go into the
 * fixture's settings, and the joined output of the writers under test must equal the expected
 * lines. An empty expectation means that none of those writers may write anything. The last test
 * keeps one option set and varies the data format, output mode and job type instead, so its steps
 * depend on their order.
 */
#include <map>
#include <string>

#include "pjlattr_pcl_fixture.h"

namespace Kvpf {
namespace {

using TraysTest = PclGeneratorTest;

// The changes are the complete option map in most tests, but in the input tray test they are only
// the differences from a common base. The lines hold the joined output in the order in which the
// test adds up its writers.
struct TrayCase {
    const char* name;
    std::map<std::string, std::string> changes;
    std::string lines;
};

TEST_F(TraysTest, SubstituteAndSeparatorTrays)
{
    // A row sets only one of the two options, so it also shows that the other writer stays silent
    // when its option is missing. Nearest, for example, must give SPSE=NEAR2 and no SPRT line.
    const TrayCase cases[] = {
        {"printer's rule", {{"SubstituteTray", "Printer"}}, PclAttr("SPSE=AUTO")},
        {"nearest size", {{"SubstituteTray", "Nearest"}}, PclAttr("SPSE=NEAR2")},
        {"equal or larger size", {{"SubstituteTray", "EqualLarger"}}, PclAttr("SPSE=BIG1")},
        {"equal or nearest size", {{"SubstituteTray", "EqualNearest"}}, ""},
        {"larger size", {{"SubstituteTray", "Larger"}}, ""},
        {"no separators", {{"Separators", "NoSeparators"}}, PclAttr("SPRT=NONE")},
        {"high-capacity tray 3", {{"Separators", "Tray3HC"}}, PclAttr("SPRT=INTRAY3")},
        {"tray 5", {{"Separators", "Tray5"}}, PclAttr("SPRT=INTRAY5")},
        {"large tray 6", {{"Separators", "Tray6A3HCF35"}}, PclAttr("SPRT=INTRAY6")},
        {"separator tray outside the table", {{"Separators", "Bypass"}}, ""},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The assignment replaces the whole map. Merging instead would let the SubstituteTray
        // value of an early row add an SPSE line to the Separators rows.
        settings.options = c.changes;
        EXPECT_EQ(Pcl<PjlAttrWriteSubstituteTray>() + Pcl<PjlAttrWriteSeparators>(), c.lines);
    }
}

// Printers are told their input tray and never the finisher; the other
// device types the other way round.
TEST_F(TraysTest, InputTrayAndFinisherByDeviceType)
{
    // A printer with plain paper in tray 1, a finisher fitted and nothing to finish. Rows name
    // only what differs from this.
    const std::map<std::string, std::string> base = {{"pfsst_DeviceType", "Printer"}, {"PaperType", "Plain"},
                                                     {"InputBin", "Tray1"},           {"Finisher", "CFinisher"},
                                                     {"StapleInMenu", "Off"},         {"PunchHoleInMenu", "None"},
                                                     {"FoldingType", "Off"},          {"ZFoldHalfSheet", "Off"}};
    // The multifunction rows keep InputBin at Tray1 and still expect no INPT line, just as the
    // printer rows keep CFinisher and expect no FINISH line. With Finisher set to None, Staple1 no
    // longer turns finishing on.
    const TrayCase cases[] = {
        {"printer, tray 1", {}, PclAttr("INPT=INTRAY1")},
        {"printer, tray 4 high capacity", {{"InputBin", "Tray4HC"}}, PclAttr("INPT=INTRAY4")},
        {"printer, tray 7 A3", {{"InputBin", "Tray7A3"}}, PclAttr("INPT=INTRAY7")},
        {"printer, tray 5 is not an input tray", {{"InputBin", "Tray5"}}, ""},
        {"printer, automatic tray", {{"InputBin", "Auto"}}, ""},
        {"printer, paper type None leaves the tray to the device", {{"PaperType", "None"}}, ""},
        {"printer, unreadable paper type", {{"PaperType", ""}}, PclAttr("INPT=INTRAY1")},
        {"multifunction device, nothing to finish", {{"pfsst_DeviceType", "MFP"}}, PclSet("FINISH=NONE")},
        {"multifunction device, punching", {{"pfsst_DeviceType", "MFP"}, {"PunchHoleInMenu", "2Hole"}},
         PclSet("FINISH=ON")},
        {"multifunction device, stapling", {{"pfsst_DeviceType", "MFP"}, {"StapleInMenu", "Staple1"}},
         PclSet("FINISH=ON")},
        {"multifunction device, z-fold", {{"pfsst_DeviceType", "MFP"}, {"ZFoldHalfSheet", "On"}}, PclSet("FINISH=ON")},
        {"unreadable finishing settings count as off",
         {{"pfsst_DeviceType", "MFP"}, {"StapleInMenu", ""}, {"PunchHoleInMenu", ""}, {"FoldingType", ""},
          {"ZFoldHalfSheet", ""}},
         PclSet("FINISH=NONE")},
        {"no finisher", {{"pfsst_DeviceType", "MFP"}, {"Finisher", "None"}, {"StapleInMenu", "Staple1"}},
         PclSet("FINISH=NONE")},
        {"unreadable finisher", {{"pfsst_DeviceType", "MFP"}, {"Finisher", ""}}, ""},
        {"unreadable device type counts as not a printer", {{"pfsst_DeviceType", ""}}, PclSet("FINISH=NONE")},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The base has to be restored for each row: the automatic tray row sets InputBin to Auto,
        // yet the unreadable paper type row two places later expects INTRAY1 again.
        Options(base, c.changes);
        EXPECT_EQ(Pcl<PjlAttrWriteInputTray>() + Pcl<PjlAttrWriteFinisher>(), c.lines);
    }
}

TEST_F(TraysTest, OutputBinAndPageOrder)
{
    // One writer gives both the bin and the page order. HardDisk matters for the side tray alone:
    // True gives NORMAL and False gives INVERSE, while a missing or unknown value suppresses the
    // OUTBIN line as well. The main tray and the mailbox bin get NORMAL without that option.
    const TrayCase cases[] = {
        {"main tray", {{"PJLOutputBin", "MAINTRAY"}}, PclSet("OUTBIN=MAINTRAY") + PclAttr("PODR=NORMAL")},
        {"mailbox bin", {{"PJLOutputBin", "OUTBIN104"}}, PclSet("OUTBIN=OUTBIN104") + PclAttr("PODR=NORMAL")},
        {"side tray with hard disk", {{"PJLOutputBin", "SIDETRAY"}, {"HardDisk", "True"}},
         PclSet("OUTBIN=SIDETRAY") + PclAttr("PODR=NORMAL")},
        {"side tray without hard disk", {{"PJLOutputBin", "SIDETRAY"}, {"HardDisk", "False"}},
         PclSet("OUTBIN=SIDETRAY") + PclAttr("PODR=INVERSE")},
        {"side tray, hard disk unreadable", {{"PJLOutputBin", "SIDETRAY"}}, ""},
        {"side tray, hard disk outside the table", {{"PJLOutputBin", "SIDETRAY"}, {"HardDisk", "Maybe"}}, ""},
        {"bin outside the table", {{"PJLOutputBin", "OUTBIN11"}}, ""},
        {"unreadable bin", {}, ""},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = c.changes;
        EXPECT_EQ(Pcl<PjlAttrWriteOutputBin>(), c.lines);
    }
}

TEST_F(TraysTest, CopiesByCollation)
{
    // The copy count moves between two lines. Three copies become COPIES=3 and QTY=1 with
    // PJLCollate off, but COPIES=1 and QTY=3 when the device collates. DeviceCollate is needed
    // only when PJLCollate is On, so the first row can omit it.
    const TrayCase cases[] = {
        {"driver collates", {{"Copies", "3"}, {"PJLCollate", "Off"}}, PclSet("COPIES=3") + PclSet("QTY=1")},
        {"device collates", {{"Copies", "3"}, {"PJLCollate", "On"}, {"DeviceCollate", "True"}},
         PclSet("COPIES=1") + PclSet("QTY=3")},
        {"device cannot collate", {{"Copies", "3"}, {"PJLCollate", "On"}, {"DeviceCollate", "False"}},
         PclSet("COPIES=1") + PclSet("QTY=1")},
        {"device collation unreadable", {{"Copies", "3"}, {"PJLCollate", "On"}}, ""},
        {"collation unreadable", {{"Copies", "3"}}, ""},
        {"copies unreadable", {{"PJLCollate", "Off"}}, ""},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = c.changes;
        EXPECT_EQ(Pcl<PjlAttrWriteCopies>(), c.lines);
    }
}

TEST_F(TraysTest, JobTypesLanguagesAndOutputModes)
{
    settings.options = {{"SubstituteTray", "Printer"}, {"Separators", "Tray1"},   {"pfsst_DeviceType", "Printer"},
                        {"InputBin", "Tray2"},         {"PJLOutputBin", "MAINTRAY"}, {"Copies", "2"},
                        {"PJLCollate", "Off"}};
    // The additions fix the order of the text, not the order in which the writers run, so no call
    // may rely on another having run before it.
    auto all = [&](PdlKind kind, JclOutputMode mode) {
        return Pcl<PjlAttrWriteSubstituteTray>(kind, mode) + Pcl<PjlAttrWriteSeparators>(kind, mode) +
               Pcl<PjlAttrWriteInputTray>(kind, mode) + Pcl<PjlAttrWriteFinisher>(kind, mode) +
               Pcl<PjlAttrWriteOutputBin>(kind, mode) + Pcl<PjlAttrWriteCopies>(kind, mode);
    };
    // Bare attributes carry only the lines that PclAttr wraps elsewhere, each as "@" plus the
    // text. The OUTBIN, COPIES and QTY lines, which PclSet wraps, drop out.
    EXPECT_EQ(all(kPdlPlw, kJclBareAttributes), "@SPSE=AUTO\n@SPRT=INTRAY1\n@INPT=INTRAY2\n@PODR=NORMAL\n");
    EXPECT_EQ(all(kPdlPostScript, kJclFullHeader), "");
    // The job type stays in force for the calls after it, so the checks that need the fixture's
    // own job type come first. A fax job keeps just the two copy lines.
    JobType("Fax");
    EXPECT_EQ(all(kPdlPclXl, kJclFullHeader), PclSet("COPIES=2") + PclSet("QTY=1"));
    JobType("Form");
    EXPECT_EQ(all(kPdlPclXl, kJclFullHeader), "");
}

}  // namespace
}  // namespace Kvpf
