// The machine controls moved to machine/machine.h; this name stays for the
// host sources that still include it.
#pragma once

#include "machine/machine.h"
