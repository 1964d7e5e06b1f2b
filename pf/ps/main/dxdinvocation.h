// The rendering function that writes the device description's option
// invocations into the job: section "Prolog" at the start of the prolog,
// "AnySetup" during document setup and again on a page whose paper,
// collation, duplex, orientation or source changed.
//
// A feature takes part when the description gives it "*OrderDependency:"
// (order, section, keyword) and its current option an "*Invocation:". A
// feature whose option, invocation or order dependency cannot be read has no
// record; nothing is reported.
#pragma once

#include <string>
#include <vector>

#include "renderingfunction.h"
#include "win/devmode.h"

namespace Kvpf {

// One feature with an invocation, built anew at each use.
struct InvocationRecord {
    std::string feature;     // as the settings accessor names it ("dxdPageSize")
    std::string ppdKeyword;  // third token of "*OrderDependency:" ("*PageSize")
    std::string option;      // the feature's current option
    std::string invocation;  // the PostScript to send
    std::string section;     // second token of "*OrderDependency:"
    double order = 0;        // first token of "*OrderDependency:"
};

class DXDInvocation : public RenderingFunction {
public:
    // BEGINPROLOG, BEGINSETUP, ENDSETUP and BEGINPAGESETUP are served; every
    // other index does nothing. Always S_OK.
    HRESULT OnCommand(DWORD index) override;

    // The records of every feature, by ascending order (equal orders keep
    // the accessor's feature order).
    std::vector<InvocationRecord> CollectInvocations();
    // Adds the feature's record when it has one.
    bool CollectInvocation(const std::string& feature, std::vector<InvocationRecord>& records);
    bool GetInvocation(const std::string& feature, const std::string& option, std::string& text);
    // The custom size of the public devmode, in points, with the invocation
    // of "dxdCustomPageSize" "True".
    bool GetCustomPageSizeInvocation(std::string& text);
    bool GetOrderDependency(const std::string& feature, InvocationRecord& record);

private:
    void WritePrologRecords(const std::vector<InvocationRecord>& records);
    // The "AnySetup" records of [first, last) of the list.
    void WriteSetupRecords(const std::vector<InvocationRecord>& records, std::size_t first, std::size_t last);
    void OnBeginPageSetup();
    // The option as the base manager reads it, without the accessor's
    // page-region fallback.
    bool ReadPlainOption(const std::string& feature, std::string& option);
    // The pages lie across the paper, their long edge along its short edge:
    // a booklet's sheet, two or six pages a sheet.
    bool PagesAcrossPaper();

    DEVMODEW devmodeCopy_{};
};

}  // namespace Kvpf
