/*
 * Keeps the plug-in's module handle in one variable, null until set.
 */
#include "base/uimodule.h"

namespace Kvpf {
namespace {

HINSTANCE g_module = nullptr;

}  // namespace

HINSTANCE UIModuleHandle()
{
    return g_module;
}

void SetUIModuleHandle(HINSTANCE module)
{
    g_module = module;
}

}  // namespace Kvpf
