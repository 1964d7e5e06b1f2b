// Text: fonts realised on the machine's outline faces, metrics and extents,
// formatted text, glyphs drawn and traced into paths, the journal of text
// calls, and font enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/gdi.h"
#include "machine/machine.h"
#include "support/canvas.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace {

using testsupport::Canvas;
using testsupport::kWhite;

// Not white, so InkBox, given white as the background, counts text drawn in it.
constexpr COLORREF kInk = RGB(10, 20, 200);
// Differs from both white and kInk, so a filled text cell can be told from bare canvas and from
// glyphs.
constexpr COLORREF kPaper = RGB(250, 240, 100);

// Builds a font request from the few fields the tests vary. A negative height asks for the em size
// and a positive one for the cell height.
LOGFONTW Logical(LONG height, const char16_t* face, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0)
{
    // Zeroing everything leaves width, escapement and style flags at their defaults, and also
    // supplies the terminator of the face name.
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::u16string name(face);
    // The copy has no bound of its own: the name may have at most 31 characters, so that it fits
    // lfFaceName with a zero after it.
    std::copy(name.begin(), name.end(), lf.lfFaceName);
    return lf;
}

// A font created and selected into a context, deselected and deleted at the
// end.
class SelectedFont {
public:
    // The context must outlive this object, so declare the canvas first. Two of these on one
    // context have to end in reverse order of creation, as nested scopes or locals do, for each to
    // put back the right font.
    SelectedFont(HDC dc, const LOGFONTW& lf) : dc_(dc), font_(CreateFontIndirectW(&lf))
    {
        // Keeps whatever was selected before, which the destructor puts back.
        old_ = SelectObject(dc_, font_);
    }
    ~SelectedFont()
    {
        // Deselecting comes first: a font deleted while selected stays counted until it leaves the
        // context, and TearDown compares that count.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    // A copy would select the old font and delete the handle a second time.
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    HFONT Handle() const { return font_; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_ = nullptr;
};

// The box of the pixels that differ from the background (empty when none).
RECT InkBox(const Canvas& canvas, COLORREF background)
{
    // Starts inside out, with left and top at the far edges and right and bottom at 0. Any ink
    // pulls the sides into order, and with no ink Empty() is true.
    RECT box{canvas.Width(), canvas.Height(), 0, 0};
    std::vector<COLORREF> pixels = canvas.Pixels();
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (pixels[static_cast<std::size_t>(y * canvas.Width() + x)] != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive, hence the + 1: a single pixel at (3, 5) gives
                // the box 3, 5, 4, 6.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}
// Paints the canvas white and draws text without a background from now on.
void Whiten(const Canvas& canvas)
{
    RECT all{0, 0, canvas.Width(), canvas.Height()};
    // The fill goes through the context, so call this before setting a world transform. The stock
    // brush needs no deletion.
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(canvas.Dc(), TRANSPARENT);
}

// Also true for an inside-out box, which is what InkBox returns when it finds no ink.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

SIZE Extent(HDC dc, const std::u16string& text)
{
    // Zeroed, so a failed call reports an empty extent as well as the failed expectation.
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
    return size;
}

// Gives the family the selected font was realised on, which can differ from the name asked for.
std::u16string Face(HDC dc)
{
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    return name;
}

class TextTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Taken after the base class has set up. The tests compare against this baseline rather
        // than zero, so fonts that already exist do not matter.
        fontsBefore_ = machine::GdiObjectCount(machine::GdiObjectKind::Font);
    }
    void TearDown() override
    {
        // Done after every test because one of them points the font folder at a path of its own,
        // which must not carry over into the next.
        machine::SetFontFolder("");
        // Catches leaked fonts. The locals of a test body are gone by now, so each SelectedFont
        // has already released its font.
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fontsBefore_);
        MachineTest::TearDown();
    }
    std::size_t fontsBefore_ = 0;
};

// ----- Fonts and metrics -----------------------------------------------------

struct FaceCase {
    const char* name;
    const char16_t* asked;
    // Zero gives no hint. The pitch or family bits matter when no face has the name asked for.
    BYTE pitchAndFamily;
    const char16_t* realised;
};

class FaceChoiceTest : public TextTest, public ::testing::WithParamInterface<FaceCase> {};

// Selects the font the case asks for and compares the family reported by the context with the one
// expected.
TEST_P(FaceChoiceTest, FontIsRealisedOnTheFamilyItNamesOrByItsPitchAndFamily)
{
    Canvas canvas(4, 4);
    SelectedFont font(canvas.Dc(), Logical(-16, GetParam().asked, FW_NORMAL, GetParam().pitchAndFamily));
    EXPECT_EQ(Face(canvas.Dc()), GetParam().realised);
}

// The cases follow the order of choice: a known name wins, whatever its letter case; otherwise
// fixed pitch or the modern family leads to the mono face and the roman family to the serif; with
// no hint the sans face is used.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceChoiceTest,
    ::testing::Values(FaceCase{"own family", u"DejaVu Serif", 0, u"DejaVu Serif"},
                      FaceCase{"family in other letter case", u"dejavu sans mono", 0, u"DejaVu Sans Mono"},
                      FaceCase{"dialog font falls back to sans", u"MS Shell Dlg", 0, u"DejaVu Sans"},
                      FaceCase{"fixed pitch falls back to mono", u"Courier New", FIXED_PITCH, u"DejaVu Sans Mono"},
                      FaceCase{"modern family falls back to mono", u"Typewriter", FF_MODERN, u"DejaVu Sans Mono"},
                      FaceCase{"roman family falls back to serif", u"Times", FF_ROMAN, u"DejaVu Serif"},
                      FaceCase{"no face at all", u"", 0, u"DejaVu Sans"}),
    [](const auto& info) { return testsupport::ReadableCaseName(info.param.name); });

