/*
 * Each rule reads the two sides of a setting by feature name, works out the value the target side
 * should have and writes it back. All rules go through the same four getters and setters, which
 * use the manager when there is one and otherwise the devmode accessor. ApplyToDevmode and
 * ApplyFromDevmode chain the rules for one direction and collect their results in a single
 * Boolean. Both set the paper size again as their last step, after the rules that may change the
 * fields. Field marks are changed by reading the whole DMFields number, altering single bits and
 * writing it back.
 */
#include "modifydevmode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "coreguard.h"
#include "devicemodelmgr.h"
#include "dmliteaccess.h"
#include "markedpublicfields.h"
#include "privatedevmode.h"
#include "routines/publicfields.h"
#include "support/convert.h"
#include "win/debugapi.h"

namespace Kvpf {
namespace {

// Option list of the paper-size feature: fixed sizes, the custom size,
// common forms and the spooler's extra forms, no local forms.
constexpr DWORD kPaperSizeOptionsWithoutLocalForms = 0x17;

}  // namespace

// Through the manager, any result but S_OK becomes E_FAIL with an empty text, even a success code
// such as S_FALSE. The accessor's result is passed on as it comes, so callers compare with S_OK
// instead of using SUCCEEDED.
HRESULT CModifyDevmode::GetFeatureText(const std::string& feature, std::string& text)
{
    if (manager_ != nullptr) {
        const HRESULT hr = manager_->GetOptionA(feature, text);
        if (hr != S_OK) {
            text.clear();
            return E_FAIL;
        }
        return S_OK;
    }
    if (lite_ != nullptr) return lite_->GetOptionValue(feature, text);
    return E_FAIL;
}

// As with the text, a read through the manager that is not S_OK ends as E_FAIL, here with the
// number set to 0.
HRESULT CModifyDevmode::GetFeatureNumber(const std::string& feature, std::int32_t& number)
{
    if (manager_ != nullptr) {
        if (manager_->GetOptionInt(feature, number) != S_OK) {
            number = 0;
            return E_FAIL;
        }
        return S_OK;
    }
    if (lite_ != nullptr) return lite_->GetFeatureValueNumber(feature, number);
    return E_FAIL;
}

HRESULT CModifyDevmode::SetFeatureText(const std::string& feature, const std::string& text)
{
    if (manager_ != nullptr) return manager_->SetOptionA(feature, text);
    if (lite_ != nullptr) return lite_->SetOptionValue(feature, text);
    return E_FAIL;
}

HRESULT CModifyDevmode::SetFeatureNumber(const std::string& feature, std::int32_t number)
{
    if (manager_ != nullptr) return manager_->SetOptionInt(feature, number);
    if (lite_ != nullptr) return lite_->SetFeatureValueNumber(feature, number);
    return E_FAIL;
}

// A failed read and an empty option look alike here, so this suits only comparisons with a
// keyword, where both simply do not match.
std::string CModifyDevmode::TextOrEmpty(const std::string& feature)
{
    std::string text;
    if (GetFeatureText(feature, text) != S_OK) text.clear();
    return text;
}

// With neither source the kind is kCoreUnknown, so the rules tied to one core driver are not run.
std::int32_t CModifyDevmode::CoreDriverKind() const
{
    if (manager_ != nullptr) return manager_->GetCoreDriverKind();
    return lite_ != nullptr ? lite_->GetCoreDriverKind() : kCoreUnknown;
}

// The rule stands left of `&& ok` in each step, so it runs even after an earlier one failed;
// turned round, the first failure would skip the rest.
bool CModifyDevmode::ApplyToDevmode()
{
    bool ok = true;
    if (CoreDriverKind() == kCoreUnidrv) {
        ok = SyncTrueTypeFont("TTOption") && ok;
        ok = SyncInputBin("DefaultSource") && ok;
        ok = ApplyIcmMethod() && ok;
        ok = ApplyColorMode() && ok;
        ok = ApplyZoomToApplication() && ok;
    }
    if (CoreDriverKind() == kCorePostScript) {
        ok = ApplyCollate(nullptr) && ok;
        ok = ApplyTrueTypeChoice() && ok;
    }
    // Under Unidrv the earlier rules have just changed marks in DMFields, and the variant with
    // fields can put them back after the paper is set.
    ok = (CoreDriverKind() == kCoreUnidrv ? RefreshPaperSizeWithFields() : RefreshPaperSize()) && ok;
    return ok;
}

// Needs the manager for a true result: over an accessor the paper lookup and the marked fields are
// left out, and the answer is false although the other rules still run.
bool CModifyDevmode::ApplyFromDevmode()
{
    bool ok = true;
    if (CoreDriverKind() == kCoreUnidrv) {
        ok = SyncTrueTypeFont("TrueTypeFont") && ok;
        ok = SyncInputBin("InputBin") && ok;
        ok = ApplyColorFromDevmode() && ok;
    }
    if (manager_ != nullptr) {
        std::int32_t publicSize = 0;
        if (GetFeatureNumber("dmPaperSize", publicSize) == S_OK) {
            WORD recorded = 0;
            DWORD flag = 0;
            manager_->GetDevmodePaperSize(recorded, flag);
            std::string option;
            // The cast compares 16 bits, so a size read as -1 equals a recorded 65535. On a
            // difference the option is looked up by the recorded number, not by the public one.
            // Finding no option leaves the paper alone and does not count as a failure.
            if (static_cast<WORD>(publicSize) != recorded && flag != 0 && FindPaperSizeOption(recorded, option))
                SetFeatureText("PaperSize", option);
        } else {
            ok = false;
        }
    } else {
        ok = false;
    }
    // The fields an application marks (its collation, zoom, copies, a local
    // form by name, a custom size within range) win over the plug-in's own
    // values; what was brought into a range is said on the debug output.
    // Taken once, they agree with the settings at every later opening.
    if (manager_ != nullptr)
        for (const std::string& note : TakeMarkedPublicFields(*manager_))
            OutputDebugStringW(Utf8ToWide(std::string(kDevmodeNotePrefix) + note + "\n").c_str());
    // Comes after the marked fields were taken, so that a custom width and length from the
    // application are the ones copied.
    ok = CopyCustomPageSize() && ok;
    ok = RefreshPaperSize() && ok;
    return ok;
}

// Three plug-in options share two public ones: UseTrueTypeFont stands for Bitmap, the other two
// for SubDev. On the way back SubDev cannot tell which of the two was meant, so the current option
// decides: UsePrinterFont stays, and anything else becomes UseTrueTypeFontReplacePrinterFont.
// Without that look at the current option, a round trip would lose the user's UsePrinterFont.
bool CModifyDevmode::SyncTrueTypeFont(const std::string& target)
{
    if (target != "TTOption" && target != "TrueTypeFont") return false;
    const std::string source = target == "TTOption" ? "TrueTypeFont" : "TTOption";
    std::string current, from;
    if (GetFeatureText(target, current) != S_OK || GetFeatureText(source, from) != S_OK) return false;
    std::string wanted;
    if (target == "TTOption")
        wanted = from == "UseTrueTypeFont" ? "Bitmap" : "SubDev";
    else if (from == "Bitmap")
        wanted = "UseTrueTypeFont";
    else
        wanted = current == "UsePrinterFont" ? "UsePrinterFont" : "UseTrueTypeFontReplacePrinterFont";
    if (wanted == current) return true;
    return SetFeatureText(target, wanted) == S_OK;
}

// Only the first entry of the attribute counts. A bin without the attribute, or with a text that
// is no number, answers false and leaves the number untouched. The narrowing to 16 signed bits
// makes both sides comparable: a map of 65535 becomes -1, as the public field reads it.
bool CModifyDevmode::BinNumber(const std::string& bin, std::int32_t& number)
{
    std::vector<std::string> mapped;
    HRESULT hr = E_FAIL;
    if (manager_ != nullptr)
        hr = manager_->GetOptionAttributeList("InputBin", bin, "*DdmMap:", mapped);
    else if (lite_ != nullptr)
        hr = lite_->GetOptionAttribute("InputBin", bin, "*DdmMap:", mapped);
    std::int32_t read = 0;
    if (hr != S_OK || mapped.empty() || !ParseWholeNumber(mapped.front(), read, kBaseHexPrefixed)) return false;
    // dmDefaultSource holds 16 bits, and the public model reads them signed.
    number = static_cast<std::int16_t>(read);
    return true;
}

// Several bins may carry the same number. Trying the current one first keeps the user's choice; a
// plain search would replace it with the first bin in the list that has that number.
bool CModifyDevmode::BinOfNumber(std::int32_t number, const std::string& current, std::string& bin)
{
    std::int32_t mapped = 0;
    if (BinNumber(current, mapped) && mapped == number) {
        bin = current;
        return true;
    }
    std::vector<std::string> options;
    HRESULT hr = E_FAIL;
    if (manager_ != nullptr)
        hr = manager_->EnumOptionsToVector("InputBin", options, 0);
    else if (lite_ != nullptr)
        hr = lite_->EnumOptions("InputBin", options);
    if (hr != S_OK) return false;
    for (const std::string& option : options) {
        if (BinNumber(option, mapped) && mapped == number) {
            bin = option;
            return true;
        }
    }
    return false;
}

bool CModifyDevmode::SyncInputBin(const std::string& target)
{
    std::string method;
    if (GetFeatureText("PaperTraySelectionMethod", method) != S_OK) return false;
    // The two sides are tied only while the application selects the tray; under another method, or
    // for an unknown target, there is nothing to do, and that is a success.
    if (method != "Application" || (target != "InputBin" && target != "DefaultSource")) return true;
    const std::string source = target == "InputBin" ? "DefaultSource" : "InputBin";
    std::string current, from;
    if (GetFeatureText(target, current) != S_OK || GetFeatureText(source, from) != S_OK) return false;
    std::int32_t number = 0;
    // A public value that parses as a number is the form number of dmDefaultSource, so the bin's
    // keyword has to be translated before it is compared and written. A bin that has no number
    // fails the rule and leaves the public source as it is.
    if (target == "DefaultSource" && ParseWholeNumber(current, number)) {
        std::int32_t wanted = 0;
        if (!BinNumber(from, wanted)) return false;
        return wanted == number || SetFeatureText(target, IntToString(wanted)) == S_OK;
    }
    if (target == "InputBin" && ParseWholeNumber(from, number)) {
        // A number no bin stands for leaves the plug-in's bin as it is.
        if (number == DMBIN_FORMSOURCE) return true;
        // The search writes its answer over `from`, which turns the public number into a bin
        // keyword; the comparison and the write below then work on keywords in both cases.
        if (!BinOfNumber(number, current, from)) return true;
    }
    // Reached with keywords on both sides. FormSource names no bin, so it leaves InputBin alone,
    // just as its number does above.
    if (current == from || (target == "InputBin" && from == "FormSource")) return true;
    return SetFeatureText(target, from) == S_OK;
}

// System is chosen only for ImageAdjustmentMode ICMAdjustment, and never when PDLKind is PLW with
// GraphicsMode General; an unreadable ImageAdjustmentMode therefore gives None. The first read
// only finds out whether the feature exists, as its text is not used.
bool CModifyDevmode::ApplyIcmMethod()
{
    std::string method;
    if (GetFeatureText("ICMMethod", method) != S_OK) return false;
    std::string value = "None";
    if (!(TextOrEmpty("PDLKind") == "PLW" && TextOrEmpty("GraphicsMode") == "General") &&
        TextOrEmpty("ImageAdjustmentMode") == "ICMAdjustment")
        value = "System";
    if (SetFeatureText("ICMMethod", value) != S_OK) return false;
    // The field is marked as well, since a devmode member counts as set only when its bit in
    // dmFields is on. The bits are handled unsigned and the other marks stay.
    std::int32_t fields = 0;
    if (GetFeatureNumber("DMFields", fields) != S_OK) return false;
    return SetFeatureNumber("DMFields", static_cast<std::int32_t>(static_cast<std::uint32_t>(fields) |
                                                                  PublicFieldBit("ICMMethod"))) == S_OK;
}

// Derives the public colour from the plug-in's. Any colour other than Gray gives Color. Gray gives
// Mono at once when ApplicationSpecifyDmColor is On; otherwise it does so only with HalftonePrint
// Off, so Gray with halftone printing on is still announced as Color.
bool CModifyDevmode::ApplyColorMode()
{
    std::string publicValue = "Color";
    std::string colour = "Gray";
    std::string limit;
    if (GetFeatureText("LimitColorMode", limit) == S_OK) {
        const bool read = GetFeatureText("OutputColor", colour) == S_OK;
        // The limit changes the plug-in's own setting too, so OutputColor and the public value
        // agree afterwards.
        if (read && limit == "On" && colour != "Gray") {
            if (SetFeatureText("OutputColor", "Gray") != S_OK) return false;
            colour = "Gray";
        }
    }
    std::string appColour;
    const bool appReadable = GetFeatureText("ApplicationSpecifyDmColor", appColour) == S_OK;
    if (!appReadable || appColour != "On") {
        std::string halftone;
        if (GetFeatureText("HalftonePrint", halftone) != S_OK) return false;
        if (colour == "Gray" && halftone == "Off") publicValue = "Mono";
    } else if (colour == "Gray") {
        publicValue = "Mono";
    }
    return SetFeatureText("ColorMode", publicValue) == S_OK;
}

bool CModifyDevmode::IsSetByPrintTicket() { return TextOrEmpty("IsSetByPrintTicket") == "True"; }

// Decides which side owns the colour. Without ApplicationSpecifyDmColor, or with it Off, the
// plug-in's colour is written to the public field by ApplyColorMode. With it on, the public field
// may change OutputColor instead.
bool CModifyDevmode::ApplyColorFromDevmode()
{
    std::string appColour;
    if (GetFeatureText("ApplicationSpecifyDmColor", appColour) != S_OK) return ApplyColorMode();
    // A colour limit beats the application: its say is switched off first, so that ApplyColorMode
    // then takes the branch that also looks at HalftonePrint.
    if (TextOrEmpty("LimitColorMode") == "On")
        return SetFeatureText("ApplicationSpecifyDmColor", "Off") == S_OK && ApplyColorMode();
    const std::string colour = TextOrEmpty("OutputColor");
    std::int32_t fields = 0;
    if (GetFeatureNumber("DMFields", fields) != S_OK) fields = 0;
    const bool colourField = (static_cast<std::uint32_t>(fields) & PublicFieldBit("ColorMode")) != 0;
    // A print ticket that marked the colour field counts like an application's choice even when
    // the feature is Off, provided the plug-in is not Gray already.
    if (appColour != "Off" || (IsSetByPrintTicket() && colour != "Gray" && colourField)) {
        // The public side can only reduce: a marked Mono turns a colour setting into Gray, while a
        // public Color never turns Gray back into colour.
        if (colour != "Gray" && colourField && TextOrEmpty("ColorMode") == "Mono")
            return SetFeatureText("OutputColor", "Gray") == S_OK;
        return true;
    }
    return ApplyColorMode();
}

// Changes only whether the scale field is marked, not its value: On sets the bit, any other option
// clears it, and the remaining bits are kept.
bool CModifyDevmode::ApplyZoomToApplication()
{
    std::string zoom;
    std::int32_t fields = 0;
    if (GetFeatureText("ApplyZoomToApplication", zoom) != S_OK || GetFeatureNumber("DMFields", fields) != S_OK)
        return false;
    auto bits = static_cast<std::uint32_t>(fields);
    constexpr std::uint32_t scale = PublicFieldBit("AppZoomValue");
    bits = zoom == "On" ? bits | scale : bits & ~scale;
    return SetFeatureNumber("DMFields", static_cast<std::int32_t>(bits)) == S_OK;
}

// Takes the collate mark off the public devmode when the job is not spooled and the printer has
// neither disk to hold it. Collate Off or active spooling ends the rule early with nothing
// changed, which is a success.
bool CModifyDevmode::ApplyCollate(IPrintCoreHelperPS* core)
{
    std::string collate;
    if (GetFeatureText("Collate", collate) != S_OK) return false;
    if (collate == "Off") return true;
    std::string spooling;
    if (core != nullptr) {
        const DEVMODEW* devmode = lite_ != nullptr ? lite_->GetPublicDevmode() : nullptr;
        // The core gets the whole devmode, public part and private data behind it. If there is no
        // devmode or the call fails, spooling stays empty and counts as not spooled.
        const DWORD size = devmode != nullptr ? DWORD{devmode->dmSize} + devmode->dmDriverExtra : 0;
        LPCSTR option = nullptr;
        if (devmode != nullptr &&
            GuardedCoreCall([&] { return core->GetOption(devmode, size, "%MetafileSpooling", &option); }) == S_OK &&
            option != nullptr)
            spooling = option;
    } else if (GetFeatureText("MetafileSpool", spooling) != S_OK) {
        return false;
    }
    if (spooling == "True") return true;
    std::string hardDisk = "True", ramDisk = "False";
    GetFeatureText("HardDisk", hardDisk);
    GetFeatureText("RamDisk", ramDisk);
    // Both must be exactly False; a single disk of either kind is enough to keep the mark.
    if (hardDisk == "False" && ramDisk == "False") {
        std::int32_t fields = 0;
        if (GetFeatureNumber("DMFields", fields) != S_OK) return false;
        const auto bits = static_cast<std::uint32_t>(fields) & ~PublicFieldBit("Collate");
        if (SetFeatureNumber("DMFields", static_cast<std::int32_t>(bits)) != S_OK) return false;
    }
    return true;
}

bool CModifyDevmode::ApplyTrueTypeChoice()
{
    std::vector<std::string> described;
    const HRESULT declared = manager_ != nullptr
                                 ? manager_->GetFeatureAttributeList("TTOption", "*DefaultOption:", described)
                                 : lite_ != nullptr ? lite_->GetFeatureAttribute("TTOption", "*DefaultOption:", described)
                                                    : E_FAIL;
    // No declared default means the description has no such feature of its own. Past this line one
    // of the two pointers is set, because only a call through it can have answered S_OK; the
    // choice of devmode below relies on that.
    if (declared != S_OK || described.empty()) return true;
    std::string choice;
    if (GetFeatureText("TTOption", choice) != S_OK) return false;
    DEVMODEW* devmode = manager_ != nullptr ? manager_->GetPublicDevmode() : lite_->GetPublicDevmode();
    if (devmode == nullptr) return false;
    const PublicFieldOption* field = FindFieldOption(FindPublicField("TTOption")->options, choice);
    // An option name the public field does not know fails here, before the devmode is touched.
    if (field == nullptr) return false;
    // Written through the devmode pointer, because setting the feature TTOption by name would
    // reach the description's own feature and not the public field. Value and mark belong
    // together.
    devmode->dmTTOption = static_cast<short>(field->value);
    devmode->dmFields |= DM_TTOPTION;
    return true;
}

// Copies only for the custom size and only when both numbers can be read, so a width never arrives
// without its length. It answers true in every case and so cannot fail ApplyFromDevmode.
bool CModifyDevmode::CopyCustomPageSize()
{
    std::int32_t length = 0, width = 0;
    if (TextOrEmpty("PaperSize") == "SpecifySize" && GetFeatureNumber("PaperLength", length) == S_OK &&
        GetFeatureNumber("PaperWidth", width) == S_OK) {
        SetFeatureNumber("CustomPageWidth", width);
        SetFeatureNumber("CustomPageLength", length);
    }
    return true;
}

// The form number alone does not decide: the first option whose number, width and length all agree
// is taken, and the option stays untouched when none does.
bool CModifyDevmode::FindPaperSizeOption(WORD paperSize, std::string& option)
{
    if (manager_ == nullptr) return false;
    std::int32_t length = 0, width = 0;
    if (GetFeatureNumber("PaperLength", length) != S_OK || GetFeatureNumber("PaperWidth", width) != S_OK) return false;
    std::vector<std::string> options;
    if (manager_->EnumOptionsToVector("PaperSize", options, kPaperSizeOptionsWithoutLocalForms) != S_OK) return false;
    for (const std::string& candidate : options) {
        std::vector<std::string> ids;
        // A candidate without a readable FormID counts as form 0, so it can match only a paper
        // size of 0.
        std::uint32_t formId = 0;
        if (manager_->GetOptionAttributeList("PaperSize", candidate, "FormID", ids) == S_OK && !ids.empty() &&
            !ParseWholeNumber(ids.front(), formId))
            formId = 0;
        if (static_cast<WORD>(formId) != paperSize) continue;
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (manager_->GetOptionAttribute("PaperSize", candidate.c_str(), "PaperDimension", &type, &data, &size) !=
                S_OK ||
            type != 8 || data == nullptr || size < 8)
            continue;
        // Copied out, as a byte pointer promises no alignment for 32-bit reads. Width comes first,
        // then length, in micrometres, while the public fields hold tenths of a millimetre: 210000
        // by 297000 becomes 2100 by 2970. The division drops the remainder.
        std::int32_t dimension[2];
        std::memcpy(dimension, data, sizeof dimension);
        if (static_cast<WORD>(length) == static_cast<WORD>(dimension[1] / 100) &&
            static_cast<WORD>(width) == static_cast<WORD>(dimension[0] / 100)) {
            option = candidate;
            return true;
        }
    }
    return false;
}

// Setting the option to the value it already has looks idle, but it makes the setter run again for
// the current paper.
bool CModifyDevmode::RefreshPaperSize()
{
    std::string paper;
    return GetFeatureText("PaperSize", paper) == S_OK && SetFeatureText("PaperSize", paper) == S_OK;
}

bool CModifyDevmode::RefreshPaperSizeWithFields()
{
    std::string paper;
    if (GetFeatureText("PaperSize", paper) != S_OK) return false;
    bool remembered = false;
    std::int32_t fields = 0;
    // The marks are read before the paper is set and written back afterwards with length and width
    // added, so whatever the setter does to DMFields in between does not last. With the handling
    // not On, its result stands.
    if (TextOrEmpty("ChangePaperInfoHandling") == "On" && GetFeatureNumber("DMFields", fields) == S_OK) {
        constexpr std::uint32_t size = PublicFieldBit("PaperLength") | PublicFieldBit("PaperWidth");
        fields = static_cast<std::int32_t>(static_cast<std::uint32_t>(fields) | size);
        remembered = true;
    }
    if (SetFeatureText("PaperSize", paper) != S_OK) return false;
    return remembered ? SetFeatureNumber("DMFields", fields) == S_OK : true;
}

// A shorter way than ApplyFromDevmode: it applies no colour rule, does not take the marked fields
// and does not check the kind of core driver. Every step runs even if one before it failed.
bool ApplyTrueTypeBinPaperFromDevmode(CDeviceModelMgr* manager)
{
    if (manager == nullptr) return false;
    CModifyDevmode modify(manager);
    bool ok = modify.SyncTrueTypeFont("TrueTypeFont");
    ok = modify.SyncInputBin("InputBin") && ok;
    return modify.RefreshPaperSize() && ok;
}

}  // namespace Kvpf
