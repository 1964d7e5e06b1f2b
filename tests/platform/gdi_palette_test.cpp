// Logical palettes: what realising maps on each kind of surface, what the
// journal keeps, the refused calls and the palette's lifetime in contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/gdi.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"
#include "win/scoped.h"

namespace {

using machine::GdiObjectCount;
using machine::GdiObjectKind;

// A palette of the given entries (red, green, blue).
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries)
{
    // LOGPALETTE already contains one entry, so only the others are added: three entries take 8 +
    // 2 * 4 = 16 bytes.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (entries.size() - 1) * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(logical->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    // The caller owns the palette and deletes it. The block is freed on return, so the palette
    // cannot depend on it.
    return CreatePalette(logical);
}

// An 8-bit DIB section of w x 1 pixels with a grey colour table.
HBITMAP MakeIndexedSection(int width, WORD bits)
{
    // Room for the 256 colours of 8 bits, the largest depth used here; smaller depths fill only
    // the start of it.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -1;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = bits;
    // biClrUsed stays zero from the cleared block, which stands for a full colour table: 256, 16
    // or 2 entries for 8, 4 or 1 bits.
    info->bmiHeader.biCompression = BI_RGB;
    for (int i = 0; i < (1 << bits); ++i) {
        // Spreads the greys evenly from 0 to 255. With 4 bits the divisor is 15, so entry 1 is 17
        // and entry 15 is 255; with 1 bit the table is just black and white.
        const BYTE grey = static_cast<BYTE>(i * 255 / ((1 << bits) - 1));
        info->bmiColors[i] = RGBQUAD{grey, grey, grey, 0};
    }
    // The pixel address is not passed on; a test that needs it asks GetObjectW for a DIBSECTION.
    void* pixels = nullptr;
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
}

// Red, orange and yellow. Three entries fit in a 4-bit or 8-bit table but not in a 1-bit one,
// which makes the mapped counts differ.
const std::vector<PALETTEENTRY> kWarm = {{255, 0, 0, 0}, {255, 128, 0, 0}, {255, 255, 0, 0}};

class GdiPaletteTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // A starting count, so tests compare the difference and palettes that already exist do not
        // matter.
        palettesBefore_ = GdiObjectCount(GdiObjectKind::Palette);
    }
    std::size_t palettesBefore_ = 0;
};

TEST_F(GdiPaletteTest, RealizingMapsOnlyOnPaletteBasedSurfaces)
{
    const HPALETTE palette = MakePalette(kWarm);
    ASSERT_NE(palette, nullptr);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP trueColour = CreateCompatibleBitmap(screen, 4, 1);
    const HBITMAP indexed8 = MakeIndexedSection(4, 8);
    const HBITMAP indexed4 = MakeIndexedSection(4, 4);
    const HBITMAP indexed1 = MakeIndexedSection(4, 1);
    ASSERT_TRUE(trueColour && indexed8 && indexed4 && indexed1);

    // The memory context's first bitmap, kept so that the sections can be released before they are
    // deleted.
    const HGDIOBJ firstBitmap = GetCurrentObject(memory, OBJ_BITMAP);
    // A null bitmap means the context keeps what it has. The monochrome row depends on that, so it
    // must come before the rows that select another bitmap into the same context.
    const struct {
        const char* surface;
        HDC dc;
        HBITMAP selected;
        // What RealizePalette must return: 0 on a surface without a colour table, otherwise the
        // palette's 3 entries or the size of the table, whichever is less.
        UINT mapped;
    } cases[] = {
        {"screen", screen, nullptr, 0},
        {"monochrome memory bitmap", memory, nullptr, 0},
        {"true-colour bitmap", memory, trueColour, 0},
        {"8-bit DIB section", memory, indexed8, 3},
        {"4-bit DIB section", memory, indexed4, 3},
        {"1-bit DIB section: the table's two entries", memory, indexed1, 2},
    };
    for (const auto& c : cases) {
        if (c.selected != nullptr) SelectObject(c.dc, c.selected);
        const HPALETTE previous = SelectPalette(c.dc, palette, FALSE);
        ASSERT_NE(previous, nullptr) << c.surface;
        EXPECT_EQ(RealizePalette(c.dc), c.mapped) << c.surface;
        // Getting the test palette back as the previous one proves that it was selected while
        // realising.
        EXPECT_EQ(SelectPalette(c.dc, previous, FALSE), palette) << c.surface;
    }
    // Releases the last section of the loop, which was still selected.
    SelectObject(memory, firstBitmap);

    // Drawing on the realised 8-bit surface lands on the palette's colours:
    // an orange is nearest to entry 1, a red to entry 0.
    SelectObject(memory, indexed8);
    // Selected and realised afresh, because the loop put the earlier palette back after each case.
    const HPALETTE previous = SelectPalette(memory, palette, FALSE);
    ASSERT_EQ(RealizePalette(memory), 3u);
    // This colour is 5, 8 and 10 away from entry 1 in its three channels, but 120 away from entry
    // 0 in green alone.
    SetPixel(memory, 0, 0, RGB(250, 120, 10));
    SetPixel(memory, 1, 0, RGB(200, 10, 0));
    // Reading back gives the palette's colour and not the one passed to SetPixel.
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 128, 0));
    EXPECT_EQ(GetPixel(memory, 1, 0), RGB(255, 0, 0));
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(indexed8, sizeof section, &section), static_cast<int>(sizeof section));
    // The raw bytes show that the surface stores palette indexes: 1 for the orange, 0 for the red.
    EXPECT_EQ(static_cast<const BYTE*>(section.dsBm.bmBits)[0], 1);
    EXPECT_EQ(static_cast<const BYTE*>(section.dsBm.bmBits)[1], 0);
    SelectPalette(memory, previous, FALSE);
    SelectObject(memory, firstBitmap);

    // Deletion succeeds because the context has its first bitmap back and holds none of these.
    for (HBITMAP b : {trueColour, indexed8, indexed4, indexed1}) EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(memory));
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Palette), palettesBefore_);
}

