/*
 * Asks for one help topic and checks, from the requests the simulated machine recorded, which
 * owner, file, topic and command arrived.
 */
#include "base/helpviewer.h"

#include <gtest/gtest.h>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/htmlhelp.h"
#include "win/user.h"

namespace {

class HelpViewerTest : public testsupport::MachineTest {};

TEST_F(HelpViewerTest, TopicIsShownFromAWorkerOwnedByTheDesktop)
{
    testsupport::WriteFile(u"C:\\Drivers\\Model.chm", "help");
    // The path is split at "::" into file and topic. A null owner becomes the desktop window, and
    // neither 7 nor 99 is passed on.
    const HWND viewer = Kvpf::ShowHtmlHelpOnThread(nullptr, u"C:\\Drivers\\Model.chm::/topic.htm", 7, 99);
    const auto requests = machine::ui::HelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caller, GetDesktopWindow());
    EXPECT_EQ(requests[0].file, u"C:\\Drivers\\Model.chm");
    EXPECT_EQ(requests[0].topic, u"/topic.htm");
    EXPECT_EQ(requests[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC)) << "the caller's command is not used";
    EXPECT_EQ(requests[0].data, 0u);
    EXPECT_EQ(viewer, requests[0].window);
}

}  // namespace
