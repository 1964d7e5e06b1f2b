/*
 * Lists the paper loaded in the device's trays as menu items and applies the chosen one to the
 * size, type and color options. Build first checks that tray information may be shown;
 * CollectTrays then gathers the records, and CreateOwnItems adds one item per record in the same
 * order, so an id offset indexes trays_ directly. Because the items point into the records' text,
 * trays_ must not change between their creation and the insertion into the menu. Custom sizes are
 * held in thousandths of a millimetre and divided by 100 for the custom page options.
 */
#include "controls/menu_paperindevice.h"

#include <cstdio>
#include <cstdlib>

#include "cstmessage.h"
#include "cstrecords.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// Options with this code keep a tray out of the list, while the next code leaves it listed but
// grayed.
constexpr std::int32_t kConstraintHidden = 9;
constexpr std::int32_t kConstraintDisabled = 8;
// Ids of strings whose first two characters are the opening and closing bracket for
// StripBracketedPart.
constexpr DWORD kSizeBracketsId = 35091;
constexpr DWORD kPaperTypeBracketsId = 35092;
constexpr char kCustomSizePrefix[] = "*Size:";
constexpr std::size_t kSizeTextCapacity = 64;

// The device's tray information may be shown: the process may use the
// printer's settings and the device information is switched on.
bool IsTrayInformationAvailable(IDataMgr& data)
{
    // A failed read counts as not protected, whereas the tray information option below must be
    // readable and On.
    std::string protectedProcess, name, on;
    if (SUCCEEDED(data.GetOptionA("IsIEProtectedProcess", protectedProcess)) && protectedProcess == "True")
        return false;
    return SUCCEEDED(GetBidiFeatureName(data, name)) && SUCCEEDED(data.GetOptionA(name, on)) && on == "On";
}

std::u16string Widen(const char* text)
{
    std::u16string wide;
    // Going through unsigned char keeps a byte above 127 from being sign-extended.
    for (; *text != '\0'; ++text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return wide;
}

}  // namespace

// Reads the numbers after the first colon and the first comma: *Size:210000,297000 gives 210000
// and 297000. The arguments are written when both parse and keep their values otherwise.
bool ParseTraySizeText(const std::string& text, std::int32_t& width, std::int32_t& length)
{
    const std::size_t colon = text.find(':');
    const std::size_t comma = text.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
    // Both sizes are whole numbers or the text is no custom size at all.
    std::int32_t w = 0, l = 0;
    const std::string_view view(text);
    if (!ParseWholeNumber(view.substr(colon + 1, comma - colon - 1), w) || !ParseWholeNumber(view.substr(comma + 1), l))
        return false;
    width = w;
    length = l;
    return true;
}

void StripBracketedPart(std::u16string& text, const std::u16string& brackets)
{
    if (brackets.size() < 2) return;
    // The last bracket pair goes, with one blank before it, and the text behind it stays: with the
    // brackets () A4 (210x297mm) R becomes A4 R. Text without a pair in that order is left alone.
    const std::size_t open = text.rfind(brackets[0]);
    const std::size_t close = text.rfind(brackets[1]);
    if (open == std::u16string::npos || close == std::u16string::npos || open >= close) return;
    std::u16string before = text.substr(0, open);
    if (!before.empty() && before.back() == u' ') before.pop_back();
    text = before + text.substr(close + 1);
}

void CMenuItems_PaperInDevice::Build()
{
    if (dataMgr_ == nullptr || !IsTrayInformationAvailable(*dataMgr_)) return;
    // The names come first because both later steps query by them.
    SetFeatureNames();
    CollectTrays();
    CreateOwnItems();
}

void CMenuItems_PaperInDevice::SetFeatureNames()
{
    sizeFeature_ = "PaperSize";
    colorFeature_ = "PaperColor";
    typeFeature_ = "PaperType";
}

