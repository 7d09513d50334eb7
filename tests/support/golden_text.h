// Test support: a text compared with its golden file. Text must match exactly, numbers within 0.01; with
// UPDATE_GOLDENS=1 in the environment the golden is rewritten. A mismatch names the first line that differs and
// leaves the text beside the golden as NAME.actual.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Empty when `got` matches the golden (or the golden was rewritten), else what differs.
std::string compareGoldenText(const std::filesystem::path& golden, std::string_view got);

// True when the two lines are equal outside their numbers and each pair of numbers lies within `tolerance`.
bool goldenLinesMatch(std::string_view want, std::string_view got, double tolerance = 0.01);

}  // namespace testsupport
