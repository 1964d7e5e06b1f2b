// The devmode requests against a printer of the simulated machine: the
// handler reads and writes the real printer data and driver files, and the
// core drivers of the machine record what the public-devmode rules send them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicemodelmgr.h"
#include "devmodehandler.h"
#include "dmliteaccess.h"
#include "dxd/dxdsingleton.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "spooler/driverinfo.h"
#include "spooler/printercontext.h"
#include "spooler/printerdata.h"
#include "support/debuglog.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/littleendian.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

// A customized build ("*PDCTID:") whose devmode store holds 5 bytes: a
// PickOne CHAR whose options mostly lack "*Value:" and a LONG. Two-sided
// printing maps its options onto the PostScript core's, which the profile's
// pre-configured duplex is sent as.
constexpr const char* kDescription = R"dxd(*PDCTID: "H1"
*Feature: JobType
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DMOrder: 1
    *DefaultOption: Normal
    *Option: Normal
    {
    }
    *Option: Secure
    {
        *Value: 5
    }
    *Option: Proof
    {
    }
}
*Feature: Count
{
    *OEMDataType: OEMDM_MUST
    *DataType: LONG
    *DMOrder: 2
    *DefaultOption: 7
}
*Feature: PDLKind
{
    *OEMDataType: PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: PCL
    *Option: PCL
    {
    }
    *Option: PS
    {
    }
}
*Feature: InputBin
{
    *OEMDataType: TEMPORARY
    *DataType: CHAR
    *InputType: PickOne
    *PPDKeywordMap: InputSlot
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: Lower
    *DefaultOption: Upper
    *Option: Upper
    {
        *PPDKeywordMap: Upper
    }
    *Option: Lower
    {
        *PPDKeywordMap: Lower
    }
}
*Feature: Duplex
{
    *OEMDataType: TEMPORARY
    *DataType: CHAR
    *InputType: PickOne
    *PPDKeywordMap: Duplex
    *DefaultOption: None
    *Option: None
    {
        *PPDKeywordMap: None
    }
    *Option: DuplexLongEdge
    {
        *PPDKeywordMap: DuplexNoTumble
    }
    *Option: DuplexShortEdge
    {
        *PPDKeywordMap: DuplexTumble
    }
}
*Feature: OutputColor
{
    *OEMDataType: TEMPORARY
    *DataType: CHAR
    *InputType: PickOne
    *PPDKeywordMap: ColorModel
    *GPDKeywordMap: ColorMode
    *DefaultOption: Color
    *Option: Color
    {
        *PPDKeywordMap: CMYK
        *GPDKeywordMap: 24bpp
    }
    *Option: Gray
    {
        *PPDKeywordMap: Gray
        *GPDKeywordMap: Mono
    }
}
)dxd";

// The main keywords and options here are the names the description's *PPDKeywordMap entries point
// to, so a mapped choice such as DuplexShortEdge reaches the core as Duplex=DuplexTumble. PageSize
// has no feature in the description. It defaults to A4, so a Letter request stands out in the
// recorded core calls.
constexpr const char* kPrinterData = R"ppd(*OpenUI *PageSize/Paper: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
*OpenUI *Duplex/Duplex: PickOne
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long: ""
*Duplex DuplexTumble/Short: ""
*CloseUI: *Duplex
*OpenUI *InputSlot/Slot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper: ""
*InputSlot Lower/Lower: ""
*CloseUI: *InputSlot
*OpenUI *ColorModel/Colour: PickOne
*DefaultColorModel: CMYK
*ColorModel CMYK/Colour: ""
*ColorModel Gray/Gray: ""
*CloseUI: *ColorModel
)ppd";

// JobType, a CHAR, lies at offset 0 and Count, a LONG, at offsets 1 to 4, in *DMOrder. PDLKind
// lives in the printer data and the TEMPORARY features take no room in the block.
constexpr DWORD kValuesSize = 5;
constexpr DWORD kBlockSize = 36;  // 28 + 5, raised to a multiple of 4

// A devmode as a core lays it out, with room for the plug-in's block.
struct LaidOutDevmode {
    // Owns the storage that Devmode() and Block() point into. Anything that resizes this vector
    // invalidates those pointers, so the tests keep the object alive and unresized while a handler
    // or manager uses it.
    std::vector<BYTE> bytes;
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    // The plug-in's block follows the public DEVMODEW and the core's private part. That part
    // differs between cores, so pass the same core that built the bytes.
    BYTE* Block(IPrintCoreHelper* core) { return bytes.data() + sizeof(DEVMODEW) + machine::CoreDevmodeSize(core); }
};

// Lays out a devmode of the given core with the block appended. The block may have another size
// than the current layout's, which the conversion cases use to offer blocks of 40 bytes.
LaidOutDevmode WithBlock(IPrintCoreHelper* core, const std::vector<BYTE>& block)
{
    return {machine::BuildCoreDevmode(core, nullptr, block.data(), static_cast<DWORD>(block.size()))};
}

