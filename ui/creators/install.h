// The top of the user-interface folders: the tables that name every class
// (control rows by control id, display rows by layout name) and the hooks
// of every folder, handed to the folders below by one installer.
#pragma once

namespace Kvpf {

// The control rows by control id (controlrows.cpp) and the display rows by
// layout name (displayrows.cpp), handed to the factories below.
void InstallControlRowTables();
void InstallDisplayRowTables();

// Hands the row tables and every folder's hooks (base/uihooks.h) to the
// folders below. The plug-in's entry calls it as its library is attached,
// before the first call can reach a row or a hook; a program that holds
// the folders in its own process (the host program, the tests) calls it
// before it uses them. Installs once per process: a later call, from any
// thread, returns when the first has finished and changes nothing.
void InstallUiHooks();

}  // namespace Kvpf
