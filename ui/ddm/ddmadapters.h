// The item adapters that map one feature onto two item values through a
// fixed option table (the CDdmAdpt_MultiIDs family), and the small adapters
// that compute their items (CDdmAdpt_FewColorPrint, CDdmAdpt_PaperWidthLength).
// The tables are constant data, one row as the option gives it.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ddm/ddmadapter.h"

namespace Kvpf {

// The feature and its item IDs (ID 3 is 0 for two items).
struct DdmMultiItems {
    const char* feature;
    WORD id1;
    WORD id2;
    WORD id3;
};

// One option and the values it gives each item.
struct DdmMultiRow {
    const char* option;
    std::int32_t value1;
    std::int32_t value2;
    std::int32_t value3;
};

class CDdmAdpt_MultiIDs : public CDdmAdapter {
public:
    // The table's row for the value (SetByTable); members with rules of
    // their own override it.
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
    bool GetValueList(WORD id, std::vector<std::int32_t>& values) override;

    // The first row whose column of the item holds the value gives the
    // option written; the other items' columns are not looked at.
    HRESULT SetByTable(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value);

    const DdmMultiItems& Items() const { return *items_; }

protected:
    CDdmAdpt_MultiIDs(IDeviceModelMgr* manager, const DdmMultiItems* items, const DdmMultiRow* rows,
                      std::size_t count);
    // 0, 1 or 2 for the item's column; -1 for an ID the table does not have.
    int Column(WORD id) const;

    const DdmMultiItems* items_;
    const DdmMultiRow* rows_;
    std::size_t rowCount_;
};

// Members with rules of their own for a set (ddmlayout.cpp, ddmjob.cpp,
// ddmquality.cpp).
class CDdmAdpt_OffsetCatch : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_OffsetCatch(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
class CDdmAdpt_EnableJBA : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_EnableJBA(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
class CDdmAdpt_FoldingType : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_FoldingType(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
class CDdmAdpt_ProfileInputImage : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_ProfileInputImage(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
// Members that leave an equal setting alone.
class CDdmAdpt_WatermarkOptions : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_WatermarkOptions(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
class CDdmAdpt_SeparatorOptions : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_SeparatorOptions(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};
class CDdmAdpt_CenterMargin : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_CenterMargin(IDeviceModelMgr* manager);
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
};

// Items 5153 (0 for "PDLKind" "PCL", else 1) and 5126 (516); read only.
class CDdmAdpt_FewColorPrint : public CDdmAdapter {
public:
    explicit CDdmAdpt_FewColorPrint(IDeviceModelMgr* manager) : CDdmAdapter(manager, 0, 0) {}
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
};

// Items 10 (dmPaperWidth) and 9 (dmPaperLength) of the caller's DEVMODE, or
// of the manager's public one when the caller gives none.
class CDdmAdpt_PaperWidthLength : public CDdmAdapter {
public:
    explicit CDdmAdpt_PaperWidthLength(IDeviceModelMgr* manager) : CDdmAdapter(manager, 1, 0) {}
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
};

}  // namespace Kvpf
