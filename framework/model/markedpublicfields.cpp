#include "markedpublicfields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "devicemodelmgr.h"
#include "feature.h"
#include "featurepaper.h"
#include "forms.h"
#include "routines/publicfields.h"
#include "support/convert.h"
#include "win/devmode.h"

namespace Kvpf {
namespace {

class MarkedFields {
public:
    MarkedFields(CDeviceModelMgr& manager, DEVMODEW& devmode) : manager_(manager), devmode_(devmode) {}

    bool Marked(DWORD bit) const { return (devmode_.dmFields & bit) != 0; }

    // The value brought into the feature's range (the value itself when the
    // feature has none); a value outside it is said.
    std::int32_t WithinRange(const char* field, const char* feature, std::int32_t value)
    {
        std::int64_t lowest = 0, highest = 0;
        CFeature* found = manager_.FindFeature(feature);
        if (found == nullptr || !found->GetNumberRange(lowest, highest)) return value;
        const auto taken = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, lowest, highest));
        if (taken != value)
            Say(std::string(field) + " " + std::to_string(value) + " is no value of " + feature +
                " (a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + "): " +
                std::to_string(taken) + " is taken");
        return taken;
    }

    std::string Option(const char* feature)
    {
        std::string option;
        if (manager_.GetOptionA(feature, option) != S_OK) option.clear();
        return option;
    }

    // Sets the feature when it holds another option; a refusal is said.
    void Take(const char* field, const char* feature, const std::string& option)
    {
        if (Option(feature) == option) return;
        if (manager_.SetOptionA(feature, option) != S_OK || Option(feature) != option)
            Say(std::string(field) + " asks " + feature + " " + option + ", which the settings do not take: " +
                feature + " stays " + Option(feature));
    }

    void Say(std::string note) { notes_.push_back(std::move(note)); }

    void Copies()
    {
        if (!Marked(DM_COPIES)) return;
        devmode_.dmCopies = static_cast<short>(WithinRange("dmCopies", "Copies", devmode_.dmCopies));
    }

    void Collate()
    {
        if (!Marked(DM_COLLATE)) return;
        const PublicFieldOption* option =
            FindFieldValue(FindPublicField("Collate")->options, devmode_.dmCollate);
        // The core driver took only a collation it has.
        if (option != nullptr) Take("dmCollate", "Collate", option->option);
    }

    // The application's scale is the zoom it sets: the application's zoom
    // on at that percent (100 with the application's zoom off is the same
    // pages as they are).
    void Scale()
    {
        if (!Marked(DM_SCALE)) return;
        const std::int32_t scale = WithinRange("dmScale", "SpecifyZoomValue", devmode_.dmScale);
        devmode_.dmScale = static_cast<short>(scale);
        if (Option("ApplicationZoom") == "Off" && scale == 100) return;
        Take("dmScale", "ApplicationZoom", "On");
        Take("dmScale", "SpecifyZoomValue", std::to_string(scale));
    }

    // A form the plug-in offers (the user's local forms, which the plug-in
    // alone keeps, and the spooler's common forms) is named by its form
    // name: the paper is that form, whatever the number says of a size of
    // the user's own. A name of no paper the printer offers and of no form
    // is said, and leaves the devmode: the paper stays the core's.
    void FormByName()
    {
        if (!Marked(DM_FORMNAME) || devmode_.dmFormName[0] == 0) return;
        if (Marked(DM_PAPERSIZE) && devmode_.dmPaperSize != kUserPaperId && devmode_.dmPaperSize > 0) return;
        const std::u16string name(devmode_.dmFormName,
                                  std::find(devmode_.dmFormName, devmode_.dmFormName + CCHFORMNAME, u'\0'));
        const std::string option = PaperOptionOfForm(manager_, name, kPaperCommonForms | kPaperLocalForms);
        if (!option.empty()) {
            Take("dmFormName", "PaperSize", option);
            return;
        }
        // A spooler form the plug-in does not offer is printed by the core
        // at its own size.
        DWORD flags = 0;
        CForm* forms = CForm::GetInstance(&manager_);
        if (forms != nullptr && forms->FormNameExists(name, kFormCommon, flags)) return;
        Say("dmFormName \"" + WideToUtf8(name) + "\" names no paper of the printer and no form it offers: the paper "
            "stays " + Option("PaperSize"));
        // Not taken, the name leaves the devmode: the core's paper stands.
        std::fill(std::begin(devmode_.dmFormName), std::end(devmode_.dmFormName), u'\0');
        devmode_.dmFields &= ~DWORD{DM_FORMNAME};
    }

    // A custom size the application gives by its width and length, within
    // the sizes the printer takes.
    void CustomSize()
    {
        constexpr DWORD kSize = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        if ((devmode_.dmFields & kSize) != kSize || devmode_.dmPaperSize != kUserPaperId ||
            devmode_.dmPaperWidth <= 0 || devmode_.dmPaperLength <= 0 || Option("PaperSize") != "SpecifySize")
            return;
        const std::int32_t width = WithinRange("dmPaperWidth", "CustomPageWidth", devmode_.dmPaperWidth);
        const std::int32_t length = WithinRange("dmPaperLength", "CustomPageLength", devmode_.dmPaperLength);
        devmode_.dmPaperWidth = static_cast<short>(width);
        devmode_.dmPaperLength = static_cast<short>(length);
        Take("dmPaperWidth", "CustomPageWidth", std::to_string(width));
        Take("dmPaperLength", "CustomPageLength", std::to_string(length));
    }

    // Under the PostScript core the job's TrueType handling is the public
    // field: a marked one is the description's own choice where the
    // description offers the choice ("TTOption"); one it does not offer is
    // said, and the plug-in's choice stays, which the devmode then says.
    void TrueType()
    {
        if (!Marked(DM_TTOPTION) || manager_.GetCoreDriverKind() != kCorePostScript ||
            manager_.FindFeature("TTOption") == nullptr)
            return;
        const PublicFieldOption* option = FindFieldValue(FindPublicField("TTOption")->options, devmode_.dmTTOption);
        // The core driver took only a handling it has.
        if (option != nullptr) Take("dmTTOption", "TTOption", option->option);
    }

    std::vector<std::string> Notes() { return std::move(notes_); }

private:
    CDeviceModelMgr& manager_;
    DEVMODEW& devmode_;
    std::vector<std::string> notes_;
};

}  // namespace

std::vector<std::string> TakeMarkedPublicFields(CDeviceModelMgr& manager)
{
    DEVMODEW* devmode = manager.GetPublicDevmode();
    if (devmode == nullptr || devmode->dmSize < sizeof(DEVMODEW)) return {};
    MarkedFields marked(manager, *devmode);
    marked.FormByName();
    marked.CustomSize();
    marked.Copies();
    marked.Collate();
    marked.Scale();
    marked.TrueType();
    return marked.Notes();
}

}  // namespace Kvpf
