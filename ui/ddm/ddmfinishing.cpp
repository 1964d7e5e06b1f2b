// The stapling and punching item adapters.
#include "ddm/ddmfinishing.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "idevicemodelmgr.h"

namespace Kvpf {

namespace {

// Maps stapling and punching items onto a few shared features: "StapleInMenu", "PunchHoleInMenu",
// the position features "1Staple" and "2Staple", and "EnableMixSizePrint". No adapter stores a
// setting of its own; each one reads the features from the devmode and derives its value anew. The
// edge items 326 and 344 build on the mixed-size items 342 and 343 through GetItem and SetItem,
// and the hole item 445 asks item 1360 about tab paper. Because features are shared, a write to
// one item can change what another reads, and the order of writes matters.
constexpr WORD kStapleEdgeItem = 326;
constexpr WORD kPunchEdgeItem = 344;
constexpr WORD kMixStapleItem = 342;
constexpr WORD kMixPunchItem = 343;
constexpr WORD kPunchHoleItem = 445;
constexpr WORD kTabCoatItem = 1360;

constexpr const char* kStapleMenu = "StapleInMenu";
constexpr const char* kOneStaple = "1Staple";
constexpr const char* kTwoStaple = "2Staple";
constexpr const char* kPunchMenu = "PunchHoleInMenu";
constexpr const char* kMixSize = "EnableMixSizePrint";

// One stapling edge code: the staple count and the position feature's option.
struct StapleCode {
    // A code fixes two settings at once: menu goes to "StapleInMenu", and position goes to the
    // feature named beside it. Two and four staples share "2Staple", so 257 and 2313 both mean
    // "P_T_L_R" there and only the menu option tells them apart.
    std::int32_t code;
    const char* menu;
    const char* feature;
    const char* position;
};

// Listed in the order of the item's value list.
constexpr StapleCode kStapleCodes[] = {
    {774, "Staple1", kOneStaple, "P_TL_L_TL"}, {259, "Staple1", kOneStaple, "P_TL_L_TR"},
    {260, "Staple1", kOneStaple, "P_TR_L_BR"}, {516, "Staple1", kOneStaple, "P_BR_L_BL"},
    {515, "Staple1", kOneStaple, "P_BL_L_TL"}, {257, "Staple2", kTwoStaple, "P_T_L_R"},
    {514, "Staple2", kTwoStaple, "P_B_L_L"},   {771, "Staple2", kTwoStaple, "P_L_L_T"},
    {1028, "Staple2", kTwoStaple, "P_R_L_B"},  {2313, "Staple4", kTwoStaple, "P_T_L_R"},
    {2570, "Staple4", kTwoStaple, "P_B_L_L"},  {2827, "Staple4", kTwoStaple, "P_L_L_T"},
    {3084, "Staple4", kTwoStaple, "P_R_L_B"},
};
// These two are what item 326 shows when item 342 reads 1 or 2. The punching code below has the
// same number as the first, but it belongs to item 344, so the two never compete in one item.
constexpr std::int32_t kMixStapleOne = 1542;
constexpr std::int32_t kMixStapleTwo = 1799;
constexpr std::int32_t kMixPunchCode = 1542;

// The edge positions of "2Staple" shared by punching.
struct EdgeCode {
    std::int32_t code;
    const char* position;
};
// Punching has no position feature of its own and uses "2Staple". Setting a punch edge therefore
// also moves the edge of two or four staples, and the other way round.
constexpr EdgeCode kPunchEdges[] = {{257, "P_T_L_R"}, {514, "P_B_L_L"}, {771, "P_L_L_T"}, {1028, "P_R_L_B"}};

// The code of a staple count whose position option was read; an option the
// table does not name counts as the last edge (bottom right, right edge).
std::int32_t StapleCodeOf(std::string_view menu, std::string_view position)
{
    // Both parts must match: "Staple2" with "P_B_L_L" gives 514, while "Staple4" with the same
    // position gives 2570. The caller passes only the three staple menus, so the last fallback
    // stands for "Staple4".
    for (const StapleCode& row : kStapleCodes)
        if (menu == row.menu && position == row.position) return row.code;
    return menu == "Staple1" ? 516 : menu == "Staple2" ? 1028 : 3084;
}

void AppendValues(std::vector<std::int32_t>& values, std::initializer_list<std::int32_t> list)
{
    values.insert(values.end(), list.begin(), list.end());
}

}  // namespace

// --- CDdmAdpt_StapleEdge.

void CDdmAdpt_StapleEdge::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kStapleEdgeItem); }

