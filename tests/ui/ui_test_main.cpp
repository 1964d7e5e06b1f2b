// The main of the programs that hold user-interface folders: before the
// first test, the rows and hooks (base/uihooks.h) the plug-in's entry
// installs, as far as the program holds the folders that own them.
//
// A program's include roots are exactly the ui folders it links (the
// fence_ui tests hold that), so a folder's installer is called when its
// header is found. A program with the whole plug-in runs the plug-in's own
// installer; one with some folders, those folders' installers: a hook whose
// folder it lacks stays missing, as it would in a plug-in without it.
#include <gtest/gtest.h>

#if __has_include("creators/install.h")
#include "creators/install.h"
#define KVUI_TESTS_HOLD_THE_PLUGIN 1
#else
#if __has_include("display/hooks.h")
#include "display/hooks.h"
#endif
#if __has_include("pages/hooks.h")
#include "pages/hooks.h"
#endif
#if __has_include("sppages/hooks.h")
#include "sppages/hooks.h"
#endif
#if __has_include("favorites/hooks.h")
#include "favorites/hooks.h"
#endif
#if __has_include("ddm/hooks.h")
#include "ddm/hooks.h"
#endif
#endif

namespace {

class UiHooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
#ifdef KVUI_TESTS_HOLD_THE_PLUGIN
        Kvpf::InstallUiHooks();
#else
#if __has_include("display/hooks.h")
        Kvpf::InstallDisplayHooks();
#endif
#if __has_include("pages/hooks.h")
        Kvpf::InstallPagesHooks();
#endif
#if __has_include("sppages/hooks.h")
        Kvpf::InstallSpecialPagesHooks();
#endif
#if __has_include("favorites/hooks.h")
        Kvpf::InstallFavoritesHooks();
#endif
#if __has_include("ddm/hooks.h")
        Kvpf::InstallDdmHooks();
#endif
#endif
    }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test framework owns and deletes the environment.
    ::testing::AddGlobalTestEnvironment(new UiHooksEnvironment);
    return RUN_ALL_TESTS();
}
