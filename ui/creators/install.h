// The top of the user-interface folders: the tables that name every class
// (control rows by control id, display rows by layout name) and the hooks
// of every folder, handed to the folders below once, while the plug-in
// loads (install.cpp).
#pragma once

namespace Kvpf {

// The control rows by control id (controlrows.cpp) and the display rows by
// layout name (displayrows.cpp), handed to the factories below.
void InstallControlRowTables();
void InstallDisplayRowTables();

}  // namespace Kvpf
