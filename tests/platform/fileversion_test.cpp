// The version information of a library compiled from a VERSIONINFO script:
// the fixed part, the translation and the string values by path, keys
// without regard to case, and the refusals of a missing file or resource, a
// short buffer and a block whose lengths do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/fileversion.h"

namespace {

// The tests compile this script into a library, read its version block through the Win32 calls and
// look values up by path. The block must be fetched before any lookup, because VerQueryValueW
// answers with pointers into it. The fixture fetches the block and turns string answers into owned
// text, so comparisons need no pointer care. Two tests cover good lookups and refused fetches; the
// last one damages length fields in copies of a good block.
constexpr const char* kVersionScript =
    "1 VERSIONINFO\n"
    "FILEVERSION 5,1,2,3\n"
    "PRODUCTVERSION 5,1,20,7\n"
    "BEGIN\n"
    "  BLOCK \"StringFileInfo\"\n"
    "  BEGIN\n"
    "    BLOCK \"040904b0\"\n"
    "    BEGIN\n"
    "      VALUE \"ProductVersion\", \"5.1.20.7\"\n"
    "      VALUE \"LegalCopyRight\", \"(c) Sample & Co\"\n"
    "    END\n"
    "  END\n"
    "  BLOCK \"VarFileInfo\"\n"
    "  BEGIN\n"
    "    VALUE \"Translation\", 0x0409, 0x04b0\n"
    "  END\n"
    "END\n";

class FileVersionTest : public testsupport::MachineTest {
protected:
    std::vector<BYTE> Block(const std::u16string& path)
    {
        // Starts at 1 so that the check below proves the call itself wrote the zero.
        DWORD handle = 1;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        // A size of 0 leaves the vector empty, which callers test before they query it.
        std::vector<BYTE> block(size);
        if (size != 0) {
            EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
        }
        return block;
    }
    static std::u16string Text(const std::vector<BYTE>& block, const char16_t* path)
    {
        LPVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), path, &value, &length) || length == 0) return u"(none)";
        return std::u16string(static_cast<const char16_t*>(value), length - 1);
    }
};

TEST_F(FileVersionTest, TheFixedPartTranslationAndStringsAreFoundByPath)
{
    WriteResourceLibrary(Root() + "/drive_c/Lib/ver.rc", kVersionScript);
    const std::vector<BYTE> block = Block(u"C:\\Lib\\ver.dll");
    ASSERT_FALSE(block.empty());

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed{};
    // Copied out, so reading the fields does not depend on the alignment of the byte buffer.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00050001u);
    // The last two numbers of PRODUCTVERSION share one DWORD, the earlier one in the high half: 20
    // is 0x14 and 7 is 0x07.
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00140007u);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    // A binary value is measured in bytes, not characters: two WORDs, the language and then the
    // code page.
    ASSERT_EQ(length, 4u);
    WORD pair[2] = {};
    std::memcpy(pair, value, sizeof pair);
    EXPECT_EQ(pair[0], 0x0409);
    EXPECT_EQ(pair[1], 0x04b0);

    const struct {
        const char16_t* path;
        const char16_t* text;
    } cases[] = {
        {u"\\StringFileInfo\\040904b0\\ProductVersion", u"5.1.20.7"},
        {u"\\StringFileInfo\\040904B0\\legalcopyright", u"(c) Sample & Co"},
        {u"\\StringFileInfo\\04070000\\ProductVersion", u"(none)"},
        {u"\\StringFileInfo\\040904b0\\Comments", u"(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(block, c.path), c.text) << machine::ToUtf8(c.path);
}

TEST_F(FileVersionTest, MissingFilesResourcesAndShortBuffersAreRefused)
{
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Lib\\missing.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    WriteResourceLibrary(Root() + "/drive_c/Lib/plain.rc", "STRINGTABLE BEGIN 1 \"one\" END\n");
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Lib\\plain.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

    WriteResourceLibrary(Root() + "/drive_c/Lib/ver.rc", kVersionScript);
    const DWORD size = GetFileVersionInfoSizeW(u"C:\\Lib\\ver.dll", &handle);
    std::vector<BYTE> block(size);
    // One byte less than the size just reported is already too short.
    EXPECT_FALSE(GetFileVersionInfoW(u"C:\\Lib\\ver.dll", 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(FileVersionTest, ABlockWhoseLengthsDoNotFitAnswersNothing)
{
    WriteResourceLibrary(Root() + "/drive_c/Lib/ver.rc", kVersionScript);
    std::vector<BYTE> block = Block(u"C:\\Lib\\ver.dll");
    // Makes sure the bytes overwritten below, up to offset 93, exist in the block.
    ASSERT_GT(block.size(), 200u);
    LPVOID value = nullptr;
    UINT length = 0;
    // The root claims only its own header: no child lies inside it.
    std::vector<BYTE> cut = block;
    // The block's length is its first WORD, low byte first. The header takes 6 bytes and the 16
    // characters of the key 32, which makes 38, padded to 40.
    cut[0] = 40;
    cut[1] = 0;
    EXPECT_FALSE(VerQueryValueW(cut.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    // A child that claims more than its parent holds.
    std::vector<BYTE> grown = block;
    // 40 bytes of root header plus the 52 bytes of VS_FIXEDFILEINFO.
    const std::size_t child = 92;  // the first child after the fixed part
    grown[child] = 0xFF;
    // Together the two bytes claim a length of 65535.
    grown[child + 1] = 0xFF;
    EXPECT_FALSE(VerQueryValueW(grown.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
}

}  // namespace