// Checks each size against the two meanings of the sign, plus the relations between metrics that
// must hold at any size.
TEST_F(TextTest, NegativeHeightAsksForTheEmAndPositiveForTheCell)
{
    Canvas canvas(4, 4);
    for (LONG height : {-8, -16, -48, 12, 20, 64}) {
        SCOPED_TRACE(height);
        SelectedFont font(canvas.Dc(), Logical(height, u"DejaVu Sans"));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(canvas.Dc(), &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The em is the cell height without its internal leading, so -16 must give exactly 16. A
        // positive height is matched to within one pixel only.
        if (height < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
        else EXPECT_NEAR(tm.tmHeight, height, 1);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // The outline faces must report themselves as TrueType.
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
    }
}

TEST_F(TextTest, HugeSizesAreRealisedAtTheLargestEm)
{
    Canvas canvas(4, 4);
    // Height and width are both far beyond what can be realised. Each must be limited to 16384
    // rather than fail or overflow.
    LOGFONTW lf = Logical(-2000000000, u"DejaVu Sans");
    lf.lfWidth = 2000000000;
    SelectedFont font(canvas.Dc(), lf);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc(), &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16384);
    EXPECT_EQ(tm.tmAveCharWidth, 16384);
    // The sum has to pass the largest 32-bit value, 2147483647, and stop there. That takes more
    // than 21474 units per character, so the test relies on W being wider than the average of
    // 16384.
    const std::u16string many(100000, u'W');
    EXPECT_EQ(Extent(canvas.Dc(), many).cx, 0x7fffffff);
}

// Adds up single character widths and compares the sum with the extent of the whole string, so any
// kerning between characters would show as a difference.
TEST_F(TextTest, ExtentIsTheSumOfTheCharacterWidthsAndTheCellHeight)
{
    Canvas canvas(4, 4);
    SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
    const std::u16string text = u"Watermark 42!";
    int total = 0;
    for (char16_t ch : text) {
        int width = 0;
        // First and last character are the same, so the call writes a single width.
        ASSERT_TRUE(GetCharWidth32W(canvas.Dc(), ch, ch, &width));
        total += width;
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.Dc(), &tm);
    SIZE size = Extent(canvas.Dc(), text);
    EXPECT_EQ(size.cx, total);
    EXPECT_EQ(size.cy, tm.tmHeight);
    // Empty text has no width.
    EXPECT_EQ(Extent(canvas.Dc(), u"").cx, 0);
    // A range is answered in order.
    int widths[3] = {};
    // Three characters, i to k, fill three slots in character order; the narrow i comes first and
    // the wider k last.
    ASSERT_TRUE(GetCharWidthW(canvas.Dc(), u'i', u'k', widths));
    EXPECT_LT(widths[0], widths[2]);
    // A range whose end lies before its start is refused.
    EXPECT_FALSE(GetCharWidth32W(canvas.Dc(), u'k', u'i', widths));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Measures one text under several requests. Each font lives in its own block, so it is deselected
// before the next is selected.
TEST_F(TextTest, WeightWidthAndPitchShapeTheAdvances)
{
    Canvas canvas(4, 4);
    const std::u16string text = u"Illuminated";
    LONG normal, bold, wide;
    {
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
        normal = Extent(canvas.Dc(), text).cx;
    }
    {
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans", FW_BOLD));
        bold = Extent(canvas.Dc(), text).cx;
        TEXTMETRICW tm{};
        GetTextMetricsW(canvas.Dc(), &tm);
        // The metrics must report the bold weight asked for, besides the wider advances compared
        // below.
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
    }
    {
        LOGFONTW lf = Logical(-20, u"DejaVu Sans");
        // A width other than zero sets the average character width, whatever the height would have
        // given.
        lf.lfWidth = 30;
        SelectedFont font(canvas.Dc(), lf);
        wide = Extent(canvas.Dc(), text).cx;
        TEXTMETRICW tm{};
        GetTextMetricsW(canvas.Dc(), &tm);
        EXPECT_EQ(tm.tmAveCharWidth, 30);
    }
    EXPECT_GT(bold, normal);
    EXPECT_GT(wide, normal);
    SelectedFont mono(canvas.Dc(), Logical(-20, u"DejaVu Sans Mono"));
    // With a fixed pitch the narrowest and widest letters advance alike, so four of either measure
    // the same.
    EXPECT_EQ(Extent(canvas.Dc(), u"iiii").cx, Extent(canvas.Dc(), u"WWWW").cx);
}

// Follows one font from creation to its end: counted, read back, selected, deleted while in use,
// and released when deselected.
TEST_F(TextTest, FontObjectsAreCountedDescribedAndKeptWhileSelected)
{
    // A fresh memory context, used without SelectedFont because the test controls the order of
    // deselection and deletion itself.
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ stock = GetCurrentObject(dc, OBJ_FONT);
    EXPECT_EQ(stock, GetStockObject(SYSTEM_FONT));
    // No such family exists, which separates the two answers below: GetObjectW returns the name as
    // asked, while Face() reports the face it was realised on.
    const LOGFONTW lf = Logical(-13, u"Some Face", FW_SEMIBOLD);
    const HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fontsBefore_ + 1);
    LOGFONTW back{};
    // The answer is the number of bytes written, here the whole structure.
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"Some Face");

    // SelectObject returns the font it replaces, the stock font seen above.
    EXPECT_EQ(SelectObject(dc, font), stock);
    // Deleted while selected: it stays until it is deselected.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fontsBefore_ + 1);
    // The deleted font still works for the context that holds it.
    EXPECT_EQ(Face(dc), u"DejaVu Sans");
    // Deselecting completes the pending deletion, so the count returns to the baseline.
    SelectObject(dc, stock);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fontsBefore_);
    DeleteDC(dc);

    // The arguments after the height are width, escapement, orientation, weight and then the
    // italic flag. The name is too long on purpose.
    const HFONT viaArguments = CreateFontW(-9, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                           u"A face name far longer than thirty-one characters");
    LOGFONTW made{};
    GetObjectW(viaArguments, sizeof made, &made);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfItalic, 1);
    // The name is cut to 31 characters, leaving the last of the 32 places for the terminator.
    EXPECT_EQ(std::u16string(made.lfFaceName).size(), 31u);
    DeleteObject(viaArguments);
    // A null description gives no font, only an error code.
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TextTest, SavedStateKeepsTheFontAndTheAlignment)
{
    Canvas canvas(4, 4);
    const HGDIOBJ stock = GetCurrentObject(canvas.Dc(), OBJ_FONT);
    // Saved before the font and alignment change, so restoring to this level must undo both.
    const int level = SaveDC(canvas.Dc());
    SelectedFont font(canvas.Dc(), Logical(-30, u"DejaVu Serif"));
    // Returns the alignment in force before the call, which is the default of left and top.
    EXPECT_EQ(SetTextAlign(canvas.Dc(), TA_RIGHT | TA_BASELINE), static_cast<UINT>(TA_LEFT | TA_TOP));
    // Takes the font out of the context without the help of SelectedFont. Its destructor later
    // selects the stock font once more, which changes nothing, and then deletes the font.
    ASSERT_TRUE(RestoreDC(canvas.Dc(), level));
    EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), stock);
    EXPECT_EQ(GetTextAlign(canvas.Dc()), static_cast<UINT>(TA_LEFT | TA_TOP));
}

