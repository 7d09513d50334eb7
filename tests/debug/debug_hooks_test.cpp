// Debug hooks: crash callbacks, fatal messages, the control word and the developer library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/lib/libmain.h"
#include "debug/lib/libmain_internal.h"
#include "quelm_paths.h"

namespace {

// Checks the debug hooks by their visible effects: callbacks append their names to one shared
// list, log output is captured from stderr, and fatal paths run in child processes. The hooks are
// global function pointers that some tests rebind, so the fixture restores the fallbacks before
// and after each test. The list is emptied in SetUp, which lets a test compare it whole.
std::vector<std::string> calls;
void early1() { calls.push_back("early1"); }
void early2() { calls.push_back("early2"); }
void late1() { calls.push_back("late1"); }
void late2() { calls.push_back("late2"); }

class DebugHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    debughooks::resetToFallbacks();
    calls.clear();
  }
  void TearDown() override {
    debughooks::resetToFallbacks();
    // A full mask with no bits zeroes the control word, so an output bit set by one test does not
    // reach the next. The reset comes first so that this call goes to the fallback and not to a
    // bound library.
    D_ctrl(~0u, 0);
  }
};

TEST_F(DebugHooks, EarlyCallbacksRunBeforeLateOnesInListOrderAndTheListEmpties) {
  D_addcrash(late1, "late1", false);
  D_addcrash(early1, "early1", true);
  D_addcrash(late2, "late2", false);
  D_addcrash(early2, "early2", true);
  debughooks::runCrashCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"early1", "early2", "late1", "late2"}));
  EXPECT_EQ(debughooks::crashCallbackCount(), 0);
}

TEST_F(DebugHooks, RegisteringTwiceKeepsOneEntryWithTheFirstFlag) {
  D_addcrash(late1, "a", false);
  D_addcrash(early1, "b", true);
  // Had this second flag counted, late1 would run in the early pass, ahead of early1, and the
  // expected order would be reversed.
  D_addcrash(late1, "a again", true);
  EXPECT_EQ(debughooks::crashCallbackCount(), 2);
  debughooks::runCrashCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"early1", "late1"}));
}

TEST_F(DebugHooks, RemovingMovesTheLastEntryIntoTheGapAndUnknownRemovalChangesNothing) {
  D_addcrash(late1, "1", false);
  D_addcrash(late2, "2", false);
  D_addcrash(early1, "3", false);
  D_removecrash(early2);
  EXPECT_EQ(debughooks::crashCallbackCount(), 3);
  // The list late1, late2, early1 becomes early1, late2. All three were registered as late, so the
  // run order shows the list order; a removal that shifted entries down would give late2, early1.
  D_removecrash(late1);
  EXPECT_EQ(debughooks::crashCallbackCount(), 2);
  debughooks::runCrashCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"early1", "late2"}));
}

// Each generated callback stores a different number here, which keeps the bodies distinct so that
// they cannot be folded into one address and then be dropped as duplicates.
volatile int sink = 0;
void noop() {}
std::vector<void (*)()> distinctCallbacks() {
  // 101 distinct addresses: lambdas without captures each get their own function.
  std::vector<void (*)()> fns;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (fns.push_back(+[] { sink = int(I); }), ...);
  }(std::make_index_sequence<101>{});
  return fns;
}

TEST_F(DebugHooks, TheHundredFirstCallbackIsRefused) {
  const auto fns = distinctCallbacks();
  for (auto fn : fns) D_addcrash(fn, "many", false);
  EXPECT_EQ(debughooks::crashCallbackCount(), debughooks::kMaxCrashCallbacks);
  // Freeing one place and filling it again shows that a full table still accepts callbacks after a
  // removal.
  D_removecrash(fns[0]);
  D_addcrash(noop, "after", false);
  EXPECT_EQ(debughooks::crashCallbackCount(), debughooks::kMaxCrashCallbacks);
}

