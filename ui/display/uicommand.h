// UI commands: one user action on the settings model. Opening a dialog or a
// sheet backs up every setting and puts the backup back when the user
// cancels; the reset commands set the features of a group, a tab or the
// whole model back to their defaults. Built on the stack, run once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "win/types.h"

namespace Kvpf {

class CDspDlg;
class CDspPropSheet;
class IDataMgr;

using FeatureList = std::vector<std::string>;

// The first value of a feature's attribute; false when it has none.
bool FirstFeatureAttribute(IDataMgr* dataMgr, const std::string& feature, const std::string& attribute,
                           std::string& value);

class CUICommand {
public:
    virtual ~CUICommand() = default;
    virtual INT_PTR Execute() = 0;
};

class CUICmd_SettingsBackup : public CUICommand {
public:
    explicit CUICmd_SettingsBackup(IDataMgr* dataMgr);
    ~CUICmd_SettingsBackup() override;
    // Takes the snapshot of every setting.
    INT_PTR Execute() override;
    // Sets every setting that differs from the snapshot back.
    virtual INT_PTR Restore();
    void Free();

private:
    IDataMgr* dataMgr_;
    std::unique_ptr<SettingsSnapshot> backup_;
};

class CUICmd_OpenDlg : public CUICommand {
public:
    CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr);
    // The dialog's result (IDOK, IDCANCEL); 0 without a dialog. A dialog
    // that cannot be made counts as cancelled.
    INT_PTR Execute() override;

protected:
    INT_PTR Run(bool trace);
    // What a subclass does after the settings were restored on cancel.
    virtual void AfterCancel() {}

    CDspDlg* dialog_;
    CUICmd_SettingsBackup backup_;
    IDataMgr* dataMgr_;
};

class CUICmd_OpenDlg_JobType : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName);
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;

private:
    const std::string& dialogName_;
};

class CUICmd_OpenDlg_CustomPaperSize : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr, HWND messageWindow);
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;

private:
    HWND messageWindow_;
};

class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
};

class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
};

class CUICmd_OpenPropSheet : public CUICommand {
public:
    CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, const std::string& feature);
    INT_PTR Execute() override;

private:
    CDspPropSheet* sheet_;
    CUICmd_SettingsBackup backup_;
    IDataMgr* dataMgr_;
    const std::string& feature_;
};

// What the reset commands and the favorites command share.
class CUICmd_DefaultBase : public CUICommand {
public:
    virtual void RemoveInvocationFeatures(FeatureList& features);
    virtual void RemoveNoDataFeatures(FeatureList& features);
    virtual void RemoveTemporaryFeatures(FeatureList& features);
    virtual bool IsStoredFeature(const std::string& feature);
    virtual void ResetFeatures(const FeatureList& features, bool throughConstraints);
    virtual bool IsStringDataType(const std::string& feature);
    virtual bool IsByteDataType(const std::string& feature);
    virtual void ResetStringFeature(const std::string& feature);
    // Empties the special-pages list of the sheet and stores it.
    void ResetSpecialPages();
    virtual void ResetOptionFeature(const std::string& feature, bool throughConstraints);
    virtual bool HasData(const std::string& feature);
    virtual bool IsInvocationFeature(const std::string& feature);

protected:
    CUICmd_DefaultBase(IDataMgr* dataMgr, std::int32_t sheetMode, std::int32_t all)
        : dataMgr_(dataMgr), sheetMode_(sheetMode), all_(all)
    {
    }
    bool HasDataTypeOtherThan(const std::string& feature, const char* excluded);
    bool IsDataType(const std::string& feature, const char* type);
    void KeepBySheetMode(FeatureList& features);
    void ExcludeHeaderFooter(FeatureList& features);
    void RemoveExternal(FeatureList& features);

    IDataMgr* dataMgr_;
    std::int32_t sheetMode_;
    std::int32_t all_;
};

class CUICmd_Default : public CUICmd_DefaultBase {
public:
    CUICmd_Default(IDataMgr* dataMgr, std::int32_t sheetMode, const std::string& group);
    INT_PTR Execute() override;
    virtual void CollectDisplayNodes(const std::string& name, FeatureList& nodes);
    virtual void CollectNodeFeatures(const std::string& node, FeatureList& features);
    virtual std::size_t CollectChangedFeatures(const FeatureList& features, FeatureList& changed);
    virtual void CollectFeaturesToReset(FeatureList& features);

protected:
    const std::string& group_;
};

class CUICmd_Default_PrintPosition : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeaturesToReset(FeatureList& features) override;
};

class CUICmd_Default_FuncID1646 : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeaturesToReset(FeatureList& features) override;
};

class CUICmd_DefaultAll : public CUICmd_DefaultBase {
public:
    CUICmd_DefaultAll(IDataMgr* dataMgr, std::int32_t sheetMode) : CUICmd_DefaultBase(dataMgr, sheetMode, 1) {}
    INT_PTR Execute() override;
    virtual void CollectAllFeatures(FeatureList& features);
    virtual void ResolveDocPropOnOpen();
};

}  // namespace Kvpf