TEST_F(TextTest, MissingFaceFilesFailTheTextCallsAndNameTheFile)
{
    // A folder below the test's root that the test does not create, so no face file can be found
    // there.
    machine::SetFontFolder(Root() + "/no-fonts-here");
    Canvas canvas(4, 4);
    // The failures are expected from the calls below that need the face, not from selecting the
    // font.
    SelectedFont font(canvas.Dc(), Logical(-12, u"DejaVu Sans"));
    TEXTMETRICW tm{};
    EXPECT_FALSE(GetTextMetricsW(canvas.Dc(), &tm));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The detail kept for the error must name the file that was looked for, so that a user can
    // tell which font to supply.
    EXPECT_NE(machine::ErrorDetail(ERROR_FILE_NOT_FOUND).find("DejaVuSans.ttf"), std::string::npos);
    RECT r{0, 0, 100, 100};
    // DrawTextW signals failure with 0 in place of a height, TextOutW with FALSE.
    EXPECT_EQ(DrawTextW(canvas.Dc(), u"x", 1, &r, 0), 0);
    EXPECT_FALSE(TextOutW(canvas.Dc(), 0, 0, u"x", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// ----- Formatted text ----------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char16_t* text;
    // The test adds DT_CALCRECT itself, so the cases leave it out.
    UINT format;
    // For most single-line cases this is 0, since the measured box takes its width from the text.
    int width;       // of the rectangle given
    int lines;       // expected lines of the measured box
    // Measured with GetTextExtentPoint32W, which gives an ampersand no special meaning: "A&&B" as
    // formatted must be as wide as a literal "A&B".
    const char16_t* widest;  // the text as wide as the measured box
};

class DrawTextLayoutTest : public TextTest, public ::testing::WithParamInterface<LayoutCase> {};

// Measures without drawing. Left and top must stay put, while right and bottom move to fit the
// lines.
TEST_P(DrawTextLayoutTest, MeasuredBoxHoldsTheFormattedLines)
{
    Canvas canvas(4, 4);
    SelectedFont font(canvas.Dc(), Logical(-16, u"DejaVu Sans"));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.Dc(), &tm);
    const LayoutCase& c = GetParam();
    // Starts with no height, so the bottom edge checked later must come from the call. The offsets
    // 10 and 20 show whether the origin is respected.
    RECT r{10, 20, 10 + c.width, 20};
    // The length of -1 makes the call read up to the terminating zero.
    const int height = DrawTextW(canvas.Dc(), c.text, -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * tm.tmHeight);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 20 + height);
    EXPECT_EQ(r.right - r.left, Extent(canvas.Dc(), c.widest).cx);
}

// The box takes the width of the widest line, not the width given. "alpha beta gamma" shrinks from
// 90 to "alpha beta", while "Mississippi" grows past 30 because a word is not split. With
// DT_EDITCONTROL it is split: six Ws in a width of 40 make three lines of two.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DrawTextLayoutTest,
    ::testing::Values(
        LayoutCase{"single line", u"Versions", DT_SINGLELINE, 0, 1, u"Versions"},
        LayoutCase{"prefix is not measured", u"&Versions", DT_SINGLELINE, 0, 1, u"Versions"},
        LayoutCase{"double ampersand is one", u"A&&B", DT_SINGLELINE, 0, 1, u"A&B"},
        LayoutCase{"no prefix keeps the ampersand", u"&Versions", DT_SINGLELINE | DT_NOPREFIX, 0, 1, u"&Versions"},
        LayoutCase{"line feeds break lines", u"one\r\ntwo three\nfour", 0, 0, 3, u"two three"},
        LayoutCase{"single line ignores line feeds", u"ab\ncd", DT_SINGLELINE, 0, 1, u"ab\ncd"},
        LayoutCase{"words wrap at the edge", u"alpha beta gamma", DT_WORDBREAK, 90, 2, u"alpha beta"},
        LayoutCase{"a long word stays whole", u"Mississippi river", DT_WORDBREAK, 30, 2, u"Mississippi"},
        LayoutCase{"edit control breaks inside words", u"WWWWWW", DT_WORDBREAK | DT_EDITCONTROL, 40, 3,
                   u"WW"},
        LayoutCase{"an empty text is one empty line", u"", DT_SINGLELINE, 50, 1, u""}),
    [](const auto& info) { return testsupport::ReadableCaseName(info.param.name); });

