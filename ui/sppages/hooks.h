// The special pages' entry of the hook table (base/uihooks.h): the reset
// commands empty the special-pages list through it.
#pragma once

namespace Kvpf {

// Fills resetSpecialPages (sppages/spdisplayinfo.h). Installing again
// writes the same entry.
void InstallSpecialPagesHooks();

}  // namespace Kvpf
