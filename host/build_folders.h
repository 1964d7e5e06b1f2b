// Where this program's build made the sample printers' driver folders (each
// sample's folder and "outside" for the outside products' stand-ins), for
// messages and installs that point a user at what the build adds. Empty when
// the program was built without them.
#pragma once

namespace host {

const char* BuildSamplesFolder();

}  // namespace host
