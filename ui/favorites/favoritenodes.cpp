/*
 * Turns the settings of a favorite into the text lines of the favorites tree. A typical label asks
 * BeginLine for the feature and its name, reads the value together with its is-default flag, and
 * joins change mark, name, separator and value text. Colour, font and special-pages nodes also
 * build child nodes through CFavNodeCreator and keep a child only when its Initialize succeeds;
 * the margin nodes use the same result to stay out of the tree. Units and page layout come from
 * the data manager while the label is built, so the text reflects the settings of that moment.
 */
#include "favorites/favoritenodes.h"

#include <array>
#include <cstdlib>
#include <memory>

#include "favorites/favoriteeditdlg.h"
#include "idatamgr.h"
#include "pages/dialogs/trim.h"
#include "pages/mixedsize.h"
#include "sppages/spdisplayinfo.h"
#include "sppages/spelement.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "settingread.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

constexpr char16_t kNodeSeparator[] = u" : ";
// The favorites tree reads the special pages through its own list model.
constexpr std::int32_t kFavoriteTreeSPInstance = 1;
// Texts of the font lines: face name, size, style, then the style names.
constexpr DWORD kFontFaceText = 20629;
constexpr DWORD kFontSizeText = 20630;
constexpr DWORD kFontStyleText = 20631;
constexpr DWORD kFontRegularText = 20632;
constexpr DWORD kFontItalicText = 20633;
constexpr DWORD kFontBoldText = 20634;
constexpr DWORD kFontBoldItalicText = 20635;
constexpr DWORD kImageOrderLeftRight = 13423;
constexpr DWORD kImageOrderRightLeft = 13424;
constexpr DWORD kHeaderFooterStandardFont = 20540;
// Colour children are numbered from here; the label code subtracts this value to get the byte
// position and the letter.
constexpr std::int32_t kColorRed = 1;
constexpr std::int32_t kFontFace = 1;
constexpr std::int32_t kFontSize = 2;
constexpr std::int32_t kFontStyle = 3;

// A wide-character logical-font record as stored: 92 bytes, little-endian.
constexpr DWORD kLogFontSize = 92;
// These defaults also stand in for a record that cannot be parsed, both for display and for the
// comparison with the default font.
struct FavoriteFont {
    std::int32_t height = 0;
    std::int32_t weight = 0;
    BYTE italic = 0;
    std::u16string face;
};

// Reads the fields by their offsets in a LOGFONTW: height at 0, weight at 16, the italic byte at
// 20 and the face name from 28 to the end, which is 64 bytes or 32 characters. The font is written
// only after the hex text has parsed, so on failure the caller's values stay as they were.
bool ParseFavoriteFont(const std::string& hex, FavoriteFont& font)
{
    std::array<BYTE, kLogFontSize> bytes{};
    DWORD capacity = kLogFontSize;
    if (hex.empty() || ParseHexBytes(hex.c_str(), bytes.data(), capacity) != S_OK) return false;
    font.height = static_cast<std::int32_t>(win::LoadLe32(bytes, 0));
    font.weight = static_cast<std::int32_t>(win::LoadLe32(bytes, 16));
    font.italic = bytes[20];
    font.face = win::LoadLe16Text(std::span<const BYTE>(bytes).subspan(28));
    return true;
}

// Weight 0 means "don't care" in a LOGFONT and is named like the regular 400. Weights other than
// 0, 400 and 700 give 0, which is none of the style texts.
DWORD FontStyleText(std::int32_t weight, bool italic)
{
    if (weight == 0 || weight == 400) return italic ? kFontItalicText : kFontRegularText;
    if (weight == 700) return italic ? kFontBoldItalicText : kFontBoldText;
    return 0;
}

// Lengths shown with one decimal more than the others.
bool IsFineLength(const std::string& feature)
{
    static const char* const kFine[] = {"LeftRightShift", "UpDownShift", "Margins_Left", "Margins_Right",
                                        "Margins_Top", "Margins_Bottom", "TrimWidth", "TabMarginShiftValue"};
    for (const char* name : kFine)
        if (feature == name) return true;
    // "MarginsEntry" fills positions 0 to 11, so position 12 must be the digit and the side starts
    // at 13: "MarginsEntry3_Left" is split into '3' and "_Left". "MarginsEntry_OtherSize" fails at
    // the digit and is no length.
    if (feature.size() > 13 && feature.compare(0, 12, "MarginsEntry") == 0 && feature[12] >= '1' &&
        feature[12] <= '6') {
        const std::string side = feature.substr(13);
        return side == "_Left" || side == "_Right" || side == "_Top" || side == "_Bottom";
    }
    return false;
}

