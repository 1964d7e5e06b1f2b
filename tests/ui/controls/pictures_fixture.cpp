/*
 * Sets up a real dialog with picture, slider, time, list and tree items for control tests to work
 * on. SetUp writes two generated bitmaps, builds a resource library and a layout from the texts
 * below, fills the settings model and then creates the dialog from that library. Layout, script
 * and the item constants in the header share the same numeric ids and must change together. The
 * dialog handle is shared by the tests through Item, and TearDown destroys it before the base
 * class cleans up.
 */
#include "pictures_fixture.h"

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_root.h"
#include "win/resources.h"
#include "win/user.h"

namespace picturestest {

namespace {

// The last number of a *Resource line is an id in the script below: 400 is the dialog and the
// others are its items, while 300 and 301 are strings naming the tree's folders. The tree also
// carries odd cases: a folder whose only child names a feature the model lacks, and a *SubNode
// among the nodes.
constexpr const char* kPicturesLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: pics.dll
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T090_Pictures
}
*Tab: TAB_T090_Pictures
{
    *Resource: RESDLL.LayoutRes.400
    *Bitmap: BMP_T090_Staple
    {
        *Resource: RESDLL.LayoutRes.5401
        *Feature: Staple
    }
    *Bitmap: BMP_T090_Mixed
    {
        *Resource: RESDLL.LayoutRes.5402
        *Feature: Finishing
    }
    *Slider: SLD_T090_Density
    {
        *Resource: RESDLL.LayoutRes.1160
        *Feature: Density
    }
    *DateTime: DTP_T090_PrintAt
    {
        *Resource: RESDLL.LayoutRes.1150
        *Feature: PrintAt
    }
    *ListBox: LST_T090_Fold
    {
        *Resource: RESDLL.LayoutRes.1158
        *Feature: Fold
    }
    *Tree: TRE_T090_Options
    {
        *Resource: RESDLL.LayoutRes.1144
        *Node: NOD_T090_EmptyFolder
        {
            *rcNameID: RESDLL.LayoutRes.300
            *Node: NOD_T090_Unknown
            {
                *Feature: NoSuchFeature
            }
        }
        *Node: NOD_T090_Folder
        {
            *rcNameID: RESDLL.LayoutRes.301
            *Node: NOD_T090_Variant
            {
                *Feature: Staple
            }
            *SubNode: SUB_T090_NotANode
            {
                *Feature: Fold
            }
        }
        *Node: NOD_T090_Leaf
        {
            *Feature: Fold
        }
    }
}
)";

// Both SS_BITMAP items have an empty caption, so the template loads no picture for them. The
// dialog has no WS_VISIBLE style and stays hidden until SetUp shows it.
constexpr const char* kPicturesScript = R"rc(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

STRINGTABLE
BEGIN
    300, "Empty &Folder"
    301, "&Options (&O)"
END

500 BITMAP "staple.bmp"
501 BITMAP "small.bmp"

400 DIALOGEX 0, 0, 300, 200
STYLE DS_SETFONT | WS_POPUP
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 5401, "Static", SS_BITMAP, 7, 7, 20, 10
    CONTROL "", 5402, "Static", SS_BITMAP, 150, 7, 40, 20
    CONTROL "", 1160, "msctls_trackbar32", 0, 7, 60, 100, 15
    CONTROL "", 1150, "SysDateTimePick32", DTS_UPDOWN, 7, 80, 80, 14
    LISTBOX 1158, 7, 100, 100, 40, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS
    CONTROL "", 1144, "SysTreeView32", TVS_HASLINES, 150, 60, 140, 100
END
)rc";

// A 24-bit bottom-up bitmap file of width x height from a pixel function.
template <typename Pixel>
std::string PicturesBitmapFile(int width, int height, Pixel pixel)
{
    // Bitmap rows are padded to a multiple of four bytes. A width of 33 needs 99 bytes and takes
    // 100; the widths used here, 100 and 32, give 300 and 96 and need no padding.
    const int row = (width * 3 + 3) & ~3;
    // The headers take 14 + 40 = 54 bytes, so the 100 x 50 picture makes 54 + 300 * 50 = 15054
    // bytes. Header fields not set below stay zero, which means uncompressed pixels and no
    // palette.
    std::string bytes(54 + static_cast<std::size_t>(row) * height, '\0');
    // Writes the low byte first, as the format requires, whatever the byte order or alignment of
    // the host.
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height is what marks the rows as stored bottom-up.
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            // Flips the rows: for height 50, y = 0 goes to stored row 49, which starts at 54 + 49
            // * 300 = 14754.
            const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
            // Pixels are stored blue, green, red.
            bytes[at] = static_cast<char>(GetBValue(c));
            bytes[at + 1] = static_cast<char>(GetGValue(c));
            bytes[at + 2] = static_cast<char>(GetRValue(c));
        }
    return bytes;
}