void CMenuItems_PaperInDevice::CollectConstrainedOptions(const std::string& feature,
                                                         std::vector<std::string>& options, std::int32_t kind)
{
    options.clear();
    CCstOptionsInfo found;
    // A failed query gives an empty list, the same as having no constrained options.
    if (!dataMgr_->CollectConstrainedOptions(nullptr, 0, feature, found)) return;
    for (const CCstOptionsInfo::Item& item : found.GetItems())
        if (item.code == kind) options.push_back(item.option);
}

bool CMenuItems_PaperInDevice::ListContains(const std::string& text, const std::vector<std::string>& list)
{
    for (const std::string& entry : list)
        if (entry == text) return true;
    return false;
}

bool CMenuItems_PaperInDevice::IsInLists(const TrayPaperRecord& record, const std::vector<std::string>& sizes,
                                         const std::vector<std::string>& types,
                                         const std::vector<std::string>& colors)
{
    return ListContains(record.size, sizes) || ListContains(record.type, types) ||
           ListContains(record.color, colors);
}

void CMenuItems_PaperInDevice::CollectTrays()
{
    trays_.clear();
    std::vector<std::string> bins, hiddenBins, hiddenSizes, hiddenTypes, hiddenColors;
    if (FAILED(dataMgr_->EnumOptionsToVector("InputBin", bins, 0))) return;
    CollectConstrainedOptions("InputBin", hiddenBins, kConstraintHidden);
    CollectConstrainedOptions(sizeFeature_, hiddenSizes, kConstraintHidden);
    CollectConstrainedOptions(typeFeature_, hiddenTypes, kConstraintHidden);
    CollectConstrainedOptions(colorFeature_, hiddenColors, kConstraintHidden);
    int counter = 1;
    for (const std::string& bin : bins) {
        // Automatic and hidden bins leave the counter alone. Bypass advances it but gets no line:
        // for Auto, Tray1, Bypass, Tray2 the counter is 1 at Tray1 and 3 at Tray2.
        if (bin == "Auto" || bin == "Auto_Type_Color" || ListContains(bin, hiddenBins)) continue;
        if (bin != "Bypass") {
            TrayPaperRecord record;
            if (GetTrayPaperInfo(GetTrayPaperNumber(*dataMgr_, counter), record) &&
                !IsInLists(record, hiddenSizes, hiddenTypes, hiddenColors)) {
                bool listed = false;
                // Trays with the same text share one line, that of the first; the counter still
                // advances for the others.
                for (const TrayPaperRecord& tray : trays_) listed = listed || tray.text == record.text;
                if (!listed) trays_.push_back(std::move(record));
            }
        }
        ++counter;
    }
}

void CMenuItems_PaperInDevice::MakeTrayKey(std::string& key, const char* prefix, int tray)
{
    key = std::string(prefix) + std::to_string(tray);
}

// Fails when a value is missing or empty, when a custom size does not parse or when a part is
// undefined; CollectTrays then leaves the tray out.
bool CMenuItems_PaperInDevice::GetTrayPaperInfo(int tray, TrayPaperRecord& record)
{
    std::string sizeKey, colorKey, typeKey;
    MakeTrayKey(sizeKey, "PaperSize_Tray", tray);
    MakeTrayKey(colorKey, "PaperColor_Tray", tray);
    MakeTrayKey(typeKey, "PaperType_Tray", tray);
    if (FAILED(dataMgr_->GetOptionA(sizeKey, record.size)) || record.size.empty() ||
        FAILED(dataMgr_->GetOptionA(colorKey, record.color)) || record.color.empty() ||
        FAILED(dataMgr_->GetOptionA(typeKey, record.type)) || record.type.empty())
        return false;
    // A custom size with the dimensions of a named one becomes that name here, so the prefix test
    // below meets just the sizes without a name.
    record.size = TrayPaperSizeOption(*dataMgr_, record.size);
    if (record.size.rfind(kCustomSizePrefix, 0) == 0) {
        if (!ParseTraySizeText(record.size, record.width, record.length)) return false;
        record.size = "SpecifySize";
    }
    std::u16string size, color, type;
    // The line reads size, color, type, as in A4, White, Plain; a part without text is left out
    // together with its comma.
    const std::u16string parts[] = {GetSizeText(record, size) ? size : std::u16string(),
                                    GetColorText(record.color, color) ? color : std::u16string(),
                                    GetTypeText(record.type, type) ? type : std::u16string()};
    record.text.clear();
    for (const std::u16string& part : parts) {
        if (part.empty()) continue;
        if (!record.text.empty()) record.text += u", ";
        record.text += part;
    }
    return IsDefined(record);
}

