// The system's icons for a null module: one shared handle per id for
// LoadIconW, a new icon of the asked size from LoadIconWithScaleDown that
// its caller destroys, the failures of both, and DrawIcon at the default
// size.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/canvas.h"
#include "support/machine_fixture.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/images.h"

namespace {

using SystemIconsTest = testsupport::MachineTest;

TEST_F(SystemIconsTest, LoadIconGivesOneSharedIconPerIdThatOutlivesDestroyIcon)
{
    // The counts are compared with this starting value, so icons that already exist do not matter.
    const std::size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Icon);
    HICON warning = LoadIconW(nullptr, IDI_WARNING);
    HICON information = LoadIconW(nullptr, IDI_INFORMATION);
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(information, nullptr);
    EXPECT_NE(warning, information);
    // IDI_EXCLAMATION and IDI_WARNING are two names for one id, so the same handle has to come
    // back.
    EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), warning);
    // Destroying a shared icon reports success but leaves it alive: the next load returns the same
    // handle, and GetIconInfo below can still read it.
    EXPECT_TRUE(DestroyIcon(warning));
    EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), warning);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before) << "shared icons are not counted";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(warning, &info));
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // GetIconInfo creates both bitmaps for the caller, who has to delete them.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST_F(SystemIconsTest, ScaleDownMakesAnIconOfTheAskedSizeForItsCaller)
{
    const std::size_t before = machine::GdiObjectCount(machine::GdiObjectKind::Icon);
    HICON icon = nullptr;
    ASSERT_EQ(LoadIconWithScaleDown(nullptr, IDI_INFORMATION, 16, 16, &icon), S_OK);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before + 1);
    testsupport::Canvas canvas(16, 16);
    // With width and height 0 and no DI_DEFAULTSIZE flag, the icon is drawn at its own size, so
    // the pixel read next also depends on the icon really being 16 by 16.
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(canvas.Dc(), 8, 3), RGB(0, 102, 204)) << "the blue disc";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Icon), before);

    // A non-null start value makes the null check meaningful: it passes only if the failing call
    // cleared the output.
    HICON out = reinterpret_cast<HICON>(1);
    EXPECT_EQ(LoadIconWithScaleDown(nullptr, IDI_WARNING, 0, 16, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LoadIconWithScaleDown(nullptr, nullptr, 16, 16, &out), E_INVALIDARG);
    EXPECT_EQ(LoadIconWithScaleDown(nullptr, IDI_WARNING, 16, 16, nullptr), E_INVALIDARG);
    // Not a system id: the loader's failure as an HRESULT.
    EXPECT_TRUE(FAILED(LoadIconWithScaleDown(nullptr, MAKEINTRESOURCEW(4711), 16, 16, &out)));
    EXPECT_EQ(out, nullptr);
}

TEST_F(SystemIconsTest, DrawIconDrawsAtTheDefaultSize)
{
    testsupport::Canvas canvas(40, 40);
    const RECT all{0, 0, 40, 40};
    // A white ground makes pixels the icon leaves alone easy to tell from those it paints.
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // At 32 by 32 the icon covers 4 to 35 in both directions. So (20, 26) lies in the triangle,
    // (2, 2) outside the icon, and (5, 5) inside its square but in a transparent corner. The
    // handle is shared and is not destroyed here.
    ASSERT_TRUE(DrawIcon(canvas.Dc(), 4, 4, LoadIconW(nullptr, IDI_WARNING)));
    EXPECT_EQ(GetPixel(canvas.Dc(), 4 + 16, 4 + 22), RGB(255, 204, 0)) << "the triangle";
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 2), RGB(255, 255, 255)) << "outside the icon";
    EXPECT_EQ(GetPixel(canvas.Dc(), 5, 5), RGB(255, 255, 255)) << "the mask keeps the corner";
}

}  // namespace
