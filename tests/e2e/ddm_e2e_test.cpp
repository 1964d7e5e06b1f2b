// The device data model through GDI: an application creates the mutex,
// makes a printer context on the host's core driver and talks to the UI
// plug-in by request packets in escape 0x1200, as a real application does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/coredriver/coredriver.h"
#include "host/devmode_file.h"
#include "machine/machine.h"
#include "print_fixture.h"
#include "win/docevent.h"
#include "win/gdi.h"
#include "win/littleendian.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace {

using namespace printtest;

// A request packet: header, then `data`.
std::vector<BYTE> Packet(WORD requestClass, WORD function, DWORD flags, const std::vector<BYTE>& data = {})
{
    // The 16-byte header holds the result code at 0, the class at 4, the function at 6, the flags
    // at 8 and the data size at 12. The zero fill leaves the result code at 0, so a test that must
    // tell "not handled" from an answer stores its own mark there first.
    std::vector<BYTE> packet(16 + data.size(), 0);
    win::StoreLe16(packet, 4, requestClass);
    win::StoreLe16(packet, 6, function);
    win::StoreLe32(packet, 8, flags);
    win::StoreLe32(packet, 12, static_cast<DWORD>(data.size()));
    std::copy(data.begin(), data.end(), packet.begin() + 16);
    return packet;
}

// An item list of one integer item, its value at `offset` of the values area.
std::vector<BYTE> OneInteger(WORD id, std::int32_t value, DWORD offset = 0)
{
    // An 8-byte list header (entry count at 0, size of the values area at 4), one 12-byte entry
    // (id, type 1, value size 4, offset) and the 4-byte value at byte 20. `offset` changes the
    // entry alone: the value stays at byte 20, so an offset other than 0 describes a value that
    // ends past the area.
    std::vector<BYTE> list(8 + 12 + 4, 0);
    win::StoreLe16(list, 0, 1);
    win::StoreLe32(list, 4, 4);
    win::StoreLe16(list, 8, id);
    win::StoreLe16(list, 10, 1);
    win::StoreLe32(list, 12, 4);
    win::StoreLe32(list, 16, offset);
    win::StoreLe32(list, 20, static_cast<DWORD>(value));
    return list;
}

// Each test makes a context with Context(), then exchanges packets through Send(). A packet is
// both request and answer: the plug-in writes its result code and data into the bytes that were
// sent, so the vector has to be kept to read them.
class DeviceDataModelTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // An ASSERT in the base SetUp leaves that function alone, so without this check the steps
        // below would run on a fixture that is half set up.
        if (HasFatalFailure()) return;
        // The spooler's default DEVMODE of the printer, which the session reads.
        const std::string file = Root() + "/default.dm";
        const auto made = Run({"devmode", kSamplePrinter, "default", file});
        ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
        std::vector<BYTE> devmode = host::ReadDevmodeFile(file);
        // The structure points into `devmode`, which therefore has to live until SetPrinterW
        // returns.
        PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
        ASSERT_TRUE(SetPrinterW(printer_.get(), 8, reinterpret_cast<LPBYTE>(&info), 0));
        driver_ = host::coredriver::RegisterCoreDriver(printer_.get());
    }

    // A new printer context of the application (with the mutex when asked).
    win::ScopedDc Context(bool mutex = true)
    {
        // The handle closes when this method returns, so the mutex exists while CreateDCW runs and
        // is gone before the first packet is sent. What counts is its presence when the new
        // context is asked for its event filter.
        win::ScopedKernelHandle held;
        if (mutex) held.reset(CreateMutexW(nullptr, TRUE, u"Local\\Mutex for DDM IF"));
        win::ScopedDc dc(CreateDCW(u"WINSPOOL", machine::FromUtf8(kSamplePrinter).c_str(), nullptr, nullptr));
        EXPECT_TRUE(dc) << GetLastError();
        return dc;
    }

    // Sends the packet; its result code.
    static std::int32_t Send(HDC dc, std::vector<BYTE>& packet)
    {
        // No output buffer is given; the answer comes back in the input bytes. The return value of
        // ExtEscape is ignored, since the tests judge by the result code at the packet's start.
        ExtEscape(dc, 0x1200, static_cast<int>(packet.size()), reinterpret_cast<LPCSTR>(packet.data()), 0, nullptr);
        return static_cast<std::int32_t>(win::LoadLe32(packet, 0));
    }
    // For packets whose answer data is of no interest. Inside, `packet` is an lvalue, so this
    // calls the overload above and not itself.
    static std::int32_t Send(HDC dc, std::vector<BYTE>&& packet) { return Send(dc, packet); }

    // Open and create; the item list read at its exact size.
    std::vector<BYTE> OpenAndReadItems(HDC dc)
    {
        EXPECT_EQ(Send(dc, Packet(0, 1000, 0)), 1);
        EXPECT_EQ(Send(dc, Packet(0, 1001, 0)), 1);
        // A class 1 request answers with the needed size in the header's size field at 12. The
        // class 2 request then has to carry a data area of exactly that many bytes.
        std::vector<BYTE> size = Packet(1, 1, 0);
        EXPECT_EQ(Send(dc, size), 1);
        std::vector<BYTE> get = Packet(2, 1, 0, std::vector<BYTE>(win::LoadLe32(size, 12)));
        EXPECT_EQ(Send(dc, get), 1);
        return get;
    }

    // The integer value of a public item in a read item list; -1 if absent.
    static std::int64_t ItemValue(const std::vector<BYTE>& get, WORD id)
    {
        const std::size_t count = win::LoadLe16(get, 16);
        // The values area follows the packet header, the list header and the entries: with two
        // entries it starts at 16 + 8 + 24 = 48. The offset in an entry counts from there.
        const std::size_t values = 16 + 8 + 12 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = 16 + 8 + 12 * i;
            // An entry with the right id but another type is passed over, as its bytes are not a
            // plain integer.
            if (win::LoadLe16(get, entry) == id && get[entry + 2] == 1)
                return static_cast<std::int32_t>(win::LoadLe32(get, values + win::LoadLe32(get, entry + 8)));
        }
        return -1;
    }

    // Held by the fixture so that a test can read the reports of its contexts while they are still
    // open.
    std::shared_ptr<host::coredriver::PostScriptCoreDriver> driver_;
};