TEST_F(TextTest, DrawnTextStaysInsideItsRectangleUnlessNotClipped)
{
    Canvas canvas(200, 60);
    Whiten(canvas);
    SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
    SetTextColor(canvas.Dc(), kInk);
    // Only 40 wide, too narrow for the text, so the right edge has to cut it.
    RECT r{20, 10, 60, 40};
    EXPECT_GT(DrawTextW(canvas.Dc(), u"Overflowing text", -1, &r, DT_SINGLELINE), 0);
    RECT ink = InkBox(canvas, kWhite);
    ASSERT_FALSE(Empty(ink));
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 60);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 40);

    // Drawn over the first result without clearing. The clipped ink ends at 60, so anything beyond
    // 100 comes from this call.
    DrawTextW(canvas.Dc(), u"Overflowing text", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(canvas, kWhite).right, 100);
}

TEST_F(TextTest, AlignmentAndVerticalCentringPlaceTheLine)
{
    SIZE extent{};
    {
        // A separate canvas for measuring, so the width and height are known before the loop draws
        // anything.
        Canvas probe(4, 4);
        SelectedFont font(probe.Dc(), Logical(-16, u"DejaVu Sans"));
        extent = Extent(probe.Dc(), u"Mid");
    }
    for (UINT align : {static_cast<UINT>(DT_LEFT), static_cast<UINT>(DT_CENTER), static_cast<UINT>(DT_RIGHT)}) {
        SCOPED_TRACE(align);
        Canvas canvas(200, 100);
        Whiten(canvas);
        SelectedFont font(canvas.Dc(), Logical(-16, u"DejaVu Sans"));
        RECT r{0, 0, 200, 100};
        // The three alignments share one vertical placement, so the answer must be the same for
        // each of them.
        const int answer = DrawTextW(canvas.Dc(), u"Mid", 3, &r, align | DT_SINGLELINE | DT_VCENTER);
        RECT ink = InkBox(canvas, kWhite);
        ASSERT_FALSE(Empty(ink));
        // With an extent 30 wide in the 200 wide rectangle the line starts at 0, 85 or 170.
        const LONG expectedLeft = align == DT_LEFT ? 0 : align == DT_CENTER ? (200 - extent.cx) / 2 : 200 - extent.cx;
        // The slack of 3 allows for the blank side bearing between the start of the cell and the
        // first ink of the letter M.
        EXPECT_NEAR(ink.left, expectedLeft, 3);
        EXPECT_LE(ink.right, expectedLeft + extent.cx + 1);
        // Centred vertically: the answer is the offset to the text's bottom.
        EXPECT_EQ(answer, (100 - extent.cy) / 2 + extent.cy);
        // The ink must lie within one cell height of the middle row, 50, on both sides.
        EXPECT_GT(ink.top, 100 / 2 - extent.cy);
        EXPECT_LT(ink.bottom, 100 / 2 + extent.cy);
    }
}

TEST_F(TextTest, EndEllipsisShortensALineToTheRectangle)
{
    Canvas canvas(4, 4);
    SelectedFont font(canvas.Dc(), Logical(-16, u"DejaVu Sans"));
    RECT r{0, 0, 60, 0};
    // With DT_CALCRECT the rectangle shows how wide the shortened line came out, and nothing is
    // drawn.
    DrawTextW(canvas.Dc(), u"A rather long caption", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.right, 60);
    // The lower bound makes sure that part of the caption survives beside the ellipsis.
    EXPECT_GT(r.right, 30);
    // Text that fits must keep its exact width, with no ellipsis added.
    RECT wide{0, 0, 1000, 0};
    DrawTextW(canvas.Dc(), u"Short", -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(wide.right, Extent(canvas.Dc(), u"Short").cx);
}

TEST_F(TextTest, PrefixedCharacterIsUnderlinedUnlessHidden)
{
    // Returns the lowest inked row of the caption. The letter o has no descender, so an underline
    // is what can push the ink lower.
    auto inkBottom = [](UINT format) {
        Canvas canvas(100, 40);
        Whiten(canvas);
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
        RECT r{0, 0, 100, 40};
        DrawTextW(canvas.Dc(), u"&ooo", -1, &r, format | DT_SINGLELINE);
        return InkBox(canvas, kWhite).bottom;
    };
    // The first call underlines the character after the ampersand. The second hides the mark and
    // leaves just the letters.
    EXPECT_GT(inkBottom(0), inkBottom(DT_HIDEPREFIX));
}

// ----- Drawing runs --------------------------------------------------------------

TEST_F(TextTest, TextOutPlacesTheRunByTheAlignment)
{
    // The expected side of the ink's left and top edges, relative to the reference point (100,
    // 50).
    struct Case {
        UINT align;
        bool inkLeftOfX;
        bool inkAboveY;
    };
    // With TA_BASELINE the ink begins above y because the H stands on the baseline. With TA_CENTER
    // and TA_BOTTOM it begins both left of x and above y.
    const Case cases[] = {{TA_LEFT | TA_TOP, false, false},
                          {TA_RIGHT | TA_TOP, true, false},
                          {TA_LEFT | TA_BASELINE, false, true},
                          {TA_CENTER | TA_BOTTOM, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        Canvas canvas(200, 100);
        Whiten(canvas);
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
        SetTextColor(canvas.Dc(), kInk);
        SetTextAlign(canvas.Dc(), c.align);
        // H gives a tall stem and g a descender, so the ink reaches above and below the baseline.
        ASSERT_TRUE(TextOutW(canvas.Dc(), 100, 50, u"Hxg", 3));
        RECT ink = InkBox(canvas, kWhite);
        ASSERT_FALSE(Empty(ink));
        // Compares just the starting edges, so a centred run counts as left of x even though half
        // of it lies to the right.
        EXPECT_EQ(ink.left < 100, c.inkLeftOfX);
        EXPECT_EQ(ink.top < 50, c.inkAboveY);
    }
}

TEST_F(TextTest, OpaqueModeFillsTheCellAndTransparentModeOnlyInks)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        Canvas canvas(120, 40);
        // White under both modes, so a cell that is filled shows up as kPaper and one that is not
        // stays white.
        RECT all{0, 0, 120, 40};
        FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
        SetBkMode(canvas.Dc(), mode);
        SetBkColor(canvas.Dc(), kPaper);
        SetTextColor(canvas.Dc(), kInk);
        // Full stops ink only the foot of the cell, leaving its upper part to show the background
        // alone.
        TextOutW(canvas.Dc(), 5, 5, u"..", 2);
        std::vector<COLORREF> pixels = canvas.Pixels();
        // Above the dots, inside the cell.
        EXPECT_EQ(pixels[static_cast<std::size_t>(8 * 120 + 7)], mode == OPAQUE ? kPaper : kWhite);
        // Both modes must leave at least one pixel in the exact text colour.
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), kInk), 0);
    }
}

