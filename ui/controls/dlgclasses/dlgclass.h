// Declares a dialog-specific control class that adds nothing to its base
// yet: it exists so that the control of its layout id has its own type,
// which the page or dialog behind the id fills with its behaviour.
#pragma once

#include "controls/dlgclasses/ownedparts.h"

#define KVPF_SPECIFIC_CONTROL(Name, Base) \
    class Name : public Base {            \
    public:                               \
        using Base::Base;                 \
    }

// The same for a class that makes a constraint handler for its feature when
// it initialises and owns it (see COwnedCstHandler).
#define KVPF_SPECIFIC_CONTROL_WITH_CST(Name, Base)            \
    class Name : public Base, public Kvpf::COwnedCstHandler { \
    public:                                                   \
        using Base::Base;                                     \
    }