bool IsCoarseLength(const std::string& feature)
{
    return feature == "MarginShiftSide1" || feature == "MarginShiftSide2" || feature == "wmHorizontal" ||
           feature == "wmVertical" || feature == "CenterMarginWidth";
}

// Strips what a label carries for an input field: "Width %s[1-99]" loses the marker, then the
// bracketed range, and "Width " remains. Each pass shortens the text, so both loops end; a '['
// without a later ']' must break out, or it would be found again forever.
std::u16string RemoveNumberMarkers(std::u16string label)
{
    for (std::size_t at = label.find(u"%s"); at != std::u16string::npos; at = label.find(u"%s")) label.erase(at, 2);
    for (std::size_t open = label.find(u'['); open != std::u16string::npos; open = label.find(u'[')) {
        const std::size_t close = label.find(u']', open);
        if (close == std::u16string::npos) break;
        label.erase(open, close - open + 1);
    }
    return label;
}

}  // namespace

// Takes tenths of a millimetre and formats them in the named unit. Millimetres get one decimal
// when fine and none otherwise, inches two or one. Any other unit name, including an empty one,
// gives an empty text.
std::u16string FormatFavoriteLength(std::int32_t tenthMm, const std::string& units, bool fine)
{
    int unit = 0;
    int decimals = 0;
    if (units == "Millimeter") {
        unit = kUnitMillimetre;
        decimals = fine ? 1 : 0;
    } else if (units == "Inches") {
        unit = kUnitInch;
        decimals = fine ? 2 : 1;
    } else {
        return std::u16string();
    }
    // Formatting works on an unsigned magnitude and the sign is put in front at the end. Widening
    // to long long first keeps the most negative 32-bit value from overflowing in the absolute
    // value.
    const std::uint32_t magnitude = static_cast<std::uint32_t>(std::llabs(static_cast<long long>(tenthMm)));
    UnitValue value{};
    value.decimalSeparator = '.';
    value.round = true;
    value.micrometres = magnitude * 100;
    // One inch is 254 tenths of a millimetre, or 25400 micrometres: times 1000000 and divided by
    // 254000 this gives 100000. The product is already beyond 32 bits at that size, hence the
    // 64-bit step.
    value.hundredThousandthsInch =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.micrometres) * 1000000 / 254000);
    char text[kUnitTextSize] = {};
    FormatUnitValue(value, text, decimals, unit);
    return (tenthMm < 0 ? u"-" : u"") + Utf8ToWide(text);
}

// Trim width is the one length passed through its limit before display, so the line can show
// another number than the stored one.
std::int32_t FavoriteLengthShown(const std::string& feature, std::int32_t tenthMm, IDataMgr* dataMgr)
{
    return feature == "TrimWidth" ? GetTrimWidthLimit(tenthMm, dataMgr) : tenthMm;
}

// --- One setting a line

void CNodeItem_Favorite_PickOne::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    const std::string option = ValueA(feature, isDefault);
    static const char* const kPaperFeatures[] = {"PaperSize",          "OutputPaperSize", "BookletOutputPaperSize",
                                                 "wmPreviewPaperSize", "SPPaperSize",     "SPPaperSize2nd"};
    // Paper features are flagged for OptionLabel, which takes them as a separate case from
    // ordinary options.
    bool paper = false;
    for (const char* candidate : kPaperFeatures) paper = paper || feature == candidate;
    label = Mark(!isDefault) + name + kNodeSeparator + OptionLabel(feature, option, paper);
}

void CNodeItem_Favorite_Text::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    std::u16string value = Value(feature, isDefault);
    std::vector<std::string> security;
    // Only the first security attribute is compared. The value is masked before the label is put
    // together, one asterisk for each character, so a value of four characters shows as "****".
    if (dataMgr_ != nullptr && dataMgr_->GetFeatureAttributeList(feature, "*Security:", security) == S_OK &&
        !security.empty() && security.front() == "Encrypt")
        value.assign(value.size(), u'*');
    label = Mark(!isDefault) + name + kNodeSeparator + value;
}