// Small text on a one-bit surface: a stroke thinner than a pixel, such as
// the hyphen of "2-Sided" at 8 points, lies between two rows of pixel
// centres at some sizes and places and must still leave its pixels, by
// TextOutW and DrawTextW alike.
TEST_F(TextTest, ThinStrokesOfSmallMonochromeTextKeepTheirPixels)
{
    const std::u16string text = u"2-Sided";
    const struct {
        const char* name;
        const char16_t* face;
    } faces[] = {{"sans", u"DejaVu Sans"}, {"serif", u"DejaVu Serif"}};
    // Two faces, four sizes, four vertical positions and two drawing calls make 64 combinations,
    // each on a fresh surface.
    for (const auto& face : faces)
        for (int points : {6, 7, 8, 9})
            for (int top : {0, 1, 2, 3})
                for (bool formatted : {false, true}) {
                    SCOPED_TRACE(testing::Message() << face.name << " " << points << " pt at " << top
                                                    << (formatted ? " by DrawTextW" : " by TextOutW"));
                    // The third argument makes the one-bit surface, where a pixel is either inked
                    // or white.
                    Canvas canvas(80, 24, true);
                    Whiten(canvas);
                    // Points to pixels at 96 to the inch: 8 points are 10.67 pixels, rounded to
                    // 11. The minus sign makes that the em size.
                    SelectedFont font(canvas.Dc(), Logical(-MulDiv(points, 96, 72), face.face));
                    SetTextColor(canvas.Dc(), RGB(0, 0, 0));
                    if (formatted) {
                        // Starts at the same x and y as the TextOutW branch, so one column range
                        // serves both.
                        RECT box{2, top, 80, 24};
                        ASSERT_GT(DrawTextW(canvas.Dc(), text.c_str(), static_cast<int>(text.size()), &box,
                                            DT_SINGLELINE | DT_NOPREFIX),
                                  0);
                    } else {
                        ASSERT_TRUE(TextOutW(canvas.Dc(), 2, top, text.c_str(), static_cast<int>(text.size())));
                    }
                    // The hyphen's own cell, less a column each side where the
                    // neighbours' side bearings may reach.
                    const LONG from = 2 + Extent(canvas.Dc(), u"2").cx + 1;
                    const LONG to = 2 + Extent(canvas.Dc(), u"2-").cx - 1;
                    // Guards the count below: with an empty range it would pass without looking at
                    // a pixel.
                    ASSERT_LT(from, to);
                    std::vector<COLORREF> pixels = canvas.Pixels();
                    int inked = 0;
                    for (LONG x = from; x < to; ++x)
                        for (int y = 0; y < canvas.Height(); ++y)
                            if (pixels[static_cast<std::size_t>(y * canvas.Width() + x)] != kWhite) ++inked;
                    // A hyphen one row thick has exactly one pixel per column, so a stroke that
                    // dropped out or broke off falls short of this count.
                    EXPECT_GE(inked, to - from) << "every column of the hyphen is marked";
                }
}

TEST_F(TextTest, EscapementTurnsTheBaseline)
{
    Canvas canvas(100, 200);
    Whiten(canvas);
    LOGFONTW lf = Logical(-20, u"DejaVu Sans");
    // In tenths of a degree, counter-clockwise, so 900 makes the text run straight up.
    lf.lfEscapement = 900;
    SelectedFont font(canvas.Dc(), lf);
    // Starts near the bottom of the tall canvas to leave room for the run to climb.
    TextOutW(canvas.Dc(), 30, 180, u"Upwards", 7);
    RECT ink = InkBox(canvas, kWhite);
    ASSERT_FALSE(Empty(ink));
    // Seven letters stacked along the vertical make the ink more than twice as tall as it is wide.
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_LE(ink.bottom, 181);
}

