// The Basic tab's composed finishing picture on the sample printer, drawn
// from the parts the build generates, compared pixel for pixel with reviewed
// pictures: the one-sided picture the sheet opens with over the default
// devmode, then the two-sided one after the user picks long-edge duplex,
// then six pages a sheet, top to bottom then left, picked on the Layout
// tab (each page numbered where the job places it); and a booklet in black
// and white. The generated parts draw what they stand for on magenta, which
// lets the sheet and the background pattern under them through, so a wrong
// part, a wrong position or a wrong drawing order all change pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/machine.h"
#include "machine/ui.h"
#include "ui/fixtures/sheet_fixture.h"
#include "win/gdi.h"
#include "win/propsheet.h"

namespace {

constexpr int kGoldenPictureItem = 5013;
constexpr int kGoldenTwoSidedLongItem = 1032;
// The Layout tab's pages per sheet and page order, and the items of six
// pages and of "Top to Bottom, then Left".
constexpr int kGoldenMultipleUpItem = 1122, kGoldenSixUp = 3;
constexpr int kGoldenImageOrderItem = 1123, kGoldenTopToBottomThenLeft = 3;
// The Layout tab's booklet and its item On; the Basic tab's colour mode and
// its item Black and White.
constexpr int kGoldenBookletItem = 1127, kGoldenBookletOn = 1;
constexpr int kGoldenColourModeItem = 1023, kGoldenBlackAndWhite = 2;

class FinishingGoldenTest : public uitest::PluginSheetTest {
protected:
    // Compares the control's picture with the reviewed one; on a difference
    // the drawn picture is kept in the temporary folder for review.
    void ExpectLikeGolden(HWND control, const std::string& name)
    {
        const std::filesystem::path drawnFolder = std::filesystem::temp_directory_path() / "kvpf-golden";
        std::filesystem::create_directories(drawnFolder);
        const std::string drawnPath = (drawnFolder / name).string();
        HBITMAP snapshot = machine::ui::Snapshot(control);
        ASSERT_NE(snapshot, nullptr) << name;
        const bool written = machine::WritePng(snapshot, drawnPath);
        DeleteObject(snapshot);
        ASSERT_TRUE(written) << drawnPath;

        machine::PngImage drawn;
        machine::PngImage golden;
        ASSERT_TRUE(machine::ReadPng(drawnPath, drawn)) << drawnPath;
        const std::string goldenPath = std::string(KVPF_SOURCE_DIR) + "/tests/ui/pages/finishing/golden/" + name;
        ASSERT_TRUE(machine::ReadPng(goldenPath, golden)) << goldenPath << " (drawn: " << drawnPath << ")";
        ASSERT_EQ(drawn.width, golden.width) << name;
        ASSERT_EQ(drawn.height, golden.height) << name;
        int differing = 0;
        int firstX = -1;
        int firstY = -1;
        for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
            if (drawn.pixels[i] == golden.pixels[i]) continue;
            if (differing++ == 0) {
                firstX = static_cast<int>(i % static_cast<std::size_t>(drawn.width));
                firstY = static_cast<int>(i / static_cast<std::size_t>(drawn.width));
            }
        }
        EXPECT_EQ(differing, 0) << name << ": first at (" << firstX << ", " << firstY << "); drawn picture kept as "
                                << drawnPath;
        if (differing == 0) std::filesystem::remove(drawnPath);
    }
};

TEST_F(FinishingGoldenTest, OneSidedTwoSidedAndSixUpPicturesMatchTheReviewedPictures)
{
    using machine::GdiObjectKind;
    const GdiObjectKind kinds[] = {GdiObjectKind::DeviceContext, GdiObjectKind::Bitmap, GdiObjectKind::Brush};
    std::vector<std::size_t> before;
    for (GdiObjectKind kind : kinds) before.push_back(machine::GdiObjectCount(kind));
    bool found = false;
    OpenSheet(true, [&](machine::ui::ModalKind kind, HWND sheet) {
        if (kind != machine::ui::ModalKind::PropertySheet) return;
        for (int page = 0; SendMessageW(sheet, PSM_INDEXTOPAGE, static_cast<WPARAM>(page), 0) != 0 && !found;
             ++page) {
            machine::ui::Activate(sheet, page);
            HWND pageWindow = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(page), 0));
            HWND picture = machine::ui::Item(pageWindow, kGoldenPictureItem);
            if (picture == nullptr) continue;
            found = true;
            machine::ui::Pump();
            ExpectLikeGolden(picture, "basic_onesided.png");
            HWND twoSided = machine::ui::Item(pageWindow, kGoldenTwoSidedLongItem);
            ASSERT_NE(twoSided, nullptr);
            ASSERT_TRUE(machine::ui::Click(twoSided));
            machine::ui::Pump();
            ExpectLikeGolden(picture, "basic_twosided.png");
            bool chosen = false;
            for (int other = 0; SendMessageW(sheet, PSM_INDEXTOPAGE, static_cast<WPARAM>(other), 0) != 0 && !chosen;
                 ++other) {
                machine::ui::Activate(sheet, other);
                HWND otherWindow =
                    reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(other), 0));
                HWND pagesPerSheet = machine::ui::Item(otherWindow, kGoldenMultipleUpItem);
                if (pagesPerSheet == nullptr) continue;
                chosen = machine::ui::SelectItem(pagesPerSheet, kGoldenSixUp);
                machine::ui::Pump();
                EXPECT_TRUE(machine::ui::SelectItem(machine::ui::Item(otherWindow, kGoldenImageOrderItem),
                                                    kGoldenTopToBottomThenLeft));
                machine::ui::Pump();
            }
            ASSERT_TRUE(chosen) << "no page holds the pages per sheet";
            machine::ui::Activate(sheet, page);
            machine::ui::Pump();
            ExpectLikeGolden(picture, "basic_sixup.png");
        }
        machine::ui::Cancel(sheet);
    });
    EXPECT_TRUE(found) << "no page holds the finishing picture";
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(machine::GdiObjectCount(kinds[i]), before[i]) << "kind " << i;
}

// A booklet printed in black and white: the sheet the job prints, lying
// with a page on each half, page 1 on the right half, in greys only.
TEST_F(FinishingGoldenTest, BookletInBlackAndWhiteMatchesTheReviewedPicture)
{
    bool found = false;
    OpenSheet(true, [&](machine::ui::ModalKind kind, HWND window) {
        if (kind == machine::ui::ModalKind::MessageBox) {
            machine::ui::Click(machine::ui::Item(window, IDOK));
            return;
        }
        if (kind != machine::ui::ModalKind::PropertySheet) return;
        if (HWND layout = ShowPageWith(window, kGoldenBookletItem)) {
            EXPECT_TRUE(machine::ui::SelectItem(machine::ui::Item(layout, kGoldenBookletItem), kGoldenBookletOn));
            machine::ui::Pump();
        }
        if (HWND basic = ShowPageWith(window, kGoldenPictureItem)) {
            EXPECT_TRUE(
                machine::ui::SelectItem(machine::ui::Item(basic, kGoldenColourModeItem), kGoldenBlackAndWhite));
            machine::ui::Pump();
            found = true;
            ExpectLikeGolden(machine::ui::Item(basic, kGoldenPictureItem), "basic_booklet_grey.png");
        }
        machine::ui::Cancel(window);
    });
    EXPECT_TRUE(found) << "no page holds the finishing picture";
}

}  // namespace
