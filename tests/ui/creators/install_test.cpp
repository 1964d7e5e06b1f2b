// The hooks the whole plug-in installs at its entry: every entry of the
// table is filled, and installing again leaves it as it was.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/uihooks.h"
#include "creators/install.h"

namespace {

// The table holds function pointers only; read as words, a new entry is
// checked without being named here.
using HookWords = std::array<std::uintptr_t, sizeof(Kvpf::UiHooks) / sizeof(std::uintptr_t)>;
static_assert(sizeof(Kvpf::UiHooks) % sizeof(std::uintptr_t) == 0);

HookWords WordsOf(const Kvpf::UiHooks& hooks) { return std::bit_cast<HookWords>(hooks); }

TEST(UiHooksAtLoadTest, EveryEntryIsFilledInTheWholePlugIn)
{
    const HookWords words = WordsOf(Kvpf::CurrentUiHooks());
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_NE(words[i], 0u) << "entry #" << i << " of UiHooks";
}

TEST(UiHooksAtLoadTest, InstallingAgainLeavesTheTableAsItWas)
{
    const HookWords before = WordsOf(Kvpf::CurrentUiHooks());
    Kvpf::InstallUiHooks();
    EXPECT_EQ(WordsOf(Kvpf::CurrentUiHooks()), before);
}

}  // namespace