TEST_F(TextTest, ClippedOpaqueRunFillsItsRectangleOnly)
{
    Canvas canvas(100, 40);
    RECT all{0, 0, 100, 40};
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
    SetBkColor(canvas.Dc(), kPaper);
    RECT box{10, 5, 30, 30};
    // ETO_OPAQUE fills the box with kPaper and ETO_CLIPPED cuts the four wide letters at its
    // edges.
    ASSERT_TRUE(ExtTextOutW(canvas.Dc(), 10, 5, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWW", 4, nullptr));
    RECT changed = InkBox(canvas, kWhite);
    // Everything that is not white counts as ink here, fill included, so the edges must match the
    // box exactly.
    EXPECT_EQ(changed.left, 10);
    EXPECT_EQ(changed.top, 5);
    EXPECT_EQ(changed.right, 30);
    EXPECT_EQ(changed.bottom, 30);
    // Given advances place the characters.
    const INT spread[2] = {40, 40};
    // Switches off the cell background, so the next check sees the letters alone.
    SetBkMode(canvas.Dc(), TRANSPARENT);
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The advances of 40 replace the font's own, which puts the second i at x = 40. By its own
    // width a pair of them would end well short of that.
    ExtTextOutW(canvas.Dc(), 0, 0, 0, nullptr, u"ii", 2, spread);
    EXPECT_GT(InkBox(canvas, kWhite).right, 40);
}

// A run drawn again at the same place sets the same pixels, in the colour of
// the moment, cut by the clip and by the surface of the moment.
TEST_F(TextTest, TextDrawnAgainSetsTheSamePixelsWithinTheClipAndSurfaceOfTheMoment)
{
    constexpr int kWidth = 120, kHeight = 30, kNarrow = 37;
    const std::u16string text = u"Again, g&y";
    // Starts afresh each time, with a white canvas and a newly created font, so equal pixels
    // cannot be left over from the call before.
    auto draw = [&](const Canvas& canvas, COLORREF colour, const RECT* clip) {
        Whiten(canvas);
        SelectedFont font(canvas.Dc(), Logical(-15, u"DejaVu Sans"));
        SetTextColor(canvas.Dc(), colour);
        // The clip rectangle goes with ETO_CLIPPED; without a clip both the flag and the pointer
        // are left out.
        EXPECT_TRUE(ExtTextOutW(canvas.Dc(), 3, 4, clip != nullptr ? ETO_CLIPPED : 0, clip, text.c_str(),
                                static_cast<UINT>(text.size()), nullptr));
        return canvas.Pixels();
    };
    Canvas canvas(kWidth, kHeight);
    const std::vector<COLORREF> first = draw(canvas, kInk, nullptr);
    ASSERT_FALSE(Empty(InkBox(canvas, kWhite)));
    EXPECT_EQ(draw(canvas, kInk, nullptr), first);

    // In another colour: the same pixels.
    std::vector<COLORREF> recoloured = first;
    // Recolours every inked pixel to one value. The comparison holds because glyph pixels are set
    // fully or not at all; edges blended with the background would give other shades.
    for (COLORREF& c : recoloured)
        if (c != kWhite) c = kPaper;
    EXPECT_EQ(draw(canvas, kPaper, nullptr), recoloured);

    // Clipped: the same pixels inside the clip, none outside.
    const RECT clip{10, 0, 40, kHeight};
    // Builds the expectation from the unclipped picture by whitening the columns outside 10 to 39.
    std::vector<COLORREF> inside = first;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x < clip.left || x >= clip.right) inside[static_cast<std::size_t>(y * kWidth + x)] = kWhite;
    EXPECT_EQ(draw(canvas, kInk, &clip), inside);
    // A clipped drawing must not affect a later one: without the clip the whole run is back.
    EXPECT_EQ(draw(canvas, kInk, nullptr), first);

    // On a narrower surface: the columns that fit.
    Canvas narrow(kNarrow, kHeight);
    // The first 37 columns of each row, picked out of the 120 wide picture and laid out for the
    // narrow one.
    std::vector<COLORREF> cut;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kNarrow; ++x) cut.push_back(first[static_cast<std::size_t>(y * kWidth + x)]);
    EXPECT_EQ(draw(narrow, kInk, nullptr), cut);
}