void CNodeItem_Favorite_Number::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    const std::int32_t value = ValueInt(feature, isDefault);
    std::u16string text;
    // Tested before the general length case, because IsFineLength lists this feature too and would
    // send it through the Units setting. It is shown in millimetres whatever the units are: 125 is
    // formatted as 12.5.
    if (feature == "TabMarginShiftValue") {
        text = FormatFavoriteLength(value, "Millimeter", true);
    } else if (IsFineLength(feature) || IsCoarseLength(feature)) {
        std::string units;
        // If the units cannot be read the name stays empty, and FormatFavoriteLength then leaves
        // the value part of the line blank.
        if (dataMgr_ == nullptr || dataMgr_->GetOptionA("Units", units) != S_OK) units.clear();
        text = FormatFavoriteLength(FavoriteLengthShown(feature, value, dataMgr_), units, IsFineLength(feature));
    } else {
        text = Utf8ToWide(std::to_string(value));
    }
    label = Mark(!isDefault) + RemoveNumberMarkers(name) + kNodeSeparator + text;
}

void CNodeItem_Favorite_SeparatorLocations::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, true)) return;
    FeatureList features;
    // The numbers are padded to two digits to match the feature names, from SeparatorLocation01 to
    // SeparatorLocation20.
    for (int i = 1; i <= 20; ++i) features.push_back((i < 10 ? "SeparatorLocation0" : "SeparatorLocation") + std::to_string(i));
    std::string joined;
    for (const std::string& feature : features) {
        bool isDefault = true;
        const std::int32_t value = ValueInt(feature, isDefault);
        // Zero counts as an unused location. With 5, 0 and 12 in the first three and zeros in the
        // rest, the line shows "5,12".
        if (value == 0) continue;
        if (!joined.empty()) joined += ",";
        joined += std::to_string(value);
    }
    // The mark depends on whether any location is set, not on the is-default flags read in the
    // loop.
    label = Mark(!joined.empty()) + name + kNodeSeparator + Utf8ToWide(joined);
}

void CNodeItem_Favorite_MixPageSize::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    // Value and mark come from PaperSize rather than from the line's own feature, as the partner
    // size follows from the chosen paper.
    const std::string paper = ValueA("PaperSize", isDefault);
    std::string paired;
    // A paper without a mixed-size partner leaves the part after the separator empty.
    const std::u16string partner = IsMixedSizePair(paper, paired) ? OptionLabel("PaperSize", paired, false) : u"";
    label = Mark(!isDefault) + name + kNodeSeparator + partner;
}

void CNodeItem_Favorite_DelayedPrintTime::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, true)) return;
    bool isDefault = true;
    const std::int32_t value = ValueInt(feature, isDefault);
    // Shown as `options` shows it, "09:05"; a number that is no time shows
    // its hour and minute bytes in full.
    label = Mark(!isDefault) + name + kNodeSeparator + Utf8ToWide(TimeOfDayText(value));
}

void CNodeItem_Favorite_ProfileName::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    const std::string option = CurrentSettingOrEmpty(dataMgr_, feature);
    std::string valueFeature = feature;
    // With the option "FileName" the profile is held in a second feature, so value and is-default
    // flag are read from that one instead.
    if (option == "FileName" && feature == "ProfileInputImage") valueFeature = "InputImageICCSetting";
    if (option == "FileName" && feature == "ProfileMonitor") valueFeature = "MonitorICCSetting";
    bool isDefault = true;
    const std::u16string value = Value(valueFeature, isDefault);
    // The second feature holds free text and is shown as it is; otherwise the value is an option
    // and needs its label.
    const std::u16string text =
        valueFeature != feature ? value : OptionLabel(feature, WideToUtf8(value), false);
    label = Mark(!isDefault) + name + kNodeSeparator + text;
}

void CNodeItem_Favorite_ImageOrder::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    const std::string order = ValueA("ImageOrder", isDefault);
    std::string layout;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA("MultipleUp", layout) != S_OK) layout.clear();
    std::u16string text;
    // These two orders have texts of their own for two pages a sheet. Under another layout, or
    // when the layout cannot be read, the option's ordinary label is used.
    if (layout == "2Up" && order == "Regular_Horz")
        text = DescriptionString(kImageOrderLeftRight);
    else if (layout == "2Up" && order == "Converse_Horz")
        text = DescriptionString(kImageOrderRightLeft);
    else
        text = OptionLabel("ImageOrder", order, false);
    label = Mark(!isDefault) + name + kNodeSeparator + text;
}

