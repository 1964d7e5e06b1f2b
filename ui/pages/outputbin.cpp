/*
 * The rules run before the base refresh, so the text shows their result.
 */
#include "pages/outputbin.h"

#include "idatamgr.h"
#include "settingsrules.h"

namespace Kvpf {

int CStaticText_OutputBin::Refresh()
{
    if (dataMgr_ != nullptr) ApplySettingsRules(*dataMgr_, kRuleOutputBin);
    return CStaticTextDescription::Refresh();
}

}  // namespace Kvpf
