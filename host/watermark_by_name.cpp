#include "host/watermark_by_name.h"

#include "host/host_error.h"
#include "host/secret_values.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "layout/layouthandler.h"
#include "support/convert.h"
#include "watermark/wmlist.h"

namespace host {

// The name of a watermark chooses it as the Watermark tab's list does: the
// stored watermark's text, font, colour, angle and the rest are copied into
// the settings with the name, so that the job prints that watermark and not
// the values the last one left. A name no store holds is refused, naming
// the watermarks there are; an empty name chooses none.
std::string NoWatermarkText(const std::string& name, const std::vector<std::string>& stored, const char* whose)
{
    std::string listed;
    for (const std::string& one : stored) listed += (listed.empty() ? "" : ", ") + ShownText(one);
    return "no watermark is stored under the name " + ShownText(name) + " (" + whose + ": " +
           (listed.empty() ? std::string("none") : listed) +
           "); a watermark is made on the Watermark tab of the printing preferences";
}

void SelectWatermarkByName(SettingsSession& session, const std::string& name)
{
    Kvpf::CDataMgr& data = session.Data();
    Kvpf::CWaterMarkList* list = Kvpf::CWaterMarkList::GetInstance(&data);
    const std::u16string wide = Kvpf::Utf8ToWide(name);
    if (list == nullptr)
        throw HostError("the watermark stores cannot be read; " + SettingText("wmName", name) + " is not set");
    if (!name.empty() && !list->Exists(wide)) {
        std::vector<std::u16string> names;
        list->GetAllNames(names);
        std::vector<std::string> stored;
        for (const std::u16string& one : names) stored.push_back(Kvpf::WideToUtf8(one));
        throw HostError(NoWatermarkText(name, stored));
    }
    // Choosing returns every setting of the edit dialog's layout to its
    // default first: the layout is read for that while the choice runs.
    Kvpf::CLayoutHandler layout;
    layout.Initialize(session.Manager().GetDeviceDescription(), &session.Manager());
    data.SetLayoutHandler(&layout);
    const HRESULT chosen = list->Select(&data, wide);
    data.SetLayoutHandler(nullptr);
    if (FAILED(chosen))
        throw HostError("the watermark " + ShownText(name) + " could not be read from its store");
}

}  // namespace host