void CNodeItem_Favorite_HFFont::GetLabel(std::u16string& label)
{
    std::string feature;
    std::u16string name;
    if (!BeginLine(feature, name, label, false)) return;
    bool isDefault = true;
    const std::u16string value = Value("HFFont", isDefault);
    const std::u16string standard = DescriptionString(kHeaderFooterStandardFont);
    // An empty value stands for the standard font, so its text is shown and the line is never
    // marked.
    if (value.empty()) {
        label = name + kNodeSeparator + standard;
        return;
    }
    // A stored value that spells out the standard font's text is not marked either, even if it is
    // not flagged as default.
    label = Mark(!isDefault && value != standard) + name + kNodeSeparator + value;
}

// --- Colour and font

void CNodeItem_Favorite_Component::CreateChildNodes()
{
    // Only the parent line, component 0, gets children. They carry a component from 1 to 3, so
    // this method adds nothing below them.
    if (component_ != 0 || dataMgr_ == nullptr) return;
    FavoriteNodeRecord record;
    record.type = dataMgr_->GetLayoutTypeID(name_);
    record.name = name_;
    record.feature = GetFeatureName();
    CFavNodeCreator creator(owner_, dataMgr_, cache_);
    const std::int32_t* order = ComponentOrder();
    // Reads exactly three numbers, so a ComponentOrder override must return an array of at least
    // three.
    for (int i = 0; i < 3; ++i) {
        FavoriteNodeExtra extra;
        extra.component = order[i];
        std::unique_ptr<CNodeItem_Favorite> node = creator.CreateNode(dialog_, record, treeWindow_, &extra);
        if (node != nullptr && node->Initialize(nullptr)) children_.push_back(std::move(node));
    }
}

const std::int32_t* CNodeItem_Favorite_Color::ComponentOrder() const
{
    static constexpr std::int32_t kOrder[] = {1, 2, 3};
    return kOrder;
}

void CNodeItem_Favorite_Color::GetLabel(std::u16string& label)
{
    const std::u16string name = FeatureDisplayName("wmColor");
    // The parent line, or one whose feature has no display name, shows the bare name without value
    // or mark.
    if (component_ == 0 || name.empty()) {
        label = name;
        return;
    }
    bool isDefault = true;
    const auto value = static_cast<std::uint32_t>(ValueInt("wmColor", isDefault));
    std::u16string defaultText;
    if (CFavoriteEditCache* cache = Cache()) defaultText = cache->Command().GetDefaultValue("wmColor");
    // Lenient: the stored colour may be "0x" hexadecimal.
    const auto fallback = static_cast<std::uint32_t>(StringToInt(WideToUtf8(defaultText)));
    // Red is the lowest byte, then green, then blue: 0x00FF8040 gives R 64, G 128 and B 255 with
    // shifts of 0, 8 and 16.
    const int shift = (component_ - kColorRed) * 8;
    const std::uint32_t byte = (value >> shift) & 0xFF;
    static constexpr char16_t kNames[] = {u'R', u'G', u'B'};
    // Each component is compared with its own byte of the default, so changing just the green part
    // marks just the G line.
    label = Mark(!isDefault && byte != ((fallback >> shift) & 0xFF)) +
            std::u16string(1, kNames[component_ - kColorRed]) + kNodeSeparator + Utf8ToWide(std::to_string(byte));
}

const std::int32_t* CNodeItem_Favorite_Font::ComponentOrder() const
{
    // The order of the lines in the tree, face, style, size, which differs from the numeric order
    // of the components.
    static constexpr std::int32_t kOrder[] = {kFontFace, kFontStyle, kFontSize};
    return kOrder;
}

void CNodeItem_Favorite_Font::GetLabel(std::u16string& label)
{
    const std::u16string name = FeatureDisplayName("wmLogfont");
    if (component_ == 0 || name.empty()) {
        label = name;
        return;
    }
    bool isDefault = true;
    FavoriteFont value;
    FavoriteFont fallback;
    // The is-default flag covers the whole record and is not used here; each line compares its own
    // part with the default font instead.
    ParseFavoriteFont(ValueA("wmLogfont", isDefault), value);
    if (CFavoriteEditCache* cache = Cache())
        ParseFavoriteFont(WideToUtf8(cache->Command().GetDefaultValue("wmLogfont")), fallback);
    if (component_ == kFontFace) {
        label = Mark(value.face != fallback.face) + DescriptionString(kFontFaceText) + kNodeSeparator + value.face;
    } else if (component_ == kFontSize) {
        label = Mark(value.height != fallback.height) + DescriptionString(kFontSizeText) + kNodeSeparator +
                Utf8ToWide(std::to_string(value.height));
    } else {
        // Weight and italic share one line, so a difference in either marks it.
        const bool changed = value.weight != fallback.weight || value.italic != fallback.italic;
        label = Mark(changed) + DescriptionString(kFontStyleText) + kNodeSeparator +
                DescriptionString(FontStyleText(value.weight, (value.italic & 1) != 0));
    }
}