// Makes a zero-filled block with a consistent header. Size, signature and version lie at bytes 0,
// 4 and 8, their copies at 12, 16 and 20, the pending flag at 24 and the measure flag at 25. Bytes
// 26 and 27, which name the layout, stay zero, so the block names none. The size must cover the
// header, since the header is copied in whole.
std::vector<BYTE> Header(DWORD size, DWORD version, BYTE pending = 1, BYTE measure = 0)
{
    std::vector<BYTE> block(size, 0);
    OemPrivateDevmode header{};
    header.size = header.sizeCopy = size;
    header.signature = header.signatureCopy = kOemDevmodeSignature;
    header.version = header.versionCopy = version;
    header.initialDefaultsPending = pending;
    header.usMeasure = measure;
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

class DevmodeHandlerTest : public testsupport::MachineTest {
protected:
    // The model file must exist before the PostScript core is created from it, and the base set-up
    // must have prepared the simulated machine before the file can be written there. No printer
    // exists yet; a test installs one itself.
    void SetUp() override
    {
        MachineTest::SetUp();
        WriteHostFile(Host(u"C:\\cores\\model.ppd"), kPrinterData);
        ps_.reset(machine::CreatePostScriptCore(u"C:\\cores\\model.ppd"));
        ASSERT_TRUE(ps_);
        uni_.reset(machine::CreateUnidrvCore());
    }
    // Installs the driver with the given extra files and adds the printer.
    void Install(std::vector<testsupport::DriverFile> extra = {{u"handler.dxdm", ""}})
    {
        // The description is installed in any case. A caller that passes its own extra files
        // replaces the default list, so it has to name the empty handler.dxdm again if it wants
        // one.
        std::vector<testsupport::DriverFile> files{{u"handler.dxd", kDescription}};
        files.insert(files.end(), extra.begin(), extra.end());
        testsupport::InstallDriver(u"Handler PS", files);
        printer_ = testsupport::AddPrinter(u"Handler-1", u"Handler PS");
    }

    // The path as seen by the host's file functions, for reading and writing the stored default
    // behind the handler's back.
    std::string DefaultFile() const { return Host(testsupport::DriverFolder() + u"handler.dxdm"); }

    // A PostScript device model over the printer and the devmode.
    void PrepareManager(CDeviceModelMgr& manager, DEVMODEW* devmode)
    {
        // Core, devmode, printer and description are handed over before Initialize. Install() must
        // have run, as the description is looked up through the printer handle. A failing
        // assertion here leaves this helper only, and the calling test goes on.
        manager.SetCoreHelperPS(ps_.get());
        manager.SetPublicDevmode(devmode);
        manager.SetPrinterHandle(printer_.get());
        manager.SetDeviceDescription(CDXDSingleton::GetInstance()->GetDxd(printer_.get()));
        ASSERT_EQ(manager.Initialize(1), S_OK);
    }

    std::vector<BYTE> StoredDefault()
    {
        // The result code of the read is not looked at; the caller compares the bytes with the
        // block it expects instead.
        std::vector<BYTE> value;
        GetPrinterDataBinary(printer_.get(), u"", u"Default OEM Devmode", value);
        return value;
    }

    win::ScopedInterface<IPrintCoreHelperPS> ps_;
    win::ScopedInterface<IPrintCoreHelperUni> uni_;
    win::ScopedPrinter printer_;
    // The core driver the printer runs under in the test.
    std::int32_t kind_ = kCoreUnknown;
};

TEST_F(DevmodeHandlerTest, SizeIsHeaderPlusStoreRoundedUpToFour)
{
    Install();
    CDevmodeHandler handler(printer_.get(), 2, kind_);
    EXPECT_EQ(handler.GetOemDevmodeSize(), kBlockSize);
    // Worked out: 28 + 5 = 33, plus 3 is 36, and the integer division by 4 and back leaves 36. A
    // sum of 34 would become 37 and be cut to 36 as well.
    EXPECT_EQ((kOemDevmodeHeaderSize + kValuesSize + 3) / 4 * 4, kBlockSize);
}

TEST_F(DevmodeHandlerTest, StoredDefaultCountsOnlyWithASizeFieldInsideWhatWasRead)
{
    // The version depends on the driver, not on the printer, so it can be read before anything is
    // installed.
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    // The file member is the complete content of the default file, and valid tells whether the
    // handler returns a block for it or null.
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        bool valid;
    };
    Install();
    // Blocks that name the current layout, as this version writes them.
    const WORD identity = CDevmodeHandler(printer_.get(), 2, kind_).CurrentLayout().identity;
    // Stores the identity low byte first in bytes 26 and 27. With a matching identity the size
    // need not be the current one, which is why blocks of 29 and 40 bytes are accepted below
    // although the layout takes 36.
    const auto header = [identity](DWORD size, DWORD version) {
        std::vector<BYTE> block = Header(size, version);
        block[26] = static_cast<BYTE>(identity);
        block[27] = static_cast<BYTE>(identity >> 8);
        return block;
    };
    // The file has 40 bytes but its size field says 28, which is a header without a single value
    // byte.
    std::vector<BYTE> shortSize = header(40, version);
    win::StoreLe32(shortSize, 0, 28);
    // The size field claims 41 bytes where 40 were read, one more than the handler may use.
    std::vector<BYTE> pastEnd = header(40, version);
    win::StoreLe32(pastEnd, 0, 41);
    // Flipping bits of the identity's high byte gives a different name while size and version
    // still match, so the identity alone decides this case.
    std::vector<BYTE> otherLayout = header(kBlockSize, version);
    otherLayout[27] ^= 0x5A;
    // The smallest valid block is 28 + 1 = 29 bytes. Of the version, the upper 16 bits must agree
    // while the lower ones may differ. A block that names no layout is accepted at the current
    // size of 36 and refused at 40.
    const std::vector<Case> cases = {
        {"header only", header(28, version), false},
        {"one value byte", header(29, version), true},
        {"other version word", header(40, 0x62000000), false},
        {"same version word, other low word", header(40, (version & 0xFFFF0000u) | 7), true},
        {"size field below 29", shortSize, false},
        {"size field past the bytes", pastEnd, false},
        {"another layout", otherLayout, false},
        {"no layout named, the current size", Header(kBlockSize, version), true},
        {"no layout named, another size", Header(kBlockSize + 4, version), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The string is built from a range of bytes, so the zero bytes inside the block are kept
        // and do not end it.
        WriteHostFile(DefaultFile(), std::string(c.file.begin(), c.file.end()));
        CDevmodeHandler handler(printer_.get(), 2, kind_);
        EXPECT_EQ(handler.ReadDefaultDevmodeFromFile() != nullptr, c.valid);
    }
}

TEST_F(DevmodeHandlerTest, FirstDefaultIsBuiltStoredTwiceAndServedToTheNextHandler)
{
    Install();
    const std::u16string file = testsupport::DriverFolder() + u"handler.dxdm";
    // Reads the file's last write time as one 64-bit number, the high half shifted up by 32 bits.
    // The handle is closed on return, so it cannot stand in the way when the handler writes the
    // file.
    const auto lastWrite = [&] {
        FILETIME time{};
        win::ScopedFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(handle && GetFileTime(handle.get(), nullptr, nullptr, &time));
        return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    // Taken before the default is built, to compare with the time after the handler has written to
    // the file.
    const std::uint64_t installed = lastWrite();
    machine::SetSetting("measure", "1");
    kind_ = kCorePostScript;
    // This devmode has no plug-in block, as a default is being made from the public settings
    // alone.
    LaidOutDevmode publicIn{machine::BuildCoreDevmode(ps_.get(), nullptr, nullptr, 0)};
    std::vector<BYTE> out(kBlockSize);
    // The input block is null and the output goes to a separate buffer whose size is passed last.
    // The same param serves the later requests, with its output pointer or size changed.
    OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, publicIn.Devmode(), nullptr, nullptr,
                     out.data(), kBlockSize};
    {
        CDevmodeHandler first(printer_.get(), 2, kind_);
        // With an empty file and no copy in the printer data there is nothing to serve. The
        // failure tells the caller to build a default, which needs a prepared device model
        // manager.
        ASSERT_EQ(first.PrepareDefaultDevmode(&param, true), E_FAIL);
        CDeviceModelMgr manager;
        PrepareManager(manager, publicIn.Devmode());
        ASSERT_EQ(first.BuildDefaultDevmode(&param, &manager), S_OK);
    }
    const auto* header = reinterpret_cast<const OemPrivateDevmode*>(out.data());
    EXPECT_EQ(header->signature, kOemDevmodeSignature);
    EXPECT_EQ(header->size, kBlockSize);
    EXPECT_EQ(header->version, CDevmodeHandler::GetDriverVersion());
    EXPECT_EQ(header->initialDefaultsPending, 1);
    // The flag comes from the machine's measure setting made above. The stored block keeps it, so
    // a later change of the setting can be noticed.
    EXPECT_EQ(header->usMeasure, 1);
    EXPECT_EQ(out[28], 1) << "JobType at its default, option number 1";
    std::int32_t count = 0;
    // Count starts at byte 28 + 1 = 29, which is not aligned for a 32-bit read, so its bytes are
    // copied out.
    std::memcpy(&count, out.data() + 29, 4);
    EXPECT_EQ(count, 7);
    // The first copy of the two: the printer data holds exactly the block that was returned. The
    // second copy is in the default file.
    EXPECT_EQ(StoredDefault(), out);
    // The file holds the block, then the layouts the stored defaults had.
    const std::string stored = ReadHostFile(DefaultFile());
    ASSERT_GE(stored.size(), out.size());
    EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(out.size())), out);
    // The 15 characters are the marker line with its line feed, which starts directly behind the
    // block's 36 bytes.
    EXPECT_EQ(stored.compare(out.size(), 15, "KVPF-LAYOUTS 1\n"), 0) << stored.substr(out.size());
    // The content has grown but the write time is that of the installation, so the handler puts
    // the old time back after writing.
    EXPECT_EQ(lastWrite(), installed);

    // The next handler serves the printer data's copy (the file is emptied).
    WriteHostFile(DefaultFile(), "");
    std::vector<BYTE> served(kBlockSize);
    // The new buffer starts as zeros, so equality with the first block shows that its bytes were
    // really delivered.
    param.pOEMDMOut = served.data();
    EXPECT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).PrepareDefaultDevmode(&param, true), S_OK);
    EXPECT_EQ(served, out);

    // After a change of measurement system only a user with full access
    // gets a new default.
    machine::SetSetting("measure", "0");
    EXPECT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).PrepareDefaultDevmode(&param, true), E_FAIL);
    // With false as second argument the stored default is served although its measure flag no
    // longer matches the machine's setting.
    EXPECT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).PrepareDefaultDevmode(&param, false), S_OK);
    // Full access now belongs to another user. This user could not store a new default, so the old
    // one is served despite the changed measurement system.
    ASSERT_TRUE(machine::SetPrinterAccess(u"Handler-1", u"Someone Else", true));
    EXPECT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).PrepareDefaultDevmode(&param, true), S_OK);
    // One byte less than the 36 of the stored block is enough to refuse the request.
    param.cbBufSize = kBlockSize - 1;
    EXPECT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).PrepareDefaultDevmode(&param, true), E_OUTOFMEMORY);
}

