// Process layer: starting programs and waiting for them with the real backend.
#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

TEST(Process, SpawnReportsExitCodesAndProgramsThatCannotStart) {
  platform::SystemProcess process;
  EXPECT_EQ(process.spawnAndWait("/bin/sh", {"/bin/sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(process.spawnAndWait("/bin/sh", {"/bin/sh", "-c", "test \"$1\" = 'a b'", "sh", "a b"}), 0);
  EXPECT_EQ(process.spawnAndWait("/nonexistent/quelm-program", {"/nonexistent/quelm-program"}), -1);
}

}  // namespace