// Pushes positions, rectangles and scales to the ends of the 32-bit range. The calls must still
// succeed, results must stop at the limits, and the canvas must stay white.
TEST_F(TextTest, FarCoordinatesAndHugeRectanglesDrawNothingAndStayInRange)
{
    Canvas canvas(20, 20);
    Whiten(canvas);
    SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
    EXPECT_TRUE(TextOutW(canvas.Dc(), 0x7fffff00, -0x7fffff00, u"far away", 8));
    // Its width and height are each larger than a 32-bit integer holds, so centring in it would
    // overflow with plain 32-bit subtraction.
    RECT huge{-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff};
    EXPECT_GT(DrawTextW(canvas.Dc(), u"centred\nlines", -1, &huge, DT_CENTER | DT_WORDBREAK), 0);
    RECT measured{0x7ffffff0, 0x7ffffff0, 0x7ffffff0, 0x7ffffff0};
    DrawTextW(canvas.Dc(), u"wide text", -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    // The start plus the text's width passes the largest value, so the edge stops there instead of
    // wrapping to a negative number.
    EXPECT_EQ(measured.right, 0x7fffffff);
    // A world transform can be set only in the advanced graphics mode.
    SetGraphicsMode(canvas.Dc(), GM_ADVANCED);
    XFORM enormous{1e6f, 0, 0, 1e6f, 0, 0};
    SetWorldTransform(canvas.Dc(), &enormous);
    // Scaled a million times, 3000 becomes 3000000000, beyond the largest 32-bit coordinate.
    EXPECT_TRUE(TextOutW(canvas.Dc(), 3000, 3000, u"W", 1));
    // Tracing into a path has to cope with the same range, and the outline must still yield
    // points.
    BeginPath(canvas.Dc());
    TextOutW(canvas.Dc(), 0x7ffffff0, 0, u"WW", 2);
    EndPath(canvas.Dc());
    EXPECT_GT(GetPath(canvas.Dc(), nullptr, nullptr, 0), 0);
    // The transform has to go before the pixels are read back, as they are wanted in device units.
    ModifyWorldTransform(canvas.Dc(), nullptr, MWT_IDENTITY);
    EXPECT_TRUE(Empty(InkBox(canvas, kWhite)));
}

// ----- Paths ------------------------------------------------------------------------

struct PathPoints {
    std::vector<POINT> points;
    // Parallel to points: element i says what kind of point i is.
    std::vector<BYTE> types;
};

PathPoints ReadPath(HDC dc)
{
    PathPoints path;
    // A size of 0 asks for the number of points alone.
    const int count = GetPath(dc, nullptr, nullptr, 0);
    // Covers both an empty path (0) and a failed call (-1), so callers see empty vectors.
    if (count <= 0) return path;
    path.points.resize(static_cast<std::size_t>(count));
    path.types.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(GetPath(dc, path.points.data(), path.types.data(), count), count);
    return path;
}

RECT Bounds(const std::vector<POINT>& points)
{
    // Needs at least one point, so callers check for an empty path first. Unlike InkBox, right and
    // bottom are the largest coordinates themselves, not one past them.
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

TEST_F(TextTest, TextInsideAPathBecomesClosedGlyphOutlines)
{
    Canvas canvas(200, 100);
    Whiten(canvas);
    SelectedFont font(canvas.Dc(), Logical(-40, u"DejaVu Sans"));
    // Between BeginPath and EndPath the text call records outlines instead of setting pixels.
    ASSERT_TRUE(BeginPath(canvas.Dc()));
    ASSERT_TRUE(TextOutW(canvas.Dc(), 10, 10, u"Os", 2));
    ASSERT_TRUE(EndPath(canvas.Dc()));
    // Nothing was drawn.
    EXPECT_TRUE(Empty(InkBox(canvas, kWhite)));

    // Read before the run is drawn for comparison further down.
    PathPoints path = ReadPath(canvas.Dc());
    ASSERT_GT(path.points.size(), 8u);
    EXPECT_EQ(path.types.front(), PT_MOVETO);
    int figures = 0, curves = 0;
    for (std::size_t i = 0; i < path.types.size(); ++i) {
        // The close flag is combined with the type of a figure's last point, so it is removed
        // before comparing.
        const BYTE type = path.types[i] & ~PT_CLOSEFIGURE;
        ASSERT_TRUE(type == PT_MOVETO || type == PT_LINETO || type == PT_BEZIERTO) << i;
        if (type == PT_MOVETO) {
            ++figures;
            // Every figure ends closed before the next begins.
            if (i > 0) {
                EXPECT_NE(path.types[i - 1] & PT_CLOSEFIGURE, 0) << i;
            }
        }
        // Counts points, not curves. Each Bezier curve takes three, two control points and an end
        // point, so the total must divide by 3.
        if (type == PT_BEZIERTO) ++curves;
    }
    EXPECT_NE(path.types.back() & PT_CLOSEFIGURE, 0);
    // "O" has an outer and an inner contour, "s" one.
    EXPECT_EQ(figures, 3);
    EXPECT_EQ(curves % 3, 0);
    EXPECT_GT(curves, 0);

    // The outlines cover what drawing the run inks.
    RECT outline = Bounds(path.points);
    // The path has been ended, so the same call now inks the canvas.
    TextOutW(canvas.Dc(), 10, 10, u"Os", 2);
    RECT ink = InkBox(canvas, kWhite);
    // One pixel of slack covers the rounding between outline coordinates and whole pixels.
    EXPECT_NEAR(outline.left, ink.left, 1);
    EXPECT_NEAR(outline.right, ink.right, 1);
    EXPECT_NEAR(outline.top, ink.top, 1);
    EXPECT_NEAR(outline.bottom, ink.bottom, 1);
}

TEST_F(TextTest, FormattedTextInsideAPathKeepsItsLines)
{
    Canvas canvas(4, 4);
    SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.Dc(), &tm);
    BeginPath(canvas.Dc());
    // Lower than two lines of text, to show that the path keeps what lies below the rectangle.
    RECT r{0, 0, 400, 10};
    const int height = DrawTextW(canvas.Dc(), u"l\nl", -1, &r, DT_WORDBREAK);
    EndPath(canvas.Dc());
    // The answer is the full height of both lines, although the rectangle is just 10 high.
    EXPECT_EQ(height, 2 * tm.tmHeight);
    PathPoints path = ReadPath(canvas.Dc());
    ASSERT_FALSE(path.points.empty());
    RECT bounds = Bounds(path.points);
    // Two bars of "l", one line height apart, not clipped by the rectangle.
    EXPECT_GT(bounds.bottom - bounds.top, tm.tmHeight);
    // Each l is one closed figure, so two move points stand for two letters.
    EXPECT_EQ(std::count(path.types.begin(), path.types.end(), PT_MOVETO), 2);
}

TEST_F(TextTest, WorldTransformScalesTheDrawnGlyphs)
{
    // Returns the height of a drawn H in device pixels at the given scale, on a new canvas each
    // time.
    auto inkHeight = [](float scale) {
        Canvas canvas(200, 200);
        Whiten(canvas);
        SetGraphicsMode(canvas.Dc(), GM_ADVANCED);
        // Scales both axes and has no offset, so the starting point (10, 10) moves to (30, 30) at
        // scale 3.
        XFORM x{scale, 0, 0, scale, 0, 0};
        SetWorldTransform(canvas.Dc(), &x);
        SelectedFont font(canvas.Dc(), Logical(-20, u"DejaVu Sans"));
        TextOutW(canvas.Dc(), 10, 10, u"H", 1);
        // Pixels are read back in device units.
        ModifyWorldTransform(canvas.Dc(), nullptr, MWT_IDENTITY);
        RECT ink = InkBox(canvas, kWhite);
        return ink.bottom - ink.top;
    };
    const LONG once = inkHeight(1), thrice = inkHeight(3);
    // The slack of 3 is one pixel of rounding at the original size, enlarged with the glyph.
    EXPECT_NEAR(thrice, 3 * once, 3);
}

// ----- Journal ------------------------------------------------------------------

TEST_F(TextTest, JournalKeepsEveryTextCallWithItsFont)
{
    Canvas canvas(50, 50);
    // The face asked for is not one of the machine's own, so the journal can show whether it keeps
    // the asked or the realised name.
    SelectedFont font(canvas.Dc(), Logical(-14, u"MS Shell Dlg", FW_BOLD));
    // Starts from an empty journal, so that the entries can be checked by position.
    machine::ClearDcJournal(canvas.Dc());
    TextOutW(canvas.Dc(), 3, 4, u"one", 3);
    RECT r{0, 0, 40, 0};
    // Measures only, yet it counts as a text call and must be recorded. It also updates r, which
    // the checks below use.
    DrawTextW(canvas.Dc(), u"two", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    BeginPath(canvas.Dc());
    ExtTextOutW(canvas.Dc(), 5, 6, 0, nullptr, u"three", 5, nullptr);
    EndPath(canvas.Dc());

    const std::vector<machine::DcCall> calls = machine::DcJournal(canvas.Dc());
    // Three text calls, three entries: BeginPath and EndPath leave none of their own.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "TextOutW");
    EXPECT_EQ(calls[0].text, u"one");
    EXPECT_EQ(calls[0].at.x, 3);
    EXPECT_EQ(calls[0].at.y, 4);
    // The realised family is recorded, while height and weight are those asked for.
    EXPECT_EQ(calls[0].face, u"DejaVu Sans");
    EXPECT_EQ(calls[0].fontHeight, -14);
    EXPECT_EQ(calls[0].fontWeight, FW_BOLD);
    EXPECT_FALSE(calls[0].inPath);
    EXPECT_EQ(calls[1].call, "DrawTextW");
    EXPECT_EQ(calls[1].flags, static_cast<UINT>(DT_CALCRECT | DT_SINGLELINE));
    // The recorded rectangle is the one after the call, with its right edge already moved to the
    // text's width.
    EXPECT_EQ(calls[1].rect.right, r.right);
    // The rectangle starts at y = 0, so the height returned equals its bottom edge.
    EXPECT_EQ(calls[1].result, r.bottom);
    EXPECT_EQ(calls[2].call, "ExtTextOutW");
    EXPECT_TRUE(calls[2].inPath);
    machine::ClearDcJournal(canvas.Dc());
    EXPECT_TRUE(machine::DcJournal(canvas.Dc()).empty());
}

// ----- Enumeration ----------------------------------------------------------------

struct Seen {
    std::vector<std::u16string> faces;
    std::vector<std::u16string> fullNames;
    std::vector<DWORD> types;
    // Number of entries after which Collect ends the enumeration; 0 lets it run through.
    int stopAfter = 0;
};

// Callback for the enumeration calls. The Seen object arrives as the LPARAM and has to live until
// the call returns.
int CALLBACK Collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* seen = reinterpret_cast<Seen*>(lParam);
    seen->faces.push_back(lf->lfFaceName);
    // The LOGFONTW passed in is the first member of a larger ENUMLOGFONTW, so the cast reaches the
    // full name stored after it.
    seen->fullNames.push_back(reinterpret_cast<const ENUMLOGFONTW*>(lf)->elfFullName);
    seen->types.push_back(type);
    // Zero stops the enumeration and any other value goes on. The value 7 can be recognised when
    // the enumeration hands back the callback's last answer.
    return seen->stopAfter != 0 && static_cast<int>(seen->faces.size()) >= seen->stopAfter ? 0 : 7;
}

TEST_F(TextTest, EnumerationGivesOneEntryPerFamilyOrEachFaceOfOne)
{
    const HDC screen = GetDC(nullptr);
    Seen families;
    // With no family named, each family is reported once, and the call returns the last answer of
    // Collect.
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, Collect, reinterpret_cast<LPARAM>(&families)), 7);
    EXPECT_EQ(families.faces,
              (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif"}));
    for (DWORD type : families.types) EXPECT_EQ(type & TRUETYPE_FONTTYPE, static_cast<DWORD>(TRUETYPE_FONTTYPE));

    Seen faces;
    // Naming a family, in any letter case, lists its separate faces, told apart by their full
    // names.
    EnumFontFamiliesW(screen, u"dejavu serif", Collect, reinterpret_cast<LPARAM>(&faces));
    EXPECT_EQ(faces.fullNames, (std::vector<std::u16string>{u"DejaVu Serif", u"DejaVu Serif Bold"}));

    // Stops at the first entry: Collect answers 0, which becomes the result of the call.
    Seen stopped{{}, {}, {}, 1};
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.faces.size(), 1u);

    Seen none;
    // With no match Collect is not called, and the enumeration answers 1 of its own accord.
    EXPECT_EQ(EnumFontFamiliesW(screen, u"Not A Family", Collect, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_TRUE(none.faces.empty());

    // The face name stays empty, so the extended call lists all three families in the default
    // character set.
    LOGFONTW asked{};
    asked.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    EnumFontFamiliesExW(screen, &asked, Collect, reinterpret_cast<LPARAM>(&all), 0);
    EXPECT_EQ(all.faces.size(), 3u);
    // None of the faces is a symbol font, so the same request with this character set finds
    // nothing.
    asked.lfCharSet = SYMBOL_CHARSET;
    Seen symbols;
    EnumFontFamiliesExW(screen, &asked, Collect, reinterpret_cast<LPARAM>(&symbols), 0);
    EXPECT_TRUE(symbols.faces.empty());
    ReleaseDC(nullptr, screen);
}

}  // namespace