// One brush serves every paint. The system does not free a brush returned for a colour message, so
// making a new one each time would leak.
HBRUSH PicturesBlueBrush()
{
    static HBRUSH brush = CreateSolidBrush(kDialogBlue);
    return brush;
}

INT_PTR CALLBACK PicturesDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // Colour messages are an exception for dialog procedures: the brush is the return value
    // itself, not a message result stored in the window.
    if (message == WM_CTLCOLORSTATIC) return reinterpret_cast<INT_PTR>(PicturesBlueBrush());
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

void PicturesTest::SetUp()
{
    MachineTest::SetUp();
    // 120 dots per inch is 125 % of the usual 96. It is set before the dialog is created, so the
    // dialog comes up under this setting.
    ASSERT_TRUE(machine::SetSetting("logpixels", "120"));
    // The pictures go beside the library's script, which names them.
    const std::u16string& folder = UseFolder(u"Pictures");
    testsupport::WriteHostFile(Host(folder) + "/staple.bmp", PicturesBitmapFile(100, 50, [](int x, int y) {
        if (x >= 30 && x < 70 && y >= 10 && y < 40) return RGB(255, 0, 255);
        if (x < 2 || x >= 98 || y < 2 || y >= 48) return RGB(0, 0, 0);
        return kBody;
    }));
    testsupport::WriteHostFile(Host(folder) + "/small.bmp", PicturesBitmapFile(32, 32, [](int, int) { return RGB(0, 128, 0); }));
    // Comes after the bitmap files are written, since the script passed here names them. The last
    // argument gives each feature its starting option.
    BuildLayout(u"Pictures", "pics.dll", kPicturesScript, kPicturesLayout,
                {{"Staple", "Off"}, {"Finishing", "None"}, {"Density", "50"}, {"PrintAt", "0"}, {"Fold", "Half"}});
    model_.optionLists[{"Staple", 0}] = {"Off", "One"};
    model_.optionLists[{"Finishing", 0}] = {"None", "Staple"};
    model_.optionLists[{"Fold", 0}] = {"Half", "Letter", "Z"};
    // A picture is named by library and resource id: 500 is staple.bmp and 501 is small.bmp in the
    // script.
    model_.optionAttributes[{"Staple", "Off", "*Bitmap:"}] = {"pics.dll", "500"};
    model_.optionAttributes[{"Staple", "One", "*Bitmap:"}] = {"pics.dll", "501"};
    model_.optionAttributes[{"Finishing", "None", "*Bitmap:"}] = {"pics.dll", "500"};
    model_.optionAttributes[{"Finishing", "Staple", "*Bitmap:"}] = {"pics.dll", "501"};
    model_.optionAttributes[{"Finishing", "Staple", "*XOffset:"}] = {"10"};
    model_.optionAttributes[{"Finishing", "Staple", "*YOffset:"}] = {"5"};
    model_.featureAttributes[{"Finishing", "*ImageMixed:"}] = {"True"};
    model_.featureAttributes[{"Density", "*MinValue:"}] = {"0"};
    model_.featureAttributes[{"Density", "*MaxValue:"}] = {"100"};
    model_.featureAttributes[{"Density", "*Frequency:"}] = {"10"};
    model_.featureAttributes[{"PrintAt", "*MinValue:"}] = {"0"};
    model_.featureAttributes[{"PrintAt", "*MaxValue:"}] = {"5947"};
    // The Staple name has three lines: the general caption, a node's name and the caption for that
    // node.
    dataMgr_->displayNames = {{"Staple", u"Staple\nNOD_T090_Variant\n&Stapling"}, {"Fold", u"&Fold"},
                              {"Density", u"Density"}, {"PrintAt", u"Print At"}, {"Finishing", u"Finishing"}};
    HMODULE module = resources_->LoadResource(u"pics.dll", 400, RT_DIALOG);
    ASSERT_NE(module, nullptr);
    // Creates a modeless dialog, so the call returns at once and the test can drive the items
    // itself.
    dialog_ = CreateDialogParamW(module, MAKEINTRESOURCEW(400), nullptr, &PicturesDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    owner_->SetPermission(1);
}

void PicturesTest::TearDown()
{
    // A failed assertion in SetUp can leave the handle null, and TearDown runs all the same.
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    machine::ui::ClearScenario();
    MachineTest::TearDown();
}

HWND PicturesTest::Item(int id) const
{
    // Gives null for an id the dialog does not have.
    return GetDlgItem(dialog_, id);
}

}  // namespace picturestest