TEST_F(GdiPaletteTest, TheJournalKeepsTheSelectedEntriesAndWhatRealizingMapped)
{
    const HPALETTE palette = MakePalette(kWarm);
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP indexed = MakeIndexedSection(2, 8);
    const HGDIOBJ firstBitmap = SelectObject(memory, indexed);
    // Cleared after the bitmap is selected, so that entry 0 below is the first SelectPalette.
    machine::ClearDcJournal(memory);

    // The TRUE passed here is expected as flag 1 in the journal, and the FALSE of the last call as
    // flag 0.
    const HPALETTE previous = SelectPalette(memory, palette, TRUE);
    RealizePalette(memory);
    SelectPalette(memory, previous, FALSE);

    const auto journal = machine::DcJournal(memory);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].call, "SelectPalette");
    EXPECT_EQ(journal[0].flags, 1u);
    // The journal keeps the entries themselves as bytes, here 3 * 4 = 12, and they can be read
    // after the palette has been deselected.
    ASSERT_EQ(journal[0].input.size(), kWarm.size() * sizeof(PALETTEENTRY));
    EXPECT_EQ(std::memcmp(journal[0].input.data(), kWarm.data(), journal[0].input.size()), 0);
    EXPECT_EQ(journal[1].call, "RealizePalette");
    EXPECT_EQ(journal[1].result, 3);
    // Put back: the stock palette, with its 20 static colours.
    EXPECT_EQ(journal[2].call, "SelectPalette");
    EXPECT_EQ(journal[2].flags, 0u);
    EXPECT_EQ(journal[2].input.size(), 20 * sizeof(PALETTEENTRY));
    // A new context starts with the stock palette, which is why the first SelectPalette returned
    // it.
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));

    SelectObject(memory, firstBitmap);
    DeleteObject(indexed);
    DeleteDC(memory);
    DeleteObject(palette);
}