HRESULT CDdmAdpt_StapleEdge::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = 0;
    std::int32_t mixed = 0;
    // Mixed sizes are looked at first because they hide the position: with them on and "Staple1"
    // chosen, the item reads 1542 whatever "1Staple" holds.
    if (SUCCEEDED(GetItem(devmode, size, kMixStapleItem, mixed)) && (mixed == 1 || mixed == 2)) {
        *value = mixed == 1 ? kMixStapleOne : kMixStapleTwo;
        return S_OK;
    }
    std::string menu;
    // An unreadable menu, or one that is not among the three staple counts, reads as 0 with
    // success, meaning no stapling.
    if (FAILED(ReadFeature(devmode, size, kStapleMenu, menu))) return S_OK;
    if (menu != "Staple1" && menu != "Staple2" && menu != "Staple4") return S_OK;
    std::string position;
    // Here stapling is known to be on, so an unreadable position is a failure and not a plain 0.
    if (FAILED(ReadFeature(devmode, size, menu == "Staple1" ? kOneStaple : kTwoStaple, position))) return E_FAIL;
    *value = StapleCodeOf(menu, position);
    return S_OK;
}

HRESULT CDdmAdpt_StapleEdge::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    if (value == 0) return WriteFeature(devmode, size, kStapleMenu, "Off");
    // Item 342 does the work for the mixed codes: 1542 becomes 1 and 1799 becomes 2, and its
    // adapter turns on the mixed sizes and picks the staple count.
    if (value == kMixStapleOne || value == kMixStapleTwo)
        return SetItem(devmode, size, kMixStapleItem, value == kMixStapleOne ? 1 : 2);
    for (const StapleCode& row : kStapleCodes) {
        if (row.code != value) continue;
        // This must come before the menu write: item 342 set to 0 writes "Off" to "StapleInMenu",
        // which would undo the staple count if it ran later. For 2827 the two writes after it are
        // "Staple4" to the menu and "P_L_L_T" to "2Staple".
        SetItem(devmode, size, kMixStapleItem, 0);
        WriteFeature(devmode, size, kStapleMenu, row.menu);
        return WriteFeature(devmode, size, row.feature, row.position);
    }
    return RefuseValue(kStapleEdgeItem, value, kStapleMenu);
}

// The list is fixed and does not depend on the devmode: 0, the thirteen table codes in table
// order, then the two mixed codes.
bool CDdmAdpt_StapleEdge::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.push_back(0);
    for (const StapleCode& row : kStapleCodes) values.push_back(row.code);
    AppendValues(values, {kMixStapleOne, kMixStapleTwo});
    return true;
}

// --- CDdmAdpt_PunchEdge.

void CDdmAdpt_PunchEdge::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kPunchEdgeItem); }

HRESULT CDdmAdpt_PunchEdge::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string punch;
    // "None" is tested before anything else because "2Staple" can hold a stapling edge while
    // nothing is punched, and that edge must not be reported as punching. If the menu cannot be
    // read, the mixed-size and position checks still decide.
    if (SUCCEEDED(ReadFeature(devmode, size, kPunchMenu, punch)) && punch == "None") {
        *value = 0;
        return S_OK;
    }
    std::int32_t mixed = 0;
    if (SUCCEEDED(GetItem(devmode, size, kMixPunchItem, mixed)) && mixed == 1) {
        *value = kMixPunchCode;
        return S_OK;
    }
    std::string position;
    // Unlike stapling, a position outside the four edges is a failure, with no fallback edge;
    // *value is then left as the caller had it.
    if (FAILED(ReadFeature(devmode, size, kTwoStaple, position))) return E_FAIL;
    for (const EdgeCode& edge : kPunchEdges)
        if (position == edge.position) {
            *value = edge.code;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CDdmAdpt_PunchEdge::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // Every write's failure is the item's, with the writer's reason: the
    // item is not said to be set where the settings did not take it.
    if (value == 0) {
        // Item 343 refuses 0 when "PunchHoleInMenu" has no option "None", and going through it
        // first lets that refusal become this item's answer.
        if (FAILED(SetItem(devmode, size, kMixPunchItem, 0))) return E_FAIL;
        return WriteFeature(devmode, size, kPunchMenu, "None");
    }
    const auto edge = std::find_if(std::begin(kPunchEdges), std::end(kPunchEdges),
                                   [value](const EdgeCode& row) { return row.code == value; });
    // An unknown value is refused before any setting is read. After this test edge may still be
    // the end iterator, but only for 1542, which returns further down before edge is dereferenced.
    if (value != kMixPunchCode && edge == std::end(kPunchEdges))
        return RefuseValue(kPunchEdgeItem, value, kPunchMenu);
    // An edge, or mixed-size punching, places the punching: without one the
    // item reads 0 whatever was written, so nothing is.
    std::string punch;
    if (FAILED(ReadFeature(devmode, size, kPunchMenu, punch))) return RefuseUnreadFeature(kPunchMenu);
    if (punch == "None")
        return Refuse(SettingName(kPunchMenu) + " is " + OptionName(kPunchMenu, punch) +
                      ": there is no punching to place until " + ItemText(kPunchHoleItem) + " chooses its holes");
    // The menu is known not to be "None" here, so turning on the mixed sizes is enough for this
    // item to read 1542 afterwards.
    if (value == kMixPunchCode) return SetItem(devmode, size, kMixPunchItem, 1);
    // Mixed-size punching reads as its own code whatever the edge: an edge
    // ends it by turning the mixed sizes off, as item 343 set to 0 would
    // end the punching itself.
    std::int32_t mixed = 0;
    if (SUCCEEDED(GetItem(devmode, size, kMixPunchItem, mixed)) && mixed == 1 &&
        FAILED(WriteFeature(devmode, size, kMixSize, "False")))
        return E_FAIL;
    // Example: 514 written while mixed sizes are on first sets "EnableMixSizePrint" to "False" and
    // then "2Staple" to "P_B_L_L", after which GetInteger finds 514. If the first write fails, the
    // position is not touched.
    return WriteFeature(devmode, size, kTwoStaple, edge->position);
}

