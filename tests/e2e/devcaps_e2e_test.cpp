// An application's device-capability queries on the installed sample
// printer, through the host's core driver and the printer's user-interface
// plug-in, with the machine clock pinned: the copies the install stored, the
// paper answers of the PostScript core, a form change, and the bin, duplex
// and resolution answers of the Unidrv core with the ten-second rule.
#include "host/coredriver/devicecaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "print_fixture.h"
#include "spooler/printerdata.h"
#include "win/devcaps.h"
#include "win/spooler.h"

namespace {

using host::coredriver::CapsSource;
using host::coredriver::CoreKind;
using host::coredriver::DeviceCapsAnswer;

class DevCapsE2eTest : public printtest::PrintFixture {
protected:
    void TearDown() override
    {
        machine::SetClock("");
        PrintFixture::TearDown();
    }
    DeviceCapsAnswer Query(WORD capability, CoreKind core = CoreKind::PostScript)
    {
        return host::coredriver::DeviceCapabilitiesW(printer_.get(), printtest::kSamplePrinter, core, capability,
                                                     nullptr);
    }
    static void Pin(const char* time) { ASSERT_TRUE(machine::SetClock(time)) << time; }
    bool PrinterValue(const std::u16string& subkey, const std::u16string& name)
    {
        std::vector<BYTE> bytes;
        DWORD number = 0;
        return Kvpf::GetPrinterDataBinary(printer_.get(), subkey, name, bytes) ||
               Kvpf::GetPrinterDataDword(printer_.get(), subkey, name, number);
    }
    static std::u16string Name(const std::vector<BYTE>& output, std::size_t entry, std::size_t characters)
    {
        std::u16string text;
        for (std::size_t i = 0; i < characters; ++i) {
            char16_t c = 0;
            std::memcpy(&c, output.data() + (entry * characters + i) * 2, 2);
            if (c == 0) break;
            text.push_back(c);
        }
        return text;
    }
    template <class T>
    static std::vector<T> Elements(const std::vector<BYTE>& output)
    {
        std::vector<T> values(output.size() / sizeof(T));
        std::memcpy(values.data(), output.data(), values.size() * sizeof(T));
        return values;
    }
};

TEST_F(DevCapsE2eTest, CapabilityAnswersFromInstallThroughFormChangesToTheUnidrvCore)
{
    // 1. The install's printer initialisation stored the PostScript core's
    //    paper copies with their time stamps and the forms time.
    const std::u16string capabilities = u"DriverSettings\\Capabilities";
    for (const char16_t* key : {u"DC_PAPERS_LONGTIME", u"DC_PAPERSIZE_LONGTIME", u"DC_PAPERNAMES_LONGTIME"}) {
        for (const char16_t* value : {u"Data", u"Result", u"UpdateTime"})
            EXPECT_TRUE(PrinterValue(capabilities + u"\\" + key, value)) << machine::ToUtf8(key);
    }
    EXPECT_FALSE(PrinterValue(capabilities + u"\\DC_BINS_LONGTIME", u"Result")) << "not a PostScript query";
    EXPECT_TRUE(PrinterValue(capabilities, u"FormDBTime"));

    // 2. The paper answers come from the printer copy, before any settings
    //    are bound: the alias of the statement size is spooler form 5.
    Pin("2031-06-15 10:20:00");
    const DeviceCapsAnswer ids = Query(DC_PAPERS);
    const DeviceCapsAnswer sizes = Query(DC_PAPERSIZE);
    const DeviceCapsAnswer names = Query(DC_PAPERNAMES);
    for (const DeviceCapsAnswer* answer : {&ids, &sizes, &names}) {
        EXPECT_EQ(answer->source, CapsSource::PluginCache);
        EXPECT_EQ(answer->result, ids.result);
    }
    ASSERT_EQ(ids.output.size(), ids.result * 2);
    ASSERT_EQ(sizes.output.size(), ids.result * 8);
    ASSERT_EQ(names.output.size(), ids.result * 128);
    const std::vector<WORD> paperIds = Elements<WORD>(ids.output);
    const std::vector<LONG> paperSizes = Elements<LONG>(sizes.output);
    EXPECT_EQ(paperIds.back(), 256) << "the user size comes last";
    std::size_t statement = paperIds.size();
    for (std::size_t i = 0; i < paperIds.size(); ++i)
        if (Name(names.output, i, 64) == u"Statement") statement = i;
    ASSERT_LT(statement + 1, paperIds.size());
    EXPECT_EQ(paperIds[statement + 1], 5);
    EXPECT_EQ(Name(names.output, statement + 1, 64), u"Legal");
    EXPECT_EQ(paperSizes[2 * (statement + 1)], 2159);
    EXPECT_EQ(paperSizes[2 * (statement + 1) + 1], 3556);
    // Every slot ends within its 64 characters.
    for (std::size_t i = 0; i < ids.result; ++i) EXPECT_EQ(names.output[i * 128 + 126], 0);

    // 3. A new form makes the copies stale: the next query computes and
    //    leaves the user's copies, which answer the one after it.
    std::u16string userRoot;
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::GetPrinterKeyPath(printer_.get(), userRoot));
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess(userRoot).WriteDword(u"Marker", 1));
    Pin("2031-06-15 10:21:00");
    FORM_INFO_1W form{};
    std::u16string formName = u"E2E Card";
    form.pName = formName.data();
    form.Size = {100000, 150000};
    form.ImageableArea = {0, 0, 100000, 150000};
    ASSERT_TRUE(AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form)));
    Pin("2031-06-15 10:22:00");
    EXPECT_EQ(Query(DC_PAPERNAMES).source, CapsSource::Plugin);
    EXPECT_TRUE(Kvpf::CCurrentUserRegAccess(userRoot + u"\\DriverSettings\\Capabilities\\DC_PAPERNAMES_LONGTIME")
                    .KeyExists());
    Pin("2031-06-15 10:40:00");
    EXPECT_EQ(Query(DC_PAPERNAMES).source, CapsSource::PluginCache);

    // 4. The Unidrv core asks for the bins: the application's entry first,
    //    bin 7 listed again as 260, tray 4 hidden.
    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "PaperTraySelectionMethod", "Application", "--kind", "0"}).exitCode,
              0);
    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "DevmodeEmulation", "On", "--kind", "0"}).exitCode, 0);
    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "Tray4Unit", "None", "--kind", "0"}).exitCode, 0);
    const DeviceCapsAnswer bins = Query(DC_BINS, CoreKind::Unidrv);
    const DeviceCapsAnswer binNames = Query(DC_BINNAMES, CoreKind::Unidrv);
    EXPECT_EQ(Elements<WORD>(bins.output), (std::vector<WORD>{15, 7, 257, 258, 259, 260}));
    ASSERT_EQ(binNames.result, 6u);
    EXPECT_EQ(Name(binNames.output, 0, 24), u"Selected by the Applica") << "23 characters and the terminator";
    EXPECT_EQ(Name(binNames.output, 5, 24), u"Auto Select");
    EXPECT_EQ(Query(DC_DUPLEX, CoreKind::Unidrv).result, 1u);

    // Resolutions: computed, then a cache answer within ten seconds, then
    // computed again eleven seconds on and across the hour.
    Pin("2031-06-15 10:59:40");
    EXPECT_EQ(Query(DC_ENUMRESOLUTIONS, CoreKind::Unidrv).source, CapsSource::Plugin);
    Pin("2031-06-15 10:59:50");
    const DeviceCapsAnswer resolutions = Query(DC_ENUMRESOLUTIONS, CoreKind::Unidrv);
    EXPECT_EQ(resolutions.source, CapsSource::PluginCache);
    EXPECT_EQ(Elements<LONG>(resolutions.output), (std::vector<LONG>{600, 600, 1200, 1200}));
    Pin("2031-06-15 11:00:01");
    EXPECT_EQ(Query(DC_ENUMRESOLUTIONS, CoreKind::Unidrv).source, CapsSource::Plugin) << "across the hour";
    Pin("2031-06-15 11:00:12");
    EXPECT_EQ(Query(DC_ENUMRESOLUTIONS, CoreKind::Unidrv).source, CapsSource::Plugin) << "eleven seconds on";

    // Under the PostScript core the bins are the core's paper sources by the
    // core's numbers (from 256 in its printer description's order), less the
    // ones the installed options leave out: tray 4 without its unit, the
    // interposer and the envelope tray not installed.
    const DeviceCapsAnswer coreBins = Query(DC_BINS);
    EXPECT_EQ(coreBins.source, CapsSource::Plugin);
    EXPECT_EQ(Elements<WORD>(coreBins.output), (std::vector<WORD>{256, 257, 258, 259, 260, 262}));
}

}  // namespace
