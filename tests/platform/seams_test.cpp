// Platform layers: clocks, environment, in-process libraries, recorded notices.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dynlib.h"
#include "platform/environment.h"
#include "platform/notifier.h"

namespace {

TEST(Clocks, ManualClockWrapsLikeA32BitCounterAndMovesTheCounter) {
  // Starts 16 ms before the 32-bit wrap: adding 0x20 passes zero and lands on 0x10, while the tick
  // counter must still show the full 32 ms.
  platform::ManualClock clock(0xFFFFFFF0u);
  const uint64_t ticks = clock.ticks();
  clock.advance(0x20);
  EXPECT_EQ(clock.milliseconds(), 0x10u);
  EXPECT_EQ(clock.ticks() - ticks, 0x20u * clock.ticksPerSecond() / 1000);
}

TEST(Clocks, TheInstalledClockIsRestoredAfterTheScope) {
  // The address is kept, not a time, so the last check proves that the very same clock object is
  // back.
  platform::Clock* real = &platform::clock();
  {
    platform::ManualClock manual(1234);
    // Declared after the manual clock and so destroyed before it, which means the seam never
    // points at a dead clock.
    platform::ScopedBackend<platform::Clock> scoped(platform::clockSeam(), manual);
    EXPECT_EQ(platform::clock().milliseconds(), 1234u);
  }
  EXPECT_EQ(&platform::clock(), real);
}

TEST(Clocks, SteadyClockNeverRunsBackwards) {
  platform::SteadyClock clock;
  const uint64_t a = clock.ticks();
  const uint32_t ms = clock.milliseconds();
  // Equality is allowed, since two reads can fall within the same tick.
  EXPECT_GE(clock.ticks(), a);
  EXPECT_GE(clock.milliseconds(), ms);
}

TEST(Environment, FakeAndProcessBackends) {
  platform::FakeEnvironment fake;
  EXPECT_FALSE(fake.get("X"));
  fake.set("X", "1");
  EXPECT_EQ(fake.get("X"), "1");
  // The final 1 overwrites a value already set, so the result does not depend on the environment
  // the tests started in.
  setenv("QUELM_TEST_VARIABLE", "yes", 1);
  EXPECT_EQ(platform::ProcessEnvironment().get("QUELM_TEST_VARIABLE"), "yes");
}

int answer() { return 42; }

TEST(Libraries, InProcessTablesServeSymbolsByName) {
  platform::InProcessLibraryLoader loader;
  loader.add("conv.so", {{"GetInterfacePtr", reinterpret_cast<void*>(&answer)}});
  auto lib = loader.open("conv.so");
  ASSERT_TRUE(lib);
  // The symbol comes back untyped, so the cast must match the signature of answer exactly.
  EXPECT_EQ(reinterpret_cast<int (*)()>(lib->symbol("GetInterfacePtr"))(), 42);
  EXPECT_EQ(lib->symbol("missing"), nullptr);
  EXPECT_FALSE(loader.open("other.so"));
  EXPECT_FALSE(platform::DlLibraryLoader().open("/nonexistent/lib.so"));
}

TEST(Libraries, TheProgramFolderEndsInASlash) {
  const std::string dir = platform::programDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

TEST(Notices, AreRecordedWithCaptionAndIcon) {
  platform::RecordingNotifier recorder;
  platform::ScopedBackend<platform::Notifier> scoped(platform::notifierSeam(), recorder);
  platform::notifier().show("text", "CRASH", platform::NoticeIcon::error);
  const auto notices = recorder.notices();
  // Stops the test here if nothing was recorded, before the first element is read.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].caption, "CRASH");
  EXPECT_EQ(notices[0].icon, platform::NoticeIcon::error);
}

}  // namespace