// --- Special pages

bool CNodeItem_Favorite_SpecialPages::Initialize(CToolTip*)
{
    GetLabel(text_);
    // A child line needs only its text, already set above; the availability check and the children
    // belong to the top node.
    if (!top_) return true;
    const std::string feature = GetFeatureName();
    if (!feature.empty() && !IsFeatureAvailable()) return false;
    CreateChildNodes();
    return true;
}

void CNodeItem_Favorite_SpecialPages::CreateChildNodes()
{
    if (!top_ || dataMgr_ == nullptr) return;
    // The list model is a shared instance, so it has to be refilled or emptied here; otherwise
    // pages from an earlier favorite would be listed again.
    CSP_ListViewDisplayInfo* model = CSP_ListViewDisplayInfo::GetInstance(kFavoriteTreeSPInstance);
    if (model == nullptr) return;
    SpoolerBlock summary = ReadOptionString(*dataMgr_, kSpecialPagesSummary);
    if (!summary || summary.size == 0) {
        model->Reset();
    } else {
        model->Parse(dataMgr_, std::move(summary.data), summary.size);
    }
    FavoriteNodeRecord record;
    record.type = dataMgr_->GetLayoutTypeID(name_);
    record.target = name_;
    CFavNodeCreator creator(owner_, dataMgr_, cache_);
    for (const auto& element : model->Elements()) {
        FavoriteNodeExtra extra;
        // The model keeps ownership of the element and the node gets a plain pointer, so the model
        // must not be parsed or reset while a node may still use it.
        extra.element = element.get();
        std::unique_ptr<CNodeItem_Favorite> node = creator.CreateNode(dialog_, record, treeWindow_, &extra);
        if (node != nullptr && node->Initialize(nullptr)) children_.push_back(std::move(node));
    }
}

void CNodeItem_Favorite_SpecialPages::GetLabel(std::u16string& label)
{
    if (top_ || element_ == nullptr) {
        CNodeItem_Favorite::GetLabel(label);
        return;
    }
    label = element_->GetPageText(dataMgr_) + kNodeSeparator + element_->GetKindText(dataMgr_) + kNodeSeparator +
            element_->GetSettingsText(dataMgr_);
    // Called for each page line without a default test, unlike the marks of ordinary settings.
    MarkExpand();
}

// --- Margins

bool CNodeItem_Favorite_MarginsEntryOtherSize::Initialize(CToolTip* toolTip)
{
    bool isDefault = true;
    // Returning false keeps the node out of the tree when margins are not specified at all.
    if (ValueA("SpecifyMargins", isDefault) == "Off") return false;
    return CNodeItem_Favorite::Initialize(toolTip);
}

void CNodeItem_Favorite_MarginsEntryOtherSize::GetLabel(std::u16string& label)
{
    bool isDefault = true;
    // With margins given per paper size this line serves as a heading, so it shows the name
    // without a value.
    if (ValueA("SpecifyMarginsPaperSize", isDefault) == "On") {
        label = FeatureDisplayName("MarginsEntry_OtherSize");
        return;
    }
    CNodeItem_Favorite::GetLabel(label);
}

bool CNodeItem_Favorite_MarginsEntry::Initialize(CToolTip* toolTip)
{
    bool isDefault = true;
    // An entry appears only if margins are specified, are given per paper size, and this entry has
    // a paper assigned. The flag is needed by the calls but not evaluated.
    if (ValueA("SpecifyMargins", isDefault) == "Off" || ValueA("SpecifyMarginsPaperSize", isDefault) == "Off" ||
        ValueA(GetFeatureName(), isDefault) == "NotDefined")
        return false;
    return CNodeItem_Favorite::Initialize(toolTip);
}

void CNodeItem_Favorite_MarginsEntry::GetLabel(std::u16string& label)
{
    const std::string feature = GetFeatureName();
    bool isDefault = true;
    const std::string option = ValueA(feature, isDefault);
    // The paper's label stands alone, without feature name or separator, since the entry is
    // identified by its paper.
    label = Mark(!isDefault) + OptionLabel(feature, option, true);
}

}  // namespace Kvpf