TEST_F(DevmodeHandlerTest, BuildingTheFirstDefaultLeavesThePrinterPropertiesAsTheyAre)
{
    // The sheet opened over the first default shares the manager: a printer
    // property the user changed must not read as its description default.
    Install();
    LaidOutDevmode publicIn{machine::BuildCoreDevmode(ps_.get(), nullptr, nullptr, 0)};
    std::vector<BYTE> out(kBlockSize);
    OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, publicIn.Devmode(), nullptr, nullptr,
                     out.data(), kBlockSize};
    CDevmodeHandler handler(printer_.get(), 2, kCorePostScript);
    CDeviceModelMgr manager;
    PrepareManager(manager, publicIn.Devmode());
    // PS differs from the feature's default PCL, so a reset during the build would show in the
    // read below.
    ASSERT_EQ(manager.SetOptionA("PDLKind", "PS"), S_OK);
    // The build puts the features of the devmode store at their defaults through this shared
    // manager. PDLKind is kept in the printer data and must be left out of that reset.
    ASSERT_EQ(handler.BuildDefaultDevmode(&param, &manager), S_OK);
    std::string pdl;
    ASSERT_EQ(manager.GetOptionA("PDLKind", pdl), S_OK);
    EXPECT_EQ(pdl, "PS");
    EXPECT_EQ(out[28], 1) << "the devmode's JobType still takes its default";
}

