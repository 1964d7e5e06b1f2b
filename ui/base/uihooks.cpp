#include "base/uihooks.h"

namespace Kvpf {
namespace {

// Constant-initialized: no initialisation runs after the installers and
// could wipe what they wrote.
constinit UiHooks g_hooks;

}  // namespace

const UiHooks& CurrentUiHooks()
{
    return g_hooks;
}

UiHooks& UiHooksToFill()
{
    return g_hooks;
}

}  // namespace Kvpf
