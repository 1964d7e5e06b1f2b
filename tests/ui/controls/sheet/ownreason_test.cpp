// A control that dims itself for a reason of its own (nothing in a list to
// act on, no name or address typed, a choice that would enable it not made)
// decides its dimmed state and the reason its tip gives by one predicate
// (OwnDimming). The pages and dialogs where controls do so are walked
// through the states that dim and lift them; in each, every control of the
// window is compared with its predicate: one whose own reason holds is
// dimmed and its tip says that reason (or the settings that dim it first),
// every dimmed control (and every dimmed window it answers for, an
// up-down's arrows) tells why in its tip, and the controls the state is to
// dim by their own reasons are exactly those whose predicate holds.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "display/dspbasic.h"
#include "idatamgr.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "ui/fixtures/sheet_fixture.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace {

// A state of a page or of a dialog it opens: the page holding `pageItem`,
// the buttons clicked in turn (each opens the next dialog), the steps that
// put the window shown last in the state, and the controls (layout
// entries) its controls' own reasons are to dim there.
struct OwnReasonState {
    const char* name;
    int pageItem;
    std::vector<int> opens;
    std::function<void(HWND)> put;
    std::set<std::string> dimmedByThemselves;
};

// Selects the list's or combo box's item, as the user's click does.
std::function<void(HWND)> Select(int item, int index)
{
    return [item, index](HWND window) { machine::ui::SelectItem(machine::ui::Item(window, item), index); };
}

// Types the text into the box (or an editable combo box), as the user
// does after clicking into it.
std::function<void(HWND)> TypeInto(int item, std::u16string text)
{
    return [item, text](HWND window) {
        HWND box = machine::ui::Item(window, item);
        machine::ui::Focus(box);
        SetWindowTextW(box, u"");
        machine::ui::Type(box, text);
    };
}

const OwnReasonState kOwnReasonStates[] = {
    // The watermark list: Edit wants a watermark (Delete is dimmed by the
    // settings then), Delete one of the user's.
    {"NoWatermarkChosen", 1311, {}, Select(1311, 0), {"BTN_T014_EditWatermark"}},
    {"ThePrintersWatermarkChosen", 1311, {}, Select(1311, 1), {"BTN_T014_DeleteWatermark"}},
    // An empty special-pages list leaves its buttons nothing to act on.
    {"NoSpecialPages",
     4401,
     {},
     nullptr,
     {"BTN_T010_SpecialPagesEdit", "BTN_T010_SpecialPagesDelete", "BTN_T010_SpecialPagesDeleteAll",
      "BTN_T010_SpecialPagesUndo", "BTN_T010_IncreasePageOrder", "BTN_T010_DecreasePageOrder"}},
    // The tab margin shift's value and unit follow its choice.
    {"TabShiftTemplate",
     1101,
     {3103},
     nullptr,
     {"SPN_D046_TabMarginShiftValue", "RBN_D046_Units", "TXT_D046_TabMarginShiftUnit"}},
    {"TabShiftCustom", 1101, {3103}, Select(2460, 3), {}},
    // Save wants a name; Delete a saved favorite of that name.
    {"SaveSettingsUnnamed", 1101, {1040}, nullptr, {"BTN_D018_SaveSetting", "BTN_D018_DeleteSetting"}},
    {"SaveSettingsNamed", 1101, {1040}, TypeInto(1801, u"Mine"), {"BTN_D018_DeleteSetting"}},
    // An insert after pages, and exception pages, want their pages typed.
    {"InsertPagesNotTyped", 4401, {4409}, nullptr, {"BTN_D036_OK"}},
    {"ExceptionPagesNotTyped", 4401, {4410}, nullptr, {"BTN_D037_OK"}},
    // The e-mail confirmation's OK wants an address.
    {"NoAddress", 2701, {2701}, nullptr, {"BTN_D027_OK"}},
    {"AddressTyped", 2701, {2701}, TypeInto(2703, u"a@example.com"), {}},
    // The printer's favorite cannot change, the first cannot move up.
    {"ThePrintersFavorite",
     1101,
     {1043},
     nullptr,
     {"EDT_D048_FavoriteNameEdit", "EDT_D048_FavoriteCommentEdit", "BTN_D048_FavoriteUp", "BTN_D048_FavoriteDelete",
      "BTN_D048_FavoriteFileSave"}},
    // The booklet's units want a booklet, the unit of its centre margin's
    // width the centre margin.
    {"NoBooklet", 1122, {6635}, nullptr, {"RBN_D016_Units", "TXT_D016_CenterMarginsUnit"}},
    // The margin width's up-down is dimmed by the settings, and says why.
    {"LayoutPage", 1122, {}, nullptr, {}},
};

