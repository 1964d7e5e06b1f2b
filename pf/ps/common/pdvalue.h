// The rendering plug-in's per-printer values, read from the printer's driver
// data by name with a built-in defaults table behind them. Objects are made
// on the stack for one question and read the printer data again every time.
#pragma once

#include "win/types.h"

namespace Kvpf {

class CKvpsPDValueDefaults {
public:
    explicit CKvpsPDValueDefaults(HANDLE printer) : printer_(printer) {}
    virtual ~CKvpsPDValueDefaults() = default;

    // Data source 0: the defaults table.
    virtual bool GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource);

protected:
    HANDLE printer_;
    // 0 defaults table, 1 printer data.
    int dataSource_ = 0;
};

class CKvpsPDValue : public CKvpsPDValueDefaults {
public:
    explicit CKvpsPDValue(HANDLE printer) : CKvpsPDValueDefaults(printer) { dataSource_ = 1; }

    bool GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource) override;

    // "OEMDisablePSFeatures" read straight from the printer data (a missing
    // value reads 0): true when bit 0 or bit 31 is set (unbuffered mode).
    bool IsPSFeaturesDisabled();
};

}  // namespace Kvpf