// The output is the current default (every value byte 0x11, size 36); the
// input block lies in the input devmode.
TEST_F(DevmodeHandlerTest, ConvertCarriesOverWhatTheInputsHeaderAllows)
{
    Install();
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    // Every block the handler writes names the current layout in its bytes
    // 26 and 27.
    const WORD identity = CDevmodeHandler(printer_.get(), 2, kind_).CurrentLayout().identity;
    // Zero in bytes 26 and 27 stands for a block that names no layout, so a real identity must
    // differ from it for the cases to be distinct.
    ASSERT_NE(identity, 0);
    // A payload starts at byte 24 of the block, so its indexes 2 and 3 are the block's bytes 26
    // and 27. The vector is taken by value, and the caller's original stays as it was.
    const auto named = [](std::vector<BYTE> payload, WORD name) {
        payload[2] = static_cast<BYTE>(name);
        payload[3] = static_cast<BYTE>(name >> 8);
        return payload;
    };
    // Builds a block with the short header, where the values begin at byte 12. The fill leaves
    // 0x22 bytes at offset 16, where a long header repeats the signature, and that tells the two
    // forms apart.
    const auto oldHeader = [](DWORD size, DWORD version) {
        std::vector<BYTE> block(size, 0x22);
        win::StoreLe32(block, 0, size);
        win::StoreLe32(block, 4, kOemDevmodeSignature);
        win::StoreLe32(block, 8, version);
        win::StoreLe32(block, 12, 0x12345678);  // no copy of the signature: 12-byte header
        return block;
    };
    // Bytes 28 to 35 hold 0x33, which differs from the output's 0x11. The pending byte is 0 and
    // the measure byte 1, the reverse of the output's, so a carried-over byte can be told from a
    // default.
    std::vector<BYTE> current = Header(kBlockSize, version, 0, 0);
    std::fill(current.begin() + 24, current.end(), 0x33);
    current[24] = 0;
    current[25] = 1;
    current[26] = static_cast<BYTE>(identity);
    current[27] = static_cast<BYTE>(identity >> 8);
    // A block of this version naming a layout nobody kept, and one written
    // before blocks named theirs whose size is not the current one.
    std::vector<BYTE> unknownLayout = current;
    // One changed byte gives a layout name that has no record. The conversion then cannot place
    // the values and takes over just the two flag bytes.
    unknownLayout[26] ^= 0x5A;
    // This block names no layout and is 40 bytes long, so its size cannot vouch for the current
    // layout either. Its 0x66 bytes must not appear in the output.
    std::vector<BYTE> legacyOtherSize = Header(kBlockSize + 4, version, 0, 1);
    std::fill(legacyOtherSize.begin() + 28, legacyOtherSize.end(), 0x66);
    // The fill starts at byte 26, so the flag bytes 24 and 25 stay 0 and 1. Those two are expected
    // in the output, and a 0x44 anywhere would mean that too much was copied.
    std::vector<BYTE> ancient = Header(kBlockSize, 0x01000000, 0, 1);
    std::fill(ancient.begin() + 26, ancient.end(), 0x44);
    std::vector<BYTE> older = Header(kBlockSize + 8, 0x61000000, 0, 1);
    std::fill(older.begin() + 26, older.end(), 0x55);
    // The measure byte is 1 here, yet the expected output keeps the default's 0: from this block
    // not even the flag bytes are taken over.
    std::vector<BYTE> tooLong = Header(kBlockSize + 4, 0x61000000, 0, 1);
    // The first size field still says 36 and just its copy is out of range, which shows that the
    // copy is checked as well before bytes are taken.
    std::vector<BYTE> lying = Header(kBlockSize, version, 0, 1);
    win::StoreLe32(lying, 12, 4000);  // sizeCopy far past the devmode
    // Both signature fields are replaced, so the block matches neither the long nor the short form
    // of the header.
    std::vector<BYTE> foreign = Header(kBlockSize, version);
    win::StoreLe32(foreign, 4, 0x41424344);
    win::StoreLe32(foreign, 16, 0x41424344);

    struct Case {
        const char* name;
        std::vector<BYTE> input;
        // Expected output bytes 24.. (36 - 24 = 12 bytes), or empty: the
        // payload stays 0x11 and only these header bytes are checked.
        std::vector<BYTE> payload;
    };
    // The output's bytes 24 to 35 as prepared before the conversion: pending 1, measure 0, then
    // 0x11. Bytes 26 and 27 are replaced through named(), as the handler writes the layout's
    // identity there.
    std::vector<BYTE> untouched(12, 0x11);
    untouched[0] = 1;  // the default's pending byte
    untouched[1] = 0;
    const std::vector<BYTE> sameSizeOld = oldHeader(kBlockSize, version);
    // The input's bytes from 12 on move to byte 24 of the output. Of the 36 - 12 = 24 bytes, 36 -
    // 24 = 12 fit: 78 56 34 12 and eight times 22. The identity then overwrites the third and
    // fourth.
    std::vector<BYTE> fromOld(sameSizeOld.begin() + 12, sameSizeOld.end());
    fromOld.resize(12);  // no 0xA5 in the default: size - 24 bytes
    // The flags come from the input, pending 0 and measure 1, and the value bytes remain those of
    // the default.
    std::vector<BYTE> measureOnly = untouched;
    measureOnly[0] = 0;
    measureOnly[1] = 1;
    // The block matches in version, size and layout, so its last 12 bytes are expected unchanged,
    // flags and identity included.
    std::vector<BYTE> fromCurrent(current.begin() + 24, current.end());
    const std::vector<Case> cases = {
        {"another signature: fresh header only", foreign, named(untouched, identity)},
        {"same version and size, 12-byte header", sameSizeOld, named(fromOld, identity)},
        {"versionCopy below 0x10000000: the two bytes", ancient, named(measureOnly, identity)},
        {"version below 0x60000000, other size: size - 12 bytes that do not fit", tooLong, named(untouched, identity)},
        {"current header, same version and size", current, fromCurrent},
        {"size copy past the input: nothing copied", lying, named(untouched, identity)},
        {"a layout nobody kept: the defaults", unknownLayout, named(measureOnly, identity)},
        {"no layout named, another size: the defaults", legacyOtherSize, named(measureOnly, identity)},
    };
    kind_ = kCorePostScript;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutDevmode in = WithBlock(ps_.get(), c.input);
        // The output is filled anew for each case, since the conversion changes it. Bytes 26 and
        // 27 also start as 0x11, so a correct identity there was written by the handler.
        std::vector<BYTE> out = Header(kBlockSize, version, 1, 0);
        std::fill(out.begin() + 26, out.end(), 0x11);
        OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, in.Devmode(), nullptr,
                         in.Block(ps_.get()), out.data(), kBlockSize};
        CDevmodeHandler handler(printer_.get(), 2, kind_);
        // A refused input block is no error of the request. The caller gets S_OK and a usable
        // block made of defaults.
        ASSERT_EQ(handler.ConvertDevmode(&param), S_OK);
        const auto* header = reinterpret_cast<const OemPrivateDevmode*>(out.data());
        EXPECT_EQ(header->signature, kOemDevmodeSignature);
        EXPECT_EQ(header->size, kBlockSize);
        EXPECT_EQ(std::vector<BYTE>(out.begin() + 24, out.end()), c.payload);
    }
}