TEST_F(DebugHooks, ControlWordSetsOnlyTheMaskedBitsAndReturnsTheOldWord) {
  struct Case {
    unsigned start, mask, bits, expected;
  } const cases[] = {
      {0x0000, 0x100, 0x100, 0x0100},
      {0x0110, 0x100, 0x000, 0x0010},
      {0x00FF, 0x0F0, 0x0A0, 0x00AF},
      {0x1234, 0x000, 0x000, 0x1234},
  };
  // The new word is the old one without the masked bits, plus the given bits: 0x00FF with mask
  // 0x0F0 and bits 0x0A0 gives 0x000F | 0x00A0 = 0x00AF. A call with 0, 0 changes nothing and so
  // serves as a read.
  for (const Case& c : cases) {
    D_ctrl(~0u, c.start);
    EXPECT_EQ(D_ctrl(c.mask, c.bits), c.start);
    EXPECT_EQ(D_ctrl(0, 0), c.expected);
  }
}

TEST_F(DebugHooks, MessagesAreFormattedOnlyWhenTheyHoldAPercentSign) {
  EXPECT_EQ(debughooks::formatMessage("plain text"), "plain text");
  EXPECT_EQ(debughooks::formatMessage("value %d of %s", 7, "x"), "value 7 of x");
}

TEST_F(DebugHooks, LogLinesAreSilentUntilTheOutputBitIsSet) {
  testing::internal::CaptureStderr();
  D_safelog("hidden %d\n", 1);
  D_ctrl(kDctrlLogOutput, kDctrlLogOutput);
  D_safelog("shown %d\n", 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 2\n");
}

using DebugHooksDeath = DebugHooks;

TEST_F(DebugHooksDeath, CrashRunsCallbacksShowsTheMessageAndExits250) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Registration happens inside the lambda, so it takes place in the child process and leaves the
  // parent's callback table alone.
  auto crashWithCallbacks = [](const char* message) {
    D_addcrash(+[] { fputs("late-callback\n", stderr); }, "late", false);
    D_addcrash(+[] { fputs("early-callback\n", stderr); }, "early", true);
    D_crash(message, 42);
  };
  EXPECT_EXIT(crashWithCallbacks("fatal %d"), testing::ExitedWithCode(250),
              "early-callback\nlate-callback\n(.|\n)*CRASH: fatal 42");
  EXPECT_EXIT(crashWithCallbacks("no format here"), testing::ExitedWithCode(250), "CRASH: no format here");
}

TEST_F(DebugHooksDeath, ACrashInsideACrashCallbackLogsBothAndExits250) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto crashTwice = [] {
    D_addcrash(+[] { D_crash("second %s", "crash"); }, "recursing", true);
    D_crash("first %s", "crash");
  };
  // The pattern needs both messages in this order, and the exit code shows that the nested crash
  // ends the process instead of running the callback again without end.
  EXPECT_EXIT(crashTwice(), testing::ExitedWithCode(250), "first crash(.|\n)*second crash");
}

TEST_F(DebugHooks, ADeveloperLibraryRepointsAllFiveHooks) {
  ASSERT_TRUE(debughooks::bindLibrary(DEBUGLIB_DIR "debug_full.so"));
  // This value comes from the library's own control function, which proves that D_ctrl was
  // repointed; the other four are compared by address.
  EXPECT_EQ(D_ctrl(0, 0), 0x5150u);
  EXPECT_NE(D_safelog, &debughooks::safelog);
  EXPECT_NE(D_crash, &debughooks::crash);
  EXPECT_NE(D_addcrash, &debughooks::addcrash);
  EXPECT_NE(D_removecrash, &debughooks::removecrash);
}

TEST_F(DebugHooks, AMissingLibraryKeepsTheFallbacks) {
  // A file that cannot be loaded is an ordinary false result, unlike a loaded library that lacks
  // an export, which is fatal.
  EXPECT_FALSE(debughooks::bindLibrary(DEBUGLIB_DIR "no_such_library.so"));
  EXPECT_EQ(D_crash, &debughooks::crash);
}

TEST_F(DebugHooksDeath, ALibraryWithoutAnExportEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(debughooks::bindLibrary(DEBUGLIB_DIR "debug_partial.so"), testing::ExitedWithCode(250),
              "D_ctrl not found");
}

}  // namespace
