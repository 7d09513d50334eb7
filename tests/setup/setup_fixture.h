// Installer tests: parsing a script from bytes, and checking a fatal error's message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "setup/lib/setup_inf.h"
#include "support/crash_hook.h"
#include "quelm_paths.h"

namespace setuptest {

inline setup::SetupScript parse(const std::string& bytes, unsigned language = setup::kLanguageEnglish) {
  setup::SetupScript script;
  setup::ParseSetupInfBytes(bytes, script, language);
  return script;
}

// The one command of a code line written without its "c" (such as l1"*.*").
inline setup::ScriptLine codeLine(const std::string& text) { return parse("c" + text + "\r\n").program.at(0); }

// The fatal message a call ends with, or "(no fatal error)".
inline std::string fatalOf(const std::function<void()>& call) {
  const testsupport::ThrowingCrashHook hook;
  try {
    call();
  } catch (const testsupport::CrashError& error) {
    return error.what();
  }
  return "(no fatal error)";
}

inline std::string fixtureFolder(const std::string& name) {
  return std::string(QUELM_SOURCE_DIR) + "/tests/setup/fixtures/" + name;
}

}  // namespace setuptest
