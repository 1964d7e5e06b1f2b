// The output bin of the tray and output tab as a description text. At every
// refresh it asks the output-bin rules which bin the finishing and tray
// settings need and, when they need another one, sets "OutputBin" to it
// (without a message) before the text follows.
#pragma once

#include <memory>

#include "controls/statictext.h"
#include "csthandler_outputbin.h"

namespace Kvpf {


class CStaticText_OutputBin : public CStaticTextDescription {
public:
    using CStaticTextDescription::CStaticTextDescription;
    ~CStaticText_OutputBin() override;

    bool Initialize(CToolTip* toolTip) override;
    int Refresh() override;

private:
    std::unique_ptr<CCstHandler_OutputBin> outputBin_;
};

}  // namespace Kvpf
