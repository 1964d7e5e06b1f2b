// The output paper size (item 262: the size a job is fitted to, one adapter
// per page-description language), the user's custom forms (widths, lengths
// and names of the first 20 forms, read only) and the DEVMODE's form name
// (item 19).
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include <string>
#include <vector>

#include "ddm/ddmadapter.h"
#include "forms.h"

namespace Kvpf {

// Item 262: the paper number of the output size, or 267 when the job keeps
// its paper size.
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_OutputPaperSize, 0);
// Item 262 of a PostScript model, which also knows the booklet output size
// and answers 256 for an output size without a number.
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_OutputPaperSize_PS, 0);
// Items 5889-5908 (widths) and 5909-5928 (lengths) in tenths of a
// millimetre; a set is accepted and changes nothing.
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_CustomPaperSize, 1);
// Items 5929-5948; a set is accepted and changes nothing.
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_CustomPaperName, 64);
// Item 19, dmFormName; a name that does not fit with its terminator (32
// characters or more) is refused.
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_FormName, 64);

// The custom-form list of the items: common forms first, then local forms.
std::vector<FormRecord> DdmCustomForms(IDeviceModelMgr* manager);
// A form's name as the settings name it (ANSI code page).
std::string DdmFormNarrowName(const FormRecord& form);

}  // namespace Kvpf