// The edges and the mixed code are listed even when no punching is chosen, although SetInteger
// refuses them in that state.
bool CDdmAdpt_PunchEdge::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.push_back(0);
    for (const EdgeCode& edge : kPunchEdges) values.push_back(edge.code);
    values.push_back(kMixPunchCode);
    return true;
}

// --- CDdmAdpt_MixStaple.

void CDdmAdpt_MixStaple::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kMixStapleItem); }

HRESULT CDdmAdpt_MixStaple::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = 0;
    std::string mixed;
    // A mixed-size setting that cannot be read counts as off, with success; the punching
    // counterpart passes the failure on instead.
    if (FAILED(ReadFeature(devmode, size, kMixSize, mixed)) || mixed != "True") return S_OK;
    std::string menu;
    // With mixed sizes on, "Staple1" reads 1, "Off" reads 0 and every other menu option reads 2,
    // "Staple4" included.
    if (FAILED(ReadFeature(devmode, size, kStapleMenu, menu))) return S_OK;
    *value = menu == "Staple1" ? 1 : menu == "Off" ? 0 : 2;
    return S_OK;
}

HRESULT CDdmAdpt_MixStaple::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // Zero ends the stapling and leaves "EnableMixSizePrint" as it is, since the punching item 343
    // depends on the same feature.
    if (value == 0) return WriteFeature(devmode, size, kStapleMenu, "Off");
    if (value != 1 && value != 2) return RefuseValue(kMixStapleItem, value, kMixSize);
    // Mixed sizes come first, so if they are refused the stapling stays unchanged. If only the
    // second write fails, the mixed sizes remain on.
    if (FAILED(WriteFeature(devmode, size, kMixSize, "True"))) return E_FAIL;
    return WriteFeature(devmode, size, kStapleMenu, value == 1 ? "Staple1" : "Staple2");
}

bool CDdmAdpt_MixStaple::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    AppendValues(values, {0, 1, 2});
    return true;
}

// --- CDdmAdpt_MixPunch.

void CDdmAdpt_MixPunch::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kMixPunchItem); }

// The item is 1 only when mixed sizes are on and some punching is chosen; either one alone reads
// 0.
HRESULT CDdmAdpt_MixPunch::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string mixed;
    HRESULT hr = ReadFeature(devmode, size, kMixSize, mixed);
    if (FAILED(hr)) return hr;
    if (mixed != "True") {
        *value = 0;
        return S_OK;
    }
    std::string punch;
    hr = ReadFeature(devmode, size, kPunchMenu, punch);
    if (FAILED(hr)) return hr;
    *value = punch == "None" ? 0 : 1;
    return S_OK;
}