TEST_F(DevmodeHandlerTest, ConvertTakesTheVerticalResolutionForANegativeQuality)
{
    Install();
    LaidOutDevmode in = WithBlock(ps_.get(), Header(kBlockSize, CDevmodeHandler::GetDriverVersion()));
    LaidOutDevmode outDevmode = WithBlock(ps_.get(), Header(kBlockSize, CDevmodeHandler::GetDriverVersion()));
    // In a Windows devmode a negative print quality is a quality code and not a number of dots per
    // inch. The conversion replaces it in the public output devmode with the vertical resolution,
    // here 600.
    outDevmode.Devmode()->dmPrintQuality = -4;
    outDevmode.Devmode()->dmYResolution = 600;
    OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, in.Devmode(), outDevmode.Devmode(),
                     in.Block(ps_.get()), outDevmode.Block(ps_.get()), kBlockSize};
    ASSERT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).ConvertDevmode(&param), S_OK);
    EXPECT_EQ(outDevmode.Devmode()->dmPrintQuality, 600);
}

// A PostScript printer and a Unidrv printer of two models in one process:
// each manager and handler keeps the core of its own printer, so the block
// of each devmode is found where its core puts it (byte 114 or byte 8 of
// the core's data) and each reads and writes only its own values, however
// the calls of the two interleave.
TEST_F(DevmodeHandlerTest, TwoPrintersUnderTwoCoresKeepTheirOwnBlocksAndValues)
{
    Install();
    std::string second = kDescription;
    // The 17 characters are the length of the searched text, and Count is the sole feature with a
    // numeric default. The second model keeps the first one's block layout and differs in that
    // default.
    second.replace(second.find("*DefaultOption: 7"), 17, "*DefaultOption: 9");
    testsupport::InstallDriver(u"Handler Uni", {{u"handler.dxd", second}, {u"handler.dxdm", ""}});
    win::ScopedPrinter uniPrinter = testsupport::AddPrinter(u"Handler-2", u"Handler Uni");

    // The handle and the core are borrowed. Members are destroyed in reverse order, so the manager
    // goes first, while the context and the devmode bytes it was given still exist.
    struct Printer {
        HANDLE handle;
        std::int32_t kind;
        IPrintCoreHelper* core;
        LaidOutDevmode devmode;
        std::unique_ptr<CPrinterContext> context;
        std::unique_ptr<CDeviceModelMgr> manager;
    };
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    // The pending flag is 0, so neither block is marked as a fresh default. The value bytes start
    // as zeros.
    Printer printers[] = {
        {printer_.get(), kCorePostScript, ps_.get(), WithBlock(ps_.get(), Header(kBlockSize, version, 0)), nullptr,
         nullptr},
        {uniPrinter.get(), kCoreUnidrv, uni_.get(), WithBlock(uni_.get(), Header(kBlockSize, version, 0)), nullptr,
         nullptr},
    };
    // Both managers start before either reads or writes.
    for (Printer& p : printers) {
        p.context = CPrinterContext::Bind(p.handle);
        ASSERT_NE(p.context->Description(), nullptr);
        p.manager = std::make_unique<CDeviceModelMgr>();
        if (p.kind == kCorePostScript)
            p.manager->SetCoreHelperPS(ps_.get());
        else
            p.manager->SetCoreHelperUni(uni_.get());
        p.manager->SetPublicDevmode(p.devmode.Devmode());
        p.manager->SetPrinterHandle(p.handle);
        // The manager gets the address of the block inside the devmode, so options set through it
        // land in the bytes that are read back below.
        p.manager->SetOemDevmode(reinterpret_cast<OemPrivateDevmode*>(p.devmode.Block(p.core)));
        p.manager->SetDeviceDescription(p.context->Description());
        ASSERT_EQ(p.manager->Initialize(1), S_OK);
        // The kind follows from which of the two core setters was called above.
        EXPECT_EQ(p.manager->GetCoreDriverKind(), p.kind);
    }
    // Interleaved writes, then interleaved reads through the devmodes.
    ASSERT_EQ(printers[0].manager->SetOptionA("Count", "11"), S_OK);
    ASSERT_EQ(printers[1].manager->SetOptionA("Count", "22"), S_OK);
    ASSERT_EQ(printers[0].manager->SetOptionA("JobType", "Secure"), S_OK);
    ASSERT_EQ(printers[1].manager->SetOptionA("JobType", "Proof"), S_OK);
    const char* expected[][2] = {{"11", "Secure"}, {"22", "Proof"}};
    // The second round repeats the reads after both printers have been read and converted, so
    // state left behind by the other printer would show.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < 2; ++i) {
            Printer& p = printers[i];
            SCOPED_TRACE(p.kind == kCorePostScript ? "PostScript" : "Unidrv");
            DEVMODEW* devmode = p.devmode.Devmode();
            // The full length of the devmode: the public part plus the driver-extra area, in which
            // the core's data and the plug-in's block lie.
            const DWORD size = DWORD{devmode->dmSize} + devmode->dmDriverExtra;
            const char* option = nullptr;
            ASSERT_EQ(p.manager->GetOptionFromDevmode(devmode, size, "Count", &option), S_OK);
            EXPECT_STREQ(option, expected[i][0]);
            ASSERT_EQ(p.manager->GetOptionFromDevmode(devmode, size, "JobType", &option), S_OK);
            EXPECT_STREQ(option, expected[i][1]);
            // The printer's handler finds the same block and converts it
            // whole into a new block of the printer's layout.
            CDevmodeHandler handler(p.handle, 2, p.kind);
            EXPECT_EQ(handler.GetOemDevmodeSize(), kBlockSize);
            // The output values start as zeros. The first printer's five bytes must become 5 for
            // Secure and 11, 0, 0, 0 for Count; the second's 6 for Proof and 22, 0, 0, 0.
            std::vector<BYTE> out = Header(kBlockSize, version, 0);
            OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, p.handle, nullptr, devmode, nullptr,
                             p.devmode.Block(p.core), out.data(), kBlockSize};
            ASSERT_EQ(handler.ConvertDevmode(&param), S_OK);
            // The header is left out of the comparison, because the conversion writes the layout's
            // identity into the output's bytes 26 and 27.
            EXPECT_EQ(std::memcmp(out.data() + kOemDevmodeHeaderSize, p.devmode.Block(p.core) + kOemDevmodeHeaderSize,
                                  kValuesSize),
                      0);
        }
    }
}

