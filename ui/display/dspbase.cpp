#include "display/dspbase.h"

#include "cstmessage.h"
#include "cstrecords.h"
#include "display/msginfo.h"
#include "host/systemuiinfo.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "forms.h"
#include "glbinfo.h"
#include "devinfo/adcinfo.h"
#include "support/convert.h"
#include "win/nls.h"
#include "win/spooler.h"
#include "win/user.h"

namespace Kvpf {

CDspBase::CDspBase(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : owner_(owner), dataMgr_(dataMgr), name_(name), canChange_(canChange)
{
}

CDspBase::~CDspBase()
{
    DeleteChildren();
}

void CDspBase::DeleteChildren()
{
    pending_.clear();
}

bool CDspBase::IsToolTipEnabled()
{
    std::string value;
    return !ReadSetting("pfsst_UseToolTip", value) || value != "Off";
}

bool CDspBase::ReadSetting(const std::string& name, std::string& value)
{
    value.clear();
    return dataMgr_ != nullptr && dataMgr_->GetOptionA(name, value) == S_OK;
}

void CDspBase::InitDisplay(bool loadSettings, HWND window)
{
    if (dataMgr_ == nullptr || owner_ == nullptr) return;
    if (loadSettings && dataMgr_->IsLoadedFromSettings()) return;

    owner_->SetWindow(window);
    const std::int32_t context = owner_->GetInvocationContext(window);
    HANDLE printer = dataMgr_->GetPrinterHandle();
    dataMgr_->LoadSettings(printer, static_cast<DWORD>(context), true, false);

    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager != nullptr && manager->GetGlbInfo() != nullptr)
        manager->GetGlbInfo()->Load(printer, static_cast<DWORD>(context));

    // With bidirectional communication on, the page starts from what the
    // device reports; a device that does not answer changes nothing.
    if (IsDeviceCommunicationOn(*dataMgr_)) {
        CADCInfomationControl device(window, dataMgr_);
        std::string address;
        device.Execute(kAdcModeSilent, address);
    }

    CheckSettingsOnOpen();
    CheckHeaderFooterPermission(context);
    StoreDecimalSeparator();
}

void CDspBase::ApplySolutions(const std::string& feature, const std::string& option)
{
    CFinalSolutionsInfo solutions;
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
}

void CDspBase::CheckSettingsOnOpen()
{
    ApplySolutions("AllProp", "OPEN");
    if (owner_->GetMode() != 1) return;

    PostMessageW(owner_->GetWindow(), kMsgReloadRequest, 0, 0);

    // Tray selection: an application's document properties that leave the
    // paper source to the application start from the automatic tray.
    std::string pdl;
    std::string method;
    std::string source;
    ReadSetting("PDLKind", pdl);
    if (pdl != "PS" && owner_->GetInvocationContext(owner_->GetWindow()) == 3 &&
        ReadSetting("PaperTraySelectionMethod", method) && method == "Application" &&
        ReadSetting("DefaultSource", source) && source == "FormSource")
        dataMgr_->SetOptionA("InputBin", "Auto");

    ApplySolutions("DocProp", "OPEN");
}

void CDspBase::CheckHeaderFooterPermission(std::int32_t context)
{
    std::string pdl;
    if (ReadSetting("PDLKind", pdl) && pdl == "PS") return;
    bool administrator = false;
    std::u16string name = owner_->GetPrinterName();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!name.empty() && OpenPrinterW(name.data(), &printer, &defaults)) {
        administrator = true;
        ClosePrinter(printer);
    }
    std::string limit;
    if ((context == 3 || !administrator) && ReadSetting("HeaderFooterLimit", limit) && limit == "On")
        dataMgr_->SetOptionA("IsEnableChangeHF", "True");
}

void CDspBase::StoreDecimalSeparator()
{
    WCHAR separator[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // One character whose first byte no double-byte code page takes as the
    // start of a pair.
    if (length != 2) return;
    const std::string utf8 = WideToUtf8(std::u16string(1, separator[0]));
    if (utf8.empty() || IsDBCSLeadByte(static_cast<BYTE>(utf8[0]))) return;
    dataMgr_->SetOptionW("DecimalComma", std::u16string(1, separator[0]));
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (CForm* forms = manager != nullptr ? CForm::GetInstance(manager) : nullptr) forms->ReloadForms();
}

}  // namespace Kvpf
