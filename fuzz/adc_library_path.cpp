// The simulated device library the build made, by its absolute path. The path
// differs between checkouts, so only this file is compiled with it and the
// fuzz target's own source is served by the compiler cache in any clone.
const char* AdcLibraryPath() { return KVPF_ADC_LIBRARY; }