TEST_F(DevmodeHandlerTest, MergeUnderUnidrvMatchesFormsWithinOneMillimetreAndClearsNup)
{
    machine::SetSetting("builtin_forms", "9");
    Install();
    kind_ = kCoreUnidrv;
    std::int32_t shortSide = 0, longSide = 0;
    // The sizes come back in tenths of a millimetre, the unit of dmPaperWidth and dmPaperLength.
    // The cases are built from them, so the test does not go on without them.
    ASSERT_TRUE(CDevmodeHandler(printer_.get(), 2, kind_).GetFormSize(9, shortSide, longSide));
    struct Case {
        const char* name;
        std::int32_t widthOffset;
        std::int32_t lengthOffset;
        bool matched;
    };
    // The limit of 10 tenths is inclusive and holds for both dimensions. For a form of 2100 by
    // 2970, a paper of 2110 by 2980 matches, while 2111 by 2970 and 2100 by 2959 do not.
    const Case cases[] = {
        {"same size", 0, 0, true},
        {"1 mm larger each way", 10, 10, true},
        {"1 mm smaller each way", -10, -10, true},
        {"1.1 mm larger in width", 11, 0, false},
        {"1.1 mm smaller in length", 0, -11, false},
    };
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutDevmode in = WithBlock(uni_.get(), Header(kBlockSize, version));
        in.Devmode()->dmFields = DM_PAPERSIZE;
        in.Devmode()->dmPaperSize = 9;
        LaidOutDevmode out = WithBlock(uni_.get(), Header(kBlockSize, version));
        // The output has a width and a length but no paper size bit, so a DM_PAPERSIZE found
        // afterwards was set by the merge.
        out.Devmode()->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_NUP;
        out.Devmode()->dmPaperWidth = static_cast<SHORT>(shortSide + c.widthOffset);
        out.Devmode()->dmPaperLength = static_cast<SHORT>(longSide + c.lengthOffset);
        OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, in.Devmode(), out.Devmode(),
                         in.Block(uni_.get()), out.Block(uni_.get()), kBlockSize};
        ASSERT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).MergeDevmode(&param), S_OK);
        EXPECT_EQ(out.Devmode()->dmFields & DM_NUP, 0u);
        // The paper size field is valid in both outcomes: it names the form after a match and
        // DMPAPER_USER otherwise.
        EXPECT_NE(out.Devmode()->dmFields & DM_PAPERSIZE, 0u);
        EXPECT_EQ(out.Devmode()->dmPaperSize, c.matched ? 9 : DMPAPER_USER);
        if (c.matched) {
            // A matched size is snapped to the form's own width, so the deviation of up to 1 mm
            // does not survive. The bits for width and length are cleared, as the form number now
            // says it.
            EXPECT_EQ(out.Devmode()->dmPaperWidth, shortSide);
            EXPECT_EQ(out.Devmode()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
        }
    }
}