bool CMenuItems_PaperInDevice::IsDefined(const TrayPaperRecord& record)
{
    return record.size != "*Undefined" && record.color != "*Undefined" && record.type != "*Undefined";
}

bool PaperOptionText(IDataMgr& data, const std::string& feature, const std::string& option, DWORD bracketsId,
                     std::u16string& text)
{
    // A tray the device told nothing of has no paper to name (the display
    // name of no option is the feature's own).
    if (option.empty() || !data.GetOptionDisplayNameW(feature, option, text) || text == u"unknown") return false;
    // An id of 0 keeps bracketed text. When the bracket string cannot be loaded, the name is used
    // unstripped and still counts as found.
    if (bracketsId == 0) return true;
    std::u16string library, brackets;
    if (data.LoadStringResource("String", library) && data.LoadString(library, bracketsId, brackets))
        StripBracketedPart(text, brackets);
    return true;
}

std::u16string CustomSizeText(IDataMgr& data, std::int32_t width, std::int32_t length)
{
    // The unit is the description's default one, not the current setting.
    std::vector<std::string> unit;
    const bool inches = SUCCEEDED(data.GetFeatureAttributeList("Units", "*DefaultOption:", unit)) && !unit.empty() &&
                        unit.front() == "Inches";
    char buffer[kSizeTextCapacity];
    if (inches) {
        // Converts to thousandths of an inch, multiplying in 64 bits to avoid overflow. 215900
        // gives 2159000 / 254 = 8500, shown as 8.5; digits past the first decimal are cut, not
        // rounded.
        const long thousandthsWide = static_cast<long>(static_cast<std::int64_t>(width) * 10 / 254);
        const long thousandthsLong = static_cast<long>(static_cast<std::int64_t>(length) * 10 / 254);
        std::snprintf(buffer, sizeof buffer, "%ld.%ldx%ld.%ld\"", thousandthsWide / 1000, thousandthsWide % 1000 / 100,
                      thousandthsLong / 1000, thousandthsLong % 1000 / 100);
    } else {
        // Whole millimetres, also cut off: 215900 shows as 215.
        std::snprintf(buffer, sizeof buffer, "%ldx%ldmm", static_cast<long>(width / 1000),
                      static_cast<long>(length / 1000));
    }
    return Widen(buffer);
}

std::string TrayPaperSizeOption(IDataMgr& data, const std::string& value)
{
    std::int32_t width = 0, length = 0;
    // A value that is no custom size or does not parse comes back unchanged, as does a size that
    // matches no named paper.
    if (value.rfind(kCustomSizePrefix, 0) != 0 || !ParseTraySizeText(value, width, length)) return value;
    const std::string named = PaperSizeOfDimensions(data, width, length);
    return named.empty() ? value : named;
}

// Makes the same choice between named and custom text as GetSizeText, but from the stored value
// instead of a record. A malformed custom size gives false and leaves the text untouched.
bool TraySizeText(IDataMgr& data, const std::string& stored, std::u16string& text)
{
    std::int32_t width = 0, length = 0;
    const std::string value = TrayPaperSizeOption(data, stored);
    if (value.rfind(kCustomSizePrefix, 0) != 0) return PaperOptionText(data, "PaperSize", value, kSizeBracketsId, text);
    if (!ParseTraySizeText(value, width, length)) return false;
    text = CustomSizeText(data, width, length);
    return true;
}

bool CMenuItems_PaperInDevice::GetSizeText(const TrayPaperRecord& record, std::u16string& text)
{
    // GetTrayPaperInfo sets SpecifySize once width and length are parsed, so the two are read for
    // that option alone.
    if (record.size != "SpecifySize") return PaperOptionText(*dataMgr_, sizeFeature_, record.size, kSizeBracketsId, text);
    text = CustomSizeText(*dataMgr_, record.width, record.length);
    return true;
}