TEST_F(GdiPaletteTest, BadHandlesAndArgumentsAreRefused)
{
    const HPALETTE palette = MakePalette(kWarm);
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The version is the one MakePalette uses, so it is the count of zero that gets this refused.
    LOGPALETTE empty{0x300, 0, {}};

    SetLastError(0);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A handle value made up for the test; it stands for no context.
    const auto bogusDc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x7ff0));
    EXPECT_EQ(SelectPalette(bogusDc, palette, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The brush is a live object, so this shows that the kind of the handle is checked and not
    // just whether it exists.
    EXPECT_EQ(SelectPalette(memory, reinterpret_cast<HPALETTE>(brush), FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Failure is GDI_ERROR, because 0 is a normal answer for a surface that maps nothing.
    EXPECT_EQ(RealizePalette(bogusDc), GDI_ERROR);
    EXPECT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(brush), 0, 1, nullptr), 0u);
    // Palettes are not selected as other objects are.
    EXPECT_EQ(SelectObject(memory, palette), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // None of the refused calls changed the context: it still has the palette it started with.
    EXPECT_EQ(GetCurrentObject(memory, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));

    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(DeleteObject(palette));
    // A deleted palette is refused like a handle that never existed.
    EXPECT_EQ(SelectPalette(memory, palette, FALSE), nullptr);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u);
    DeleteObject(brush);
    DeleteDC(memory);
}

TEST_F(GdiPaletteTest, EntriesDescriptionAndLifetimeInContexts)
{
    const HPALETTE palette = MakePalette(kWarm);
    EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));
    WORD count = 0;
    // For a palette GetObjectW returns just the number of entries, in a 2-byte WORD; the colours
    // come from GetPaletteEntries.
    EXPECT_EQ(GetObjectW(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);

    // Reading from an index: only what is there; past the end nothing.
    PALETTEENTRY read[4]{};
    // Without a buffer the call returns how many entries the palette has.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    // Four are asked for from index 1, but only 1 and 2 exist, so two are copied: the orange with
    // green 128 and the yellow with green 255.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, read), 2u);
    EXPECT_EQ(read[0].peGreen, 128);
    EXPECT_EQ(read[1].peGreen, 255);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, read), 0u);
    EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 0, nullptr), 20u);

    // Saved states keep the palette; one deleted while selected goes when
    // the last state holding it lets it go.
    const HDC memory = CreateCompatibleDC(nullptr);
    SelectPalette(memory, palette, FALSE);
    const int saved = SaveDC(memory);
    // After this only the saved state holds the palette, so the restore has to bring it back from
    // there.
    SelectPalette(memory, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    EXPECT_TRUE(RestoreDC(memory, saved));
    EXPECT_EQ(GetCurrentObject(memory, OBJ_PAL), palette);
    EXPECT_TRUE(DeleteObject(palette));
    // The deletion succeeded and the handle is dead, yet the object still counts because the
    // context holds it.
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Palette), palettesBefore_ + 1);
    EXPECT_EQ(GetObjectType(palette), 0u);
    // The context has its monochrome bitmap, which maps nothing. The answer is 0 and not
    // GDI_ERROR, although the palette's handle is already dead.
    EXPECT_EQ(RealizePalette(memory), 0u);
    DeleteDC(memory);
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Palette), palettesBefore_);
}

TEST_F(GdiPaletteTest, TheScopedHolderPutsTheContextsPaletteBackAndLeavesNothing)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP indexed = MakeIndexedSection(2, 8);
    const HGDIOBJ firstBitmap = SelectObject(memory, indexed);
    // RGBQUAD starts with blue while PALETTEENTRY starts with red. The checks on peRed and peBlue
    // fail if the holder copies the bytes without swapping them.
    const RGBQUAD table[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};  // red, blue
    {
        // The inner block ends the holder's life, so the checks after it see what its destructor
        // put back.
        win::ScopedRealizedPalette held(memory, table, 2);
        EXPECT_TRUE(held.ok());
        HPALETTE current = static_cast<HPALETTE>(GetCurrentObject(memory, OBJ_PAL));
        PALETTEENTRY entries[2]{};
        ASSERT_EQ(GetPaletteEntries(current, 0, 2, entries), 2u);
        EXPECT_EQ(entries[0].peRed, 255);
        EXPECT_EQ(entries[1].peBlue, 255);
        SetPixel(memory, 0, 0, RGB(0, 0, 200));
        // The holder has also realised its palette: a darker blue lands on the table's full blue.
        EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 255));
    }
    EXPECT_EQ(GetCurrentObject(memory, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    // The holder made this palette itself, so it must delete it as well as deselect it.
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Palette), palettesBefore_);
    // Nothing to make a palette of, or no context: the context stays as it was.
    EXPECT_FALSE(win::ScopedRealizedPalette(memory, table, 0).ok());
    EXPECT_FALSE(win::ScopedRealizedPalette(nullptr, table, 2).ok());
    EXPECT_EQ(GdiObjectCount(GdiObjectKind::Palette), palettesBefore_);
    SelectObject(memory, firstBitmap);
    DeleteObject(indexed);
    DeleteDC(memory);
}

}  // namespace
