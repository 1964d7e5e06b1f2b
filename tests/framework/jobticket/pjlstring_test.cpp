#include "pjlstring.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace Kvpf {
namespace {

class PjlStringTest : public testsupport::MachineTest {};

TEST_F(PjlStringTest, Placeholder) {}

}  // namespace
}  // namespace Kvpf