bool CMenuItems_PaperInDevice::GetTypeText(const std::string& option, std::u16string& text)
{
    // Options starting with Custom try GetCustomOptionName first and fall back to the option's
    // display name.
    if (option.rfind("Custom", 0) == 0 && GetCustomOptionName(dataMgr_, option, text)) return true;
    return PaperOptionText(*dataMgr_, typeFeature_, option, kPaperTypeBracketsId, text);
}

bool CMenuItems_PaperInDevice::GetColorText(const std::string& option, std::u16string& text)
{
    if (option.rfind("Custom", 0) == 0 && GetCustomOptionName(dataMgr_, option, text)) return true;
    return PaperOptionText(*dataMgr_, colorFeature_, option, 0, text);
}

void CMenuItems_PaperInDevice::CreateOwnItems()
{
    std::vector<std::string> sizes, types, colors;
    CollectConstrainedOptions(sizeFeature_, sizes, kConstraintDisabled);
    CollectConstrainedOptions(typeFeature_, types, kConstraintDisabled);
    CollectConstrainedOptions(colorFeature_, colors, kConstraintDisabled);
    for (const TrayPaperRecord& tray : trays_) {
        // The two flags are worked out separately, so a tray can be grayed and checked at once.
        UINT state = IsInLists(tray, sizes, types, colors) ? MFS_GRAYED : 0;
        if (IsCurrentSelection(tray)) state |= MFS_CHECKED;
        AddMenuItem(kMenuItemMask, MFT_STRING, state, tray.text.c_str());
    }
}

bool CMenuItems_PaperInDevice::IsCurrentSelection(const TrayPaperRecord& record)
{
    std::string size, type, color;
    if (FAILED(dataMgr_->GetOptionA(sizeFeature_, size)) || FAILED(dataMgr_->GetOptionA(typeFeature_, type)) ||
        FAILED(dataMgr_->GetOptionA(colorFeature_, color)) || size != record.size || type != record.type ||
        color != record.color)
        return false;
    // Different custom sizes share the SpecifySize option, so the dimensions decide too. They are
    // compared with the same division ApplyTrayPaper uses when writing: 215900 / 100 = 2159.
    if (record.size != "SpecifySize") return true;
    std::int32_t width = 0, length = 0;
    return SUCCEEDED(dataMgr_->GetOptionInt("CustomPageWidth", width)) &&
           SUCCEEDED(dataMgr_->GetOptionInt("CustomPageLength", length)) && width == record.width / 100 &&
           length == record.length / 100;
}

bool CMenuItems_PaperInDevice::SetOptionQuietly(const std::string& feature, const std::string& option)
{
    // Without a constraint handler the change is not tried and the step fails.
    ICstHandler* handler = dataMgr_->GetCstHandler();
    return handler != nullptr && dataMgr_->TestOptionChange(feature, option, handler);
}

bool CMenuItems_PaperInDevice::ApplyTrayPaper(const TrayPaperRecord& record)
{
    // The dimensions are written before SpecifySize is applied, and the first step that fails ends
    // the sequence.
    if (record.size == "SpecifySize" && (FAILED(dataMgr_->SetOptionInt("CustomPageWidth", record.width / 100)) ||
                                         FAILED(dataMgr_->SetOptionInt("CustomPageLength", record.length / 100))))
        return false;
    return SetOptionQuietly(sizeFeature_, record.size) && SetOptionQuietly(typeFeature_, record.type) &&
           SetOptionQuietly(colorFeature_, record.color);
}

bool CMenuItems_PaperInDevice::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    const std::size_t position = id - firstId_;
    // The outcome is not passed on: true says that the id belonged to this entry, even if the
    // paper was refused.
    if (position < trays_.size()) ApplyTrayPaper(trays_[position]);
    return true;
}

}  // namespace Kvpf
