// The output bin of the tray and output tab as a description text. At every
// refresh it asks the output-bin rules which bin the finishing and tray
// settings need and, when they need another one, sets "OutputBin" to it
// (without a message) before the text follows.
#pragma once

#include "controls/statictext.h"

namespace Kvpf {


class CStaticText_OutputBin : public CStaticTextDescription {
public:
    using CStaticTextDescription::CStaticTextDescription;

    int Refresh() override;
};

}  // namespace Kvpf
