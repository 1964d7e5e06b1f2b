// The icons the tree pages and the tray list load from the sample printer's
// resource library by id: each is there as an icon group and loads as an
// icon of the size the controls draw.
#include <gtest/gtest.h>

#include <string>

#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "win/gdi.h"
#include "win/images.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/user.h"

namespace {

class SampleIconsTest : public testsupport::MachineTest {};

TEST_F(SampleIconsTest, TheWarningAndFeedDirectionIconsLoadFromTheSamplesLibrary)
{
    WriteHostFile(Host(u"C:\\Drivers\\res.res"),
                  ReadHostFile(testsupport::SamplePrinterFolder() + "/res.res"));
    win::ScopedModule library(LoadLibraryExW(u"C:\\Drivers\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(library);
    for (const WORD id : {WORD{7018}, WORD{7019}, WORD{22720}, WORD{22721}}) {
        EXPECT_NE(FindResourceW(library.get(), MAKEINTRESOURCEW(id), RT_GROUP_ICON), nullptr) << id;
        auto icon = static_cast<HICON>(LoadImageW(library.get(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
        ASSERT_NE(icon, nullptr) << id;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info)) << id;
        BITMAP bitmap{};
        ASSERT_NE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0) << id;
        EXPECT_EQ(bitmap.bmWidth, 16) << id;
        EXPECT_EQ(bitmap.bmHeight, 16) << id;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

}  // namespace
