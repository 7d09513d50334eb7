// The name a multi-target fuzz program was run under: its link's file name after a prefix (fuzz_, fuzzseed_).
#pragma once

#include <cstddef>
#include <string_view>

// "dir/fuzz_lev1_entry" with prefix "fuzz_" -> "lev1_entry"; empty when the file name lacks the prefix.
inline std::string_view nameAfterPrefix(std::string_view program, std::string_view prefix) {
  const size_t slash = program.rfind('/');
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  if (!program.starts_with(prefix)) return {};
  program.remove_prefix(prefix.size());
  return program;
}
