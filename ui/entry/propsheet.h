// The plug-in's side of the common property sheet through which the core
// driver shows the printing-preferences sheet (CDocumentPropSheet) and the
// printer-properties sheet (CDevicePropSheet): at initialisation one tab
// display per tab of the layout adds its page; at a set-result that reports
// OK the settings are stored; at destruction the tabs are deleted.
//
// A printing-preferences sheet counts itself in the per-user value
// "ReferenceCounter" of the printer's "Printer Bidi" key while it is open;
// the count is read and written under a named mutex, so that two sheets
// opened at once never lose a count.
//
// Error style: the LONG results of the common property sheet's caller
// functions (0 handled, E_FAIL for an output-bin correction that has more
// than one answer), ERROR_INVALID_PARAMETER for a bad info record.
#pragma once

#include <memory>
#include <vector>

#include "base/bidiexe.h"
#include "base/systemuiinfo.h"
#include "win/compstui.h"

namespace Kvpf {

class CDspBase;
class IDataMgr;

class CPropSheet {
public:
    CPropSheet(HANDLE sheet, OEMUIPSPARAM* parameters, PFNCOMPROPSHEET callback, std::int32_t mode, IDataMgr* data);
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;
    virtual ~CPropSheet();

    LONG DispatchPropSheet(PPROPSHEETUI_INFO info, LPARAM lParam);

    CSystemUIInfo& UIInfo() { return uiInfo_; }
    std::size_t TabCount() const { return tabs_.size(); }

protected:
    virtual LONG OnInit();
    virtual LONG OnSetResult(PPROPSHEETUI_INFO info, PSETRESULT_INFO result);
    virtual LONG OnDestroy();
    virtual LONG CreateTabs();

    CSystemUIInfo uiInfo_;
    IDataMgr* data_;
    std::vector<CDspBase*> tabs_;
};

class CDocumentPropSheet : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
    ~CDocumentPropSheet() override;

protected:
    LONG OnInit() override;
    LONG OnDestroy() override;

private:
    void ReleaseBidiReference();
    std::unique_ptr<CBidiRecord> bidi_;
};

class CDevicePropSheet : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
};

// Adds `delta` to the record's "ReferenceCounter" (a missing value counts
// 0; the count never goes below 0), under the machine's named mutex.
void ChangeBidiReferenceCount(CBidiRecord& record, int delta);

}  // namespace Kvpf