TEST_F(DeviceDataModelTest, PaperSetAndCommittedReachesTheUsersDevmodeAndTheNextSession)
{
    {
        // The inner block ends this context before the user's settings are read and before the
        // next session starts.
        win::ScopedDc dc = Context();
        ASSERT_TRUE(dc);
        const auto contexts = driver_->Contexts();
        ASSERT_FALSE(contexts.empty());
        ASSERT_FALSE(contexts.back().events.empty());
        // The first event is the filter query, and its list names the events the plug-in wants to
        // receive. The escape event has to be among them, or no packet would arrive.
        const std::vector<DWORD>& filter = contexts.back().events.front().filter;
        EXPECT_NE(std::find(filter.begin(), filter.end(), DWORD{DOCUMENTEVENT_ESCAPE}), filter.end());

        std::vector<BYTE> items = OpenAndReadItems(dc.get());
        EXPECT_NE(ItemValue(items, 8), 8) << "not A3 at first";
        EXPECT_NE(ItemValue(items, 8), -1) << "the paper size is an item";
        // One byte more than the list needs, counted without the 16 header bytes.
        std::vector<BYTE> tooLarge = Packet(2, 1, 0, std::vector<BYTE>(items.size() - 16 + 1));
        EXPECT_EQ(Send(dc.get(), tooLarge), -10) << "the item list must have its exact size";

        // The first 8 is the item's id, the second its new value, the number of A3.
        EXPECT_EQ(Send(dc.get(), Packet(3, 1, 0, OneInteger(8, 8))), 1);
        std::vector<BYTE> after = Packet(2, 1, 0, std::vector<BYTE>(items.size() - 16));
        ASSERT_EQ(Send(dc.get(), after), 1);
        EXPECT_EQ(ItemValue(after, 8), 8) << "the session's DEVMODE holds A3";
        // Function 1002 commits. The session was opened with flags 0; one opened with flags 1 gets
        // -10 here, as a later test shows.
        EXPECT_EQ(Send(dc.get(), Packet(0, 1002, 0)), 1);
    }
    host::SettingsSession user(kSamplePrinter, "");
    std::string paper, preference;
    ASSERT_EQ(user.Manager().GetOptionA("PaperSize", paper), S_OK);
    ASSERT_EQ(user.Manager().GetOptionA("PrinterPreference", preference), S_OK);
    EXPECT_EQ(paper, "A3");
    EXPECT_EQ(preference, "True");

    win::ScopedDc again = Context();
    ASSERT_TRUE(again);
    EXPECT_EQ(ItemValue(OpenAndReadItems(again.get()), 8), 8) << "a new session reads A3";
}

