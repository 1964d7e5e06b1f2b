// Entry point shared by every benchmark file of this folder.
//
// The allocator is told to keep freed memory: each iteration builds and frees
// megabytes of description tree, and glibc would otherwise hand that memory
// back to the kernel after every iteration, so that the next one measured the
// kernel's page faults rather than the code. A long-running plug-in process
// keeps its heap the same way.
//
// A program that holds the user-interface plug-in's folders (its include
// roots find the creators' header exactly when it links them) installs the
// rows and hooks the plug-in's entry installs, as the plug-in's own process
// has them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#if __has_include("creators/install.h")
#include "creators/install.h"
#endif

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
#if __has_include("creators/install.h")
    Kvpf::InstallUiHooks();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
