// The job items: the eight job passwords and passcodes, exchanged either in
// their stored form (scrambled with the printer's password key and Base64
// encoded, items 1858, 5159, ...) or handed in plain and never given out
// (items 29185-29192); the job type (334, 336), the delayed-print time
// (451 high byte, 452 low byte), the mailbox number (435). Accounting
// (5203, 5186) is a two-item table (ddmadapters.h).
//
// The settings keep a password as plain text, as every reader of the job
// settings expects; the settings stores protect the features marked
// "*Security:" "Encrypt" themselves.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

class CDdmPasswordAdapter : public CDdmAdapter {
public:
    void GetItemIDs(std::vector<WORD>& ids) override;
    DWORD GetValueSize(WORD id, std::int32_t* valueClass) override;
    bool GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize) override;

protected:
    // column 0: the stored-form items, 1: the plain items.
    CDdmPasswordAdapter(IDeviceModelMgr* manager, int column);
    // The feature of the item; null for an ID of no row.
    const char* FeatureOf(WORD id) const;
    // The value's characters for a "*MaxLength:" of n bytes.
    virtual DWORD CharactersFor(DWORD maxLength) const = 0;

    int column_;
};

class CDdmAdpt_Password : public CDdmPasswordAdapter {
public:
    explicit CDdmAdpt_Password(IDeviceModelMgr* manager) : CDdmPasswordAdapter(manager, 0) {}
    // The password the stored form stands for keeps to its feature's length
    // first, then the stored form to the item's room.
    HRESULT SetString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length) override;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;

protected:
    DWORD CharactersFor(DWORD maxLength) const override { return (maxLength + 2) / 3 * 4 + 1; }
};

class CDdmAdpt_PasswordWithEncrypting : public CDdmPasswordAdapter {
public:
    explicit CDdmAdpt_PasswordWithEncrypting(IDeviceModelMgr* manager) : CDdmPasswordAdapter(manager, 1) {}
    // Always empty: these items never give a password out.
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;

protected:
    DWORD CharactersFor(DWORD maxLength) const override { return maxLength + 1; }
};

KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_PrintType, 0);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DelayedPrintTime, 1);
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_KnowledgeBoxNo, 10);

}  // namespace Kvpf