TEST_F(DeviceDataModelTest, EntryWhoseValueLiesPastTheValuesAreaIsRefusedWhole)
{
    win::ScopedDc dc = Context();
    ASSERT_TRUE(dc);
    // Kept for the comparison at the end. It must differ from 8, the value the refused lists
    // carry, or the last check could not tell a refusal from a change.
    const std::int64_t paper = ItemValue(OpenAndReadItems(dc.get()), 8);
    ASSERT_NE(paper, 8);
    struct Case {
        const char* name;
        std::vector<BYTE> data;
        std::int32_t result;
    };
    // Six bytes cannot hold the 8-byte list header. That is a wrong size, answered by -10, while
    // an entry that points outside its list gets -5.
    std::vector<BYTE> shortHeader = OneInteger(8, 8);
    shortHeader.resize(6);
    // Offset 1 would put the value at bytes 1 to 4 of a 4-byte area. 0xFFFFFFF0 tests the
    // arithmetic: added in 32 bits to the 20 bytes before the values it wraps to 4, which would
    // look like a position inside the list.
    const Case cases[] = {
        {"offset past the values", OneInteger(8, 8, 1), -5},
        {"offset far past the values", OneInteger(8, 8, 0xFFFFFFF0u), -5},
        {"list shorter than its header", shortHeader, -10},
    };
    for (const Case& c : cases) EXPECT_EQ(Send(dc.get(), Packet(3, 1, 0, c.data)), c.result) << c.name;
    // A header whose data size is more than the escape carried.
    std::vector<BYTE> lying = Packet(3, 1, 0, OneInteger(8, 8));
    // The packet carries 24 data bytes but its header claims 4096.
    win::StoreLe32(lying, 12, 4096);
    EXPECT_EQ(Send(dc.get(), lying), -5);

    // The session still answers after the refusals, and a fresh read shows the paper it had
    // before.
    std::vector<BYTE> size = Packet(1, 1, 0);
    ASSERT_EQ(Send(dc.get(), size), 1);
    std::vector<BYTE> get = Packet(2, 1, 0, std::vector<BYTE>(win::LoadLe32(size, 12)));
    ASSERT_EQ(Send(dc.get(), get), 1);
    EXPECT_EQ(ItemValue(get, 8), paper) << "nothing was set";
}

TEST_F(DeviceDataModelTest, MarginsListNamesTheDefinedPapersThenZero)
{
    win::ScopedDc dc = Context();
    ASSERT_TRUE(dc);
    OpenAndReadItems(dc.get());
    auto text = [](const char* paper) {
        return std::vector<BYTE>(paper, paper + std::strlen(paper) + 1);
    };
    // Free every entry, then one for A4 (9).
    for (int round = 0; round < 8; ++round) {
        // The list is read anew each round, because freeing an entry changes which one comes
        // first. The names are zero-terminated strings, so `first` below takes the first name
        // alone.
        std::vector<BYTE> list = Packet(2, 9, 0, std::vector<BYTE>(64));
        ASSERT_EQ(Send(dc.get(), list), 1);
        const std::string first(reinterpret_cast<const char*>(list.data() + 16));
        // "0" is the entry for other sizes and comes last, so finding it first means no paper
        // entry is left.
        if (first == "0") break;
        ASSERT_EQ(Send(dc.get(), Packet(3, 10, 4, text(first.c_str()))), 1) << first;
    }
    EXPECT_EQ(Send(dc.get(), Packet(3, 10, 4, text("0"))), -10) << "the entry for other sizes stays";
    // Four 16-bit margins, low byte first: 10, 20, 30 and 40. They have to be set before the next
    // packet, whose flag 2 stores the current margins under paper 9.
    std::vector<BYTE> margins = Packet(3, 11, 0, {10, 0, 20, 0, 30, 0, 40, 0});
    ASSERT_EQ(Send(dc.get(), margins), 1);
    EXPECT_EQ(Send(dc.get(), Packet(3, 10, 2, text("9"))), 1);
    EXPECT_EQ(Send(dc.get(), Packet(3, 10, 2, text("4242"))), -21) << "no paper size has that number";

    std::vector<BYTE> size = Packet(1, 9, 0);
    ASSERT_EQ(Send(dc.get(), size), 1);
    // "9" and "0" with their terminators take four bytes, and the empty string that ends the list
    // takes one.
    EXPECT_EQ(win::LoadLe32(size, 12), 5u);
    // Filled with 0xEE so that the zero bytes compared below must have been written by the answer.
    std::vector<BYTE> list = Packet(2, 9, 0, std::vector<BYTE>(5, 0xEE));
    ASSERT_EQ(Send(dc.get(), list), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + 16), 5), std::string("9\0" "0\0" "\0", 5));

    // The stored margins read back.
    std::vector<BYTE> cleared = Packet(3, 11, 0, std::vector<BYTE>(8, 0));
    // With the current margins cleared first, the 10, 20, 30 and 40 read at the end can come from
    // nowhere but the stored entry, which flag 1 loads.
    ASSERT_EQ(Send(dc.get(), cleared), 1);
    ASSERT_EQ(Send(dc.get(), Packet(3, 10, 1, text("9"))), 1);
    std::vector<BYTE> values = Packet(2, 11, 0, std::vector<BYTE>(8));
    ASSERT_EQ(Send(dc.get(), values), 1);
    EXPECT_EQ(std::vector<BYTE>(values.begin() + 16, values.end()), (std::vector<BYTE>{10, 0, 20, 0, 30, 0, 40, 0}));
}