// The public rules of a fresh default, and of a later merge, as the cores
// record them.
TEST_F(DevmodeHandlerTest, FreshDefaultGetsItsInitialSettingsOnce)
{
    // The section name is the driver's name with an underscore for the space. The empty default
    // file is listed again because this list replaces the one Install() would use.
    Install({{u"handler.dxdm", ""},
             {u"handler.cfg", "[Handler_PS]\nDuplex.default=duplex_short\nColorMode.default=gray\n"}});
    machine::SetSetting("country", "30");
    // The calls in sent must all occur among the recorded ones; their order and any further calls
    // are not checked.
    struct Case {
        const char* name;
        std::int32_t kind;
        IPrintCoreHelper* core;
        std::vector<std::string> sent;
    };
    // The duplex and colour requests come from the profile, translated into the words of the core
    // in use: gray becomes Gray under PostScript and Mono under Unidrv. InputSlot=Lower comes from
    // the description, whose *CustomizedDefault takes the place of the default Upper.
    const Case cases[] = {
        {"PostScript", kCorePostScript, ps_.get(),
         {"SetOptions PageSize=Letter", "SetOptions Duplex=DuplexTumble", "SetOptions ColorModel=Gray",
          "SetOptions InputSlot=Lower"}},
        {"Unidrv", kCoreUnidrv, uni_.get(), {"SetOptions Duplex=HORIZONTAL", "SetOptions ColorMode=Mono"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind_ = c.kind;
        LaidOutDevmode devmode = WithBlock(c.core, Header(kBlockSize, CDevmodeHandler::GetDriverVersion(), 1, 1));
        // An arbitrary pattern of field bits. Under PostScript it must come through unchanged,
        // although the rules set options in the meantime.
        devmode.Devmode()->dmFields = 0x1234;
        auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode.Block(c.core));
        CDevmodeHandler handler(printer_.get(), 2, kind_);
        // Drops what laying out the devmode may have recorded, so the list holds just the calls of
        // the conversion.
        machine::ClearCoreCalls(c.core);
        handler.ConvertPublicDevmode(devmode.Devmode(), block, c.core);
        const std::vector<std::string> calls = machine::CoreCalls(c.core);
        for (const std::string& call : c.sent)
            EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
        // Clearing this flag in the block is what makes the initial settings a one-time step. The
        // flag travels with the devmode, so the second call below sees it cleared.
        EXPECT_EQ(block->initialDefaultsPending, 0);
        EXPECT_EQ(devmode.Devmode()->dmTTOption, 1) << "PCL in country 30: TrueType as bitmap (DMTT_BITMAP)";
        if (c.kind == kCorePostScript) {
            EXPECT_EQ(devmode.Devmode()->dmFields, 0x1234u);
        }

        // The next merge of the same devmode sets no paper size again.
        machine::ClearCoreCalls(c.core);
        handler.ConvertPublicDevmode(devmode.Devmode(), block, c.core);
        const std::vector<std::string> again = machine::CoreCalls(c.core);
        EXPECT_EQ(std::find(again.begin(), again.end(), "SetOptions PageSize=Letter"), again.end());
        // For PostScript the first entry is the page size again. For Unidrv it is
        // Duplex=HORIZONTAL, so this check shows that the profile's duplex is not sent a second
        // time there.
        EXPECT_EQ(std::find(again.begin(), again.end(), c.sent.front()), again.end());
    }
}

// A driver whose devmode block holds "OutputBin" and whose profile sets
// the debug log's mask.
class DevmodeLogTest : public DevmodeHandlerTest {
protected:
    static constexpr DWORD kLogBlockSize = 32;  // 28 + 1, raised to a multiple of 4

    void SetUp() override
    {
        DevmodeHandlerTest::SetUp();
        // The log keeps its state per process, so a mask read in an earlier test would otherwise
        // stay in force here.
        CLog::ResetProcessState();
    }
    void TearDown() override
    {
        // The reset comes before the base class takes the simulated machine down, so no log state
        // outlives the machine it was made for.
        CLog::ResetProcessState();
        DevmodeHandlerTest::TearDown();
    }
    void InstallWithMask(const std::string& mask)
    {
        // The options carry no *Value, so they are numbered from 1: Tray1 is 1 and Tray2 is 2 in
        // the block's single value byte.
        const char* description = R"dxd(*Feature: OutputBin
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DMOrder: 1
    *DefaultOption: Tray1
    *Option: Tray1
    {
    }
    *Option: Tray2
    {
    }
}
)dxd";
        const std::string profile = "[Log]\r\nLog=" + mask + "\r\n";
        // The driver and printer are installed on the first call. Later calls rewrite just the
        // profile, and the caller must reset the log state for the new mask to take effect.
        if (printer_) {
            WriteHostFile(Host(testsupport::DriverFolder() + u"logging.cfg"), profile);
            return;
        }
        testsupport::InstallDriver(u"Logging PS",
                                   {{u"logging.dxd", description}, {u"logging.dxdm", ""}, {u"logging.cfg", profile}});
        printer_ = testsupport::AddPrinter(u"Logging-1", u"Logging PS");
    }
    std::string LogText() const
    {
        // A log that was not created reads as empty text, so checks for missing lines also hold
        // when there is no file.
        const std::string path = Host(testsupport::UserDebugLogPath());
        return std::filesystem::exists(path) ? ReadHostFile(path) : std::string();
    }
};

TEST_F(DevmodeLogTest, RequestsWriteTheirLinesAndDumpsUnderTheProfilesMask)
{
    struct Case {
        const char* name;
        const char* mask;
        bool merge;
        std::vector<std::string> written;
        std::vector<std::string> notWritten;
    };
    const std::string convertIn = "<IOemUI::DevMode OEMDM_CONVERT> in\n";
    const std::string mergeOut = "<IOemUI::DevMode OEMDM_MERGE> out\n";
    const std::string inputBin = "OutputBin                =  Tray2\n";
    // In these masks 0x2000000 turns on convert-in and 0x1000000 merge-out, while 1, 2 and 4
    // choose the public dump, the field bits and the private dump. Thus 0x2000005 logs a convert
    // with two dumps, and 0x1000007 writes nothing for a convert although it selects three.
    const std::vector<Case> cases = {
        {"convert-in with both dumps",
         "0x2000005",
         false,
         {convertIn + "<PublicDevmode>\n", "dmFields                 =  4098\n",
          "<PrivateDevmode>\n" + inputBin + "Failed to get the setting of OutputMethod\n"},
         {"<dmFields>", mergeOut}},
        {"merge-out with the field bits only", "0x1000002", true,
         {mergeOut + "<dmFields>\n", "dmPaperSize              =  ON\n"},
         {"<PublicDevmode>", "<PrivateDevmode>", convertIn}},
        {"convert-in bit off: nothing for a convert", "0x1000007", false, {}, {convertIn, "<PublicDevmode>"}},
        {"mask 0: no file", "0", true, {}, {mergeOut}},
    };
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    kind_ = kCorePostScript;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLog::ResetProcessState();
        // Each case starts without a log, so lines of the previous one cannot satisfy its checks.
        // Removing a file that does not exist is no error, which covers the first case.
        std::filesystem::remove(Host(testsupport::UserDebugLogPath()));
        InstallWithMask(c.mask);
        std::vector<BYTE> block = Header(kLogBlockSize, version, 0, 0);
        block[28] = 2;  // the second option
        LaidOutDevmode in = WithBlock(ps_.get(), block);
        // DM_PAPERSIZE is 0x2 and DM_DUPLEX 0x1000, together 4098, the number expected in the
        // public dump.
        in.Devmode()->dmFields = DM_PAPERSIZE | DM_DUPLEX;
        LaidOutDevmode out = WithBlock(ps_.get(), Header(kLogBlockSize, version));
        out.Devmode()->dmFields = DM_PAPERSIZE;
        // Both the input and the output side are filled in, so the same param serves a convert and
        // a merge.
        OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, in.Devmode(), out.Devmode(),
                         in.Block(ps_.get()), out.Block(ps_.get()), kLogBlockSize};
        CDevmodeHandler handler(printer_.get(), 2, kind_);
        // The profile is found in the printer's own driver folder, under the name of the installed
        // description.
        EXPECT_EQ(CDevmodeHandler::GetProcessProfilePath(), testsupport::DriverFolder() + u"logging.cfg");
        ASSERT_EQ(c.merge ? handler.MergeDevmode(&param) : handler.ConvertDevmode(&param), S_OK);
        const std::string log = LogText();
        for (const std::string& text : c.written) EXPECT_NE(log.find(text), std::string::npos) << text << log;
        for (const std::string& text : c.notWritten) EXPECT_EQ(log.find(text), std::string::npos) << text << log;
    }
}