HRESULT CDdmAdpt_MixPunch::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // Only the mixed sizes are turned on, so the item reads 1 afterwards only if "PunchHoleInMenu"
    // already names a punching. The same write affects item 342, which then reads any stapling as
    // mixed.
    if (value == 1) return WriteFeature(devmode, size, kMixSize, "True");
    if (value != 0) return RefuseValue(kMixPunchItem, value, kMixSize);
    // Off as the stapling counterpart does it: the punching itself is
    // switched off, through an option the feature really has.
    std::vector<std::string> options;
    if (FAILED(OptionList(kPunchMenu, options)) || std::find(options.begin(), options.end(), "None") == options.end())
        return Refuse("it is turned off by turning " + SettingName(kPunchMenu) + " off, and " +
                      SettingName(kPunchMenu) + " has no option \"None\" now");
    return WriteFeature(devmode, size, kPunchMenu, "None");
}

bool CDdmAdpt_MixPunch::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    AppendValues(values, {0, 1});
    return true;
}

// --- CDdmAdpt_PunchHoleSetting.

void CDdmAdpt_PunchHoleSetting::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kPunchHoleItem); }

HRESULT CDdmAdpt_PunchHoleSetting::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string punch;
    if (FAILED(ReadFeature(devmode, size, kPunchMenu, punch))) return E_FAIL;
    // "None" and "2Hole" both read 0, so this item cannot tell whether punching is on; item 344
    // can, since it reads 0 only for "None". The numbers do not follow the hole count: 1 stands
    // for four holes and 2 for three.
    if (punch == "None" || punch == "2Hole")
        *value = 0;
    else if (punch == "3Hole")
        *value = 2;
    else if (punch == "4Hole")
        *value = 1;
    else if (punch == "CoilPunch" || punch == "CoilPunchTab")
        *value = 3;
    else
        return E_FAIL;
    return S_OK;
}

HRESULT CDdmAdpt_PunchHoleSetting::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    const char* option = nullptr;
    switch (value) {
    // Writing 0 turns punching on with two holes, even when the item already read 0 because of
    // "None".
    case 0: option = "2Hole"; break;
    case 1: option = "4Hole"; break;
    case 2: option = "3Hole"; break;
    case 3: {
        // Both coil options read as 3, so the current tab setting is asked first. Setting 3 while
        // "CoilPunchTab" is active then keeps the tab form instead of falling back to "CoilPunch".
        std::int32_t tab = 0;
        if (GetItem(devmode, size, kTabCoatItem, tab) == E_FAIL) return RefuseUnreadItem(kTabCoatItem);
        option = tab != 0 ? "CoilPunchTab" : "CoilPunch";
        break;
    }
    default: {
        // The values of the holes the punch unit makes.
        std::vector<std::string> options;
        OptionList(kPunchMenu, options);
        std::vector<Choice> choices;
        // The refusal names only the choices whose option the feature lists now, so the message
        // does not offer holes the device cannot make.
        for (const Choice& choice : {Choice{0, "2Hole"}, Choice{1, "4Hole"}, Choice{2, "3Hole"}, Choice{3, "CoilPunch"}})
            if (std::find(options.begin(), options.end(), choice.option) != options.end()) choices.push_back(choice);
        return RefuseChoice(value, kPunchMenu, choices);
    }
    }
    return WriteFeature(devmode, size, kPunchMenu, option);
}

bool CDdmAdpt_PunchHoleSetting::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    // Listed by rising hole count: two, three, then four.
    AppendValues(values, {0, 2, 1});
    return true;
}

// --- CDdmAdpt_UseTabCoatPaper.

void CDdmAdpt_UseTabCoatPaper::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kTabCoatItem); }

HRESULT CDdmAdpt_UseTabCoatPaper::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string punch;
    if (FAILED(ReadFeature(devmode, size, kPunchMenu, punch))) return E_FAIL;
    *value = punch == "CoilPunchTab" ? 1 : 0;
    return S_OK;
}

// Writing 1 replaces whatever punching was chosen with "CoilPunchTab". Any other value counts as
// off and is not refused: "CoilPunchTab" goes back to "CoilPunch", so the coil punching survives,
// while a setting such as "2Hole" is left alone and reported as success.
HRESULT CDdmAdpt_UseTabCoatPaper::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    if (value == 1) return WriteFeature(devmode, size, kPunchMenu, "CoilPunchTab");
    std::int32_t current = 0;
    if (FAILED(GetItem(devmode, size, id, current))) return RefuseUnreadFeature(kPunchMenu);
    return current == 1 ? WriteFeature(devmode, size, kPunchMenu, "CoilPunch") : S_OK;
}

bool CDdmAdpt_UseTabCoatPaper::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    AppendValues(values, {0, 1});
    return true;
}

}  // namespace Kvpf