TEST_F(DeviceDataModelTest, WithoutTheMutexOrBeforeOpenNoEscapeIsTaken)
{
    {
        win::ScopedDc dc = Context(false);
        ASSERT_TRUE(dc);
        // 0x55 is a mark in the result field. Reading it back shows that nothing wrote an answer,
        // which a 0 would not show.
        std::vector<BYTE> open = Packet(0, 1000, 0);
        win::StoreLe32(open, 0, 0x55);
        EXPECT_EQ(Send(dc.get(), open), 0x55) << "no escape events were asked for";
    }
    win::ScopedDc dc = Context();
    ASSERT_TRUE(dc);
    std::vector<BYTE> early = Packet(1, 2, 0);
    win::StoreLe32(early, 0, 0x55);
    EXPECT_EQ(Send(dc.get(), early), 0x55) << "the first packet must open";
    std::vector<BYTE> wrongEscape = Packet(0, 1000, 0);
    // Called directly because Send() fixes the escape code at 0x1200.
    ExtEscape(dc.get(), 0x1201, static_cast<int>(wrongEscape.size()), reinterpret_cast<LPCSTR>(wrongEscape.data()), 0,
              nullptr);
    EXPECT_EQ(win::LoadLe32(wrongEscape, 0), 0u);
    // The packets that were not taken did no harm to the context: the open still succeeds. Flags 1
    // selects the printer-default session.
    EXPECT_EQ(Send(dc.get(), Packet(0, 1000, 1)), 1);
    std::vector<BYTE> second = Packet(0, 1000, 0);
    win::StoreLe32(second, 0, 0x55);
    EXPECT_EQ(Send(dc.get(), second), 0x55) << "a second open is not handled";
    // The printer-default session may not commit through the application's
    // handle.
    EXPECT_EQ(Send(dc.get(), Packet(0, 1001, 0)), 1);
    EXPECT_EQ(Send(dc.get(), Packet(0, 1001, 0)), -10) << "created once";
    EXPECT_EQ(Send(dc.get(), Packet(0, 1002, 0)), -10);
}

TEST_F(DeviceDataModelTest, DevmodeWithADocumentPropertyFileNamesTheSessionsOwnTemporaryFile)
{
    // Declared outside the block so that the file can be looked for again after the context is
    // gone.
    std::string named;
    {
        win::ScopedDc dc = Context();
        ASSERT_TRUE(dc);
        OpenAndReadItems(dc.get());
        std::vector<BYTE> size = Packet(1, 2, 0);
        ASSERT_EQ(Send(dc.get(), size), 1);
        const DWORD devmodeSize = win::LoadLe32(size, 12);
        // One byte short gives -5 here, whereas an item list of the wrong size gives -10.
        std::vector<BYTE> small = Packet(2, 2, 2, std::vector<BYTE>(devmodeSize - 1));
        EXPECT_EQ(Send(dc.get(), small), -5);

        // Stores the answered DEVMODE, without its packet header, in a file and opens a settings
        // session on it to read the file name it carries.
        auto fileOf = [&](DWORD flags) {
            std::vector<BYTE> get = Packet(2, 2, flags, std::vector<BYTE>(devmodeSize));
            EXPECT_EQ(Send(dc.get(), get), 1);
            const std::string file = Root() + "/answer.dm";
            host::WriteDevmodeFile(file, std::vector<BYTE>(get.begin() + 16, get.end()));
            std::string name;
            EXPECT_EQ(host::SettingsSession(kSamplePrinter, file).Manager().GetOptionA("DocPropFileName", name), S_OK);
            return name;
        };
        named = fileOf(2);
        ASSERT_FALSE(named.empty());
        EXPECT_NE(named.find("ddm"), std::string::npos) << named;
        EXPECT_TRUE(std::filesystem::exists(Host(machine::FromUtf8(named)))) << named;
        // Asked after a call with flags 2, this shows that the name went into the copy handed out
        // and not into the session's DEVMODE.
        EXPECT_EQ(fileOf(0), "") << "the session's own DEVMODE keeps its earlier value";
        EXPECT_EQ(fileOf(2), named) << "one file a session";
    }
    EXPECT_FALSE(std::filesystem::exists(Host(machine::FromUtf8(named)))) << "deleted with the session";
}

}  // namespace