TEST_F(DevmodeLogTest, ABlockWhoseSizeFieldPassesTheDevmodeIsDumpedOnlyInsideIt)
{
    InstallWithMask("0x2000004");
    std::vector<BYTE> block = Header(kLogBlockSize, CDevmodeHandler::GetDriverVersion(), 0, 0);
    block[28] = 2;
    LaidOutDevmode in = WithBlock(ps_.get(), block);
    // The value byte lies past the driver-extra area the devmode declares.
    in.Devmode()->dmDriverExtra = static_cast<WORD>(in.Devmode()->dmDriverExtra - 4);
    std::vector<BYTE> out = Header(kLogBlockSize, CDevmodeHandler::GetDriverVersion());
    OEMDMPARAM param{sizeof(OEMDMPARAM), nullptr, printer_.get(), nullptr, in.Devmode(), nullptr,
                     in.Block(ps_.get()), out.data(), kLogBlockSize};
    kind_ = kCorePostScript;
    // The conversion itself still succeeds; the shortened area limits what is dumped.
    ASSERT_EQ(CDevmodeHandler(printer_.get(), 2, kind_).ConvertDevmode(&param), S_OK);
    const std::string log = LogText();
    // The heading is written even though no value can be read, and the missing option name below
    // shows that the dump stopped at the devmode's end.
    EXPECT_NE(log.find("<PrivateDevmode>\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tray2"), std::string::npos) << log;
}

class LiteAccessTest : public DevmodeHandlerTest {};

TEST_F(LiteAccessTest, PickOneValuesReadAsTheStoreNumbersThemWithOrWithoutTheCache)
{
    Install();
    kind_ = kCorePostScript;
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDxd(printer_.get());
    ASSERT_NE(description, nullptr);
    // The settings stores write the feature data cache and its identifier.
    { CPrinterDriverSettings settings(description, printer_.get(), nullptr, kind_); }
    LaidOutDevmode devmode = WithBlock(ps_.get(), Header(kBlockSize, CDevmodeHandler::GetDriverVersion()));
    auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode.Block(ps_.get()));
    // Points at JobType's byte inside the block, so the test can change the stored number without
    // going through any setter.
    BYTE* values = devmode.Block(ps_.get()) + kOemDevmodeHeaderSize;

    // An option without *Value takes the number after its predecessor's. Normal is first and gets
    // 1, Secure states 5, and Proof follows with 6.
    const struct {
        BYTE stored;
        const char* option;
    } cases[] = {{1, "Normal"}, {5, "Secure"}, {6, "Proof"}};
    // The round with the valid cache has to come first, because the second one overwrites the
    // identifier in the printer data and does not restore it.
    for (const bool cacheValid : {true, false}) {
        SCOPED_TRACE(cacheValid ? "with the cache" : "after the cache's identifier changed");
        // With a foreign identifier the stored cache is not used, and the same answers must then
        // come from the description.
        if (!cacheValid) SetPrinterDataDword(printer_.get(), u"", u"FeatureDataCache_ID", 0x0BADF00D);
        const auto context = CPrinterContext::OfDescription(description, CoreKindOf(kind_));
        CDMLiteAccess lite(printer_.get(), *context, devmode.Devmode(), block, ps_.get());
        lite.LoadFeatureDataCache();
        EXPECT_EQ(lite.IsCacheInUse(), cacheValid);
        for (const auto& c : cases) {
            values[0] = c.stored;
            std::string option;
            EXPECT_EQ(lite.GetOptionValue("JobType", option), S_OK);
            EXPECT_EQ(option, c.option);
        }
        // The number 2 lies between Normal's 1 and Secure's 5. The read fails instead of falling
        // back to a default or a neighbouring option.
        values[0] = 2;  // no option has this number
        std::string option;
        EXPECT_EQ(lite.GetOptionValue("JobType", option), E_FAIL);
        // PDLKind is read from the printer data and not from the block, so the invalid JobType
        // byte does not disturb it.
        EXPECT_EQ(lite.GetOptionValue("PDLKind", option), S_OK);
        EXPECT_EQ(option, "PCL");
    }
}

TEST_F(LiteAccessTest, ValuePastTheBlocksSizeFieldIsNeitherReadNorWritten)
{
    Install();
    kind_ = kCorePostScript;
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDxd(printer_.get());
    std::vector<BYTE> header = Header(kBlockSize, CDevmodeHandler::GetDriverVersion());
    // The size field becomes 28 + 3 = 31. Count covers bytes 29 to 32 and so passes the end, while
    // JobType at byte 28 still lies inside.
    win::StoreLe32(header, 0, kOemDevmodeHeaderSize + 3);  // Count (offset 1, 4 bytes) ends past it
    LaidOutDevmode devmode = WithBlock(ps_.get(), header);
    auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode.Block(ps_.get()));
    BYTE* values = devmode.Block(ps_.get()) + kOemDevmodeHeaderSize;
    const auto context = CPrinterContext::OfDescription(description, CoreKindOf(kind_));
    // No core is passed here, as the features read and written below live in the plug-in's own
    // block.
    CDMLiteAccess lite(printer_.get(), *context, devmode.Devmode(), block, nullptr);
    lite.LoadFeatureDataCache();
    EXPECT_EQ(lite.SetFeatureValueNumber("Count", 9), E_FAIL);
    // The memory behind the size field exists in this test, so an unwanted write, even a partial
    // one, would show as a byte other than zero.
    EXPECT_EQ(std::vector<BYTE>(values + 1, values + 5), std::vector<BYTE>(4, 0));
    std::string text;
    EXPECT_EQ(lite.GetOptionValue("Count", text), E_FAIL);
    // The shortened size shuts out just the values that pass it. JobType ends at byte 28, below
    // 31, and stays readable.
    values[0] = 5;
    EXPECT_EQ(lite.GetOptionValue("JobType", text), S_OK);
    EXPECT_EQ(text, "Secure");
}

}  // namespace
}  // namespace Kvpf
