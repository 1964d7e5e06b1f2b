// Entry point shared by every benchmark file of this folder.
//
// The allocator is told to keep freed memory: each iteration builds and frees
// megabytes of description tree, and glibc would otherwise hand that memory
// back to the kernel after every iteration, so that the next one measured the
// kernel's page faults rather than the code. A long-running plug-in process
// keeps its heap the same way.
#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
