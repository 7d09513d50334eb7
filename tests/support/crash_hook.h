// Test support: a fatal-error hook that throws, so fatal paths can be tested in the test process.
#pragma once

#include "tools/lib/bit/engine_session.h"

namespace testsupport {

// Thrown by the test hook in place of ending the process; what() is the fatal message.
using CrashError = tools::FatalError;

// Points D_crash at a function that formats the message and throws CrashError; restores on destruction.
using ThrowingCrashHook = tools::ThrowOnFatal;

}  // namespace testsupport
