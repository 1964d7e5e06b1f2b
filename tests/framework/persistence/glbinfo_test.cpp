/*
 * Checks that CGlbInfo saves a block of bytes with its size and loads it again from the place
 * chosen by a number: 1 is the printer's data, 2 the user's own copy and 3 the document's ini
 * file. Each test gives it a settings model whose DocPropFileName option names that file. A load
 * that finds no usable entry in its place goes on from the file to the user's copy and then to the
 * printer's, so the tests plant incomplete entries and look at which copy comes back.
 */
#include "glbinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/ini.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class GlbInfoTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The counter lives across the tests of one run, so each test installs its description
        // under a file name not used before.
        static int serial = 0;
        InstallDriver(u"Glb PS", {{u"glb" + Utf8ToWide(std::to_string(serial++)) + u".dxd",
                                   "*RegSubKey: \"Example\\Glb\"\n*Feature: A\n{\n*Option: X\n}\n"}});
        printer_ = AddPrinter(u"Office-1", u"Glb PS");
        kFile = UserProfilePath() + u"\\docs\\doc.ini";
        WriteHostFile(Host(kFile), "");
        model_.options["DocPropFileName"] = WideToUtf8(kFile);
    }

    // Set in SetUp and not here, because the path depends on the user profile of the machine that
    // MachineTest::SetUp prepares.
    std::u16string kFile;  // in the user's folder
    const std::vector<BYTE> kBlob = {0xAB, 0x00, 0x7F};
    MapDeviceModelMgr model_;
    win::ScopedPrinter printer_;
};

TEST_F(GlbInfoTest, BlobRoundTripsThroughEachPlace)
{
    for (DWORD place : {1u, 2u, 3u}) {
        SCOPED_TRACE(place);
        CGlbInfo writer(&model_);
        EXPECT_EQ(writer.SetBlob(kBlob), 3u);
        ASSERT_TRUE(writer.Save(printer_.get(), place));
        CGlbInfo reader(&model_);
        ASSERT_TRUE(reader.Load(printer_.get(), place));
        EXPECT_EQ(reader.GetBlob(), kBlob);
        EXPECT_EQ(reader.GetSize(), 3u);
    }
    WCHAR size[16] = {};
    // Names and values in the ini file are written as four hexadecimal digits for each character,
    // so the size 3 is the character '3' and is stored as "0033".
    GetPrivateProfileStringW(u"GLBInfo", EscapeToHex4(u"GLBInfoSize").c_str(), u"", size, 16, kFile.c_str());
    EXPECT_EQ(std::u16string(size), u"0033");
}

TEST_F(GlbInfoTest, NothingIsWrittenBeforeBytesAreGivenOrForOtherDestinations)
{
    CGlbInfo info(&model_);
    // Saving without bytes succeeds and leaves no size entry behind. The same holds further down
    // for place 4, which is no destination for a save even when bytes are present.
    EXPECT_TRUE(info.Save(printer_.get(), 1));
    DWORD size = 0;
    EXPECT_FALSE(GetPrinterDataDword(printer_.get(), u"GLBInfo", u"GLBInfoSize", size));
    info.SetBlob(kBlob);
    EXPECT_TRUE(info.Save(printer_.get(), 4));
    EXPECT_FALSE(GetPrinterDataDword(printer_.get(), u"GLBInfo", u"GLBInfoSize", size));
    EXPECT_EQ(ReadHostFile(Host(kFile)), "");
}

TEST_F(GlbInfoTest, LoadsFallBackFromTheFileToTheUserToThePrinter)
{
    // The printer's copy is the last one tried, and its single byte 1 shows in each load below
    // that the places before it were passed over.
    CGlbInfo shared(&model_);
    shared.SetBlob({1});
    ASSERT_TRUE(shared.Save(printer_.get(), 1));
    // A per-user size without a per-user blob reads the printer's copy.
    ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterDword(printer_.get(), u"GLBInfo", u"GLBInfoSize", 9));
    CGlbInfo info(&model_);
    EXPECT_TRUE(info.Load(printer_.get(), 2));
    EXPECT_EQ(info.GetBlob(), std::vector<BYTE>{1});

    struct Case {
        const char* name;
        const char16_t* sizeText;  // escaped size entry, or null for none
        bool writeBlob;
    };
    const Case cases[] = {
        {"no section", nullptr, false},
        {"size without blob", u"0033", false},
        {"size far beyond the file", u"0034003200390034003900360037003200390035", true},  // 4294967295
        {"size that is no number", u"002d0031", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty file, so that no entry of the case before it remains.
        WriteHostFile(Host(kFile), "");
        if (c.sizeText)
            WritePrivateProfileStringW(u"GLBInfo", EscapeToHex4(u"GLBInfoSize").c_str(), c.sizeText, kFile.c_str());
        if (c.writeBlob) {
            BYTE bytes[3] = {7, 7, 7};
            WritePrivateProfileStructW(u"GLBInfo", EscapeToHex4(u"GLBInfo").c_str(), bytes, 3, kFile.c_str());
        }
        CGlbInfo reader(&model_);
        EXPECT_TRUE(reader.Load(printer_.get(), 4));
        EXPECT_EQ(reader.GetBlob(), std::vector<BYTE>{1});
    }
}

TEST_F(GlbInfoTest, AnUnsafeDocumentPathIsNotWritten)
{
    // This path leads to the same doc.ini, but it goes there through "..", which is enough to
    // refuse the save and leave the file empty.
    model_.options["DocPropFileName"] = WideToUtf8(UserProfilePath()) + "\\docs\\..\\docs\\doc.ini";
    CGlbInfo info(&model_);
    info.SetBlob(kBlob);
    EXPECT_FALSE(info.Save(printer_.get(), 3));
    EXPECT_EQ(ReadHostFile(Host(kFile)), "");
}

}  // namespace