// The state's name in failure messages, not its bytes.
void PrintTo(const OwnReasonState& state, std::ostream* out) { *out << state.name; }

std::string Narrow(const std::u16string& text) { return machine::ToUtf8(text); }

class OwnReasonTest : public uitest::PluginSheetTest, public ::testing::WithParamInterface<OwnReasonState> {
protected:
    // The description's text `id` from its insert %1 on (up to a second
    // insert): what a tip of that text says after the control's name.
    static std::u16string AfterName(Kvpf::IDataMgr* dataMgr, DWORD id)
    {
        std::u16string format;
        if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, format)) return {};
        const std::size_t start = format.find(u"%1");
        if (start == std::u16string::npos) return {};
        const std::size_t end = format.find(u"%2");
        return format.substr(start + 2, end == std::u16string::npos ? end : end - start - 2);
    }

    // Compares every control of the window's display with its own
    // predicate; the faults, and the controls whose own reason holds.
    void CompareControls(HWND window, std::string& faults, std::set<std::string>& dimmedByThemselves)
    {
        auto* display = reinterpret_cast<Kvpf::CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
        if (display == nullptr || display->GetWindow() != window) {
            faults += "no display in the window\n";
            return;
        }
        // "%1 is not available with %2." and the printer's settings on the
        // printing preferences: the settings' reasons, which come first.
        for (const auto& control : display->Controls()) {
            HWND own = control->GetCtrlWindow();
            if (own == nullptr || !IsWindowVisible(own)) continue;
            Kvpf::IDataMgr* dataMgr = control->GetDataMgr();
            const std::u16string bySettings = AfterName(dataMgr, 4173);
            const std::u16string byPrinter = AfterName(dataMgr, 4208);
            const DWORD reason = control->OwnDimming();
            const std::string name = control->GetName();
            if (reason != 0) dimmedByThemselves.insert(name);
            std::vector<HWND> windows{own};
            for (HWND other : control->TipWindows())
                if (other != nullptr && IsWindowVisible(other)) windows.push_back(other);
            for (HWND shown : windows) {
                const bool dimmed = !IsWindowEnabled(shown);
                const std::u16string tip = machine::ui::RequestTip(shown);
                const std::string where = name + (shown == own ? "" : " (" + std::to_string(GetDlgCtrlID(shown)) + ")");
                if (reason != 0 && !dimmed) faults += where + ": its own reason holds, yet it is enabled\n";
                if (dimmed && tip.empty()) faults += where + ": dimmed with an empty tip\n";
                if (reason == 0 || !dimmed) continue;
                const std::u16string says = AfterName(dataMgr, reason);
                const bool settingsFirst = (!bySettings.empty() && tip.find(bySettings) != std::u16string::npos) ||
                                           (!byPrinter.empty() && tip.find(byPrinter) != std::u16string::npos);
                if (says.empty() || (!tip.ends_with(says) && !settingsFirst))
                    faults += where + ": dimmed by its own reason, its tip says \"" + Narrow(tip) + "\"\n";
            }
        }
    }
};

TEST_P(OwnReasonTest, EachControlsDimmedStateAndTipFollowItsOwnPredicate)
{
    const OwnReasonState& state = GetParam();
    std::string faults;
    std::set<std::string> dimmedByThemselves;
    std::size_t opened = 0;
    bool compared = false;
    const auto compare = [&](HWND window) {
        if (state.put) state.put(window);
        machine::ui::Pump();
        CompareControls(window, faults, dimmedByThemselves);
        compared = true;
    };
    OpenSheet(true, [&](machine::ui::ModalKind kind, HWND window) {
        if (kind == machine::ui::ModalKind::MessageBox) {
            machine::ui::Cancel(window);
            return;
        }
        if (kind == machine::ui::ModalKind::Dialog) {
            // The dialog the last of the clicks opens is the one compared.
            if (++opened < state.opens.size())
                machine::ui::Click(machine::ui::Item(window, state.opens[opened]));
            else
                compare(window);
            machine::ui::Cancel(window);
            return;
        }
        if (kind != machine::ui::ModalKind::PropertySheet) return;
        if (HWND page = ShowPageWith(window, state.pageItem)) {
            machine::ui::Pump();
            if (state.opens.empty())
                compare(page);
            else
                machine::ui::Click(machine::ui::Item(page, state.opens.front()));
        }
        machine::ui::Cancel(window);
    });
    ASSERT_TRUE(compared) << "the window was not shown";
    EXPECT_EQ(faults, "");
    EXPECT_EQ(dimmedByThemselves, state.dimmedByThemselves);
}

INSTANTIATE_TEST_SUITE_P(States, OwnReasonTest, ::testing::ValuesIn(kOwnReasonStates),
                         [](const ::testing::TestParamInfo<OwnReasonState>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
