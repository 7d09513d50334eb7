// Tools: what every command-line tool does alike: options told from file names, and a fatal engine error
// reported once as "tool: what" with exit code 1 (bad usage exits with 2).
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

namespace tools {

inline constexpr int kExitBadInput = 1;
inline constexpr int kExitBadUsage = 2;

// True for an argument that reads as an option ("-x", "--help"); a lone "-" and names that start otherwise are
// file names.
bool isOption(std::string_view arg);

// Runs a tool's body with fatal engine errors thrown; one that happens is written to err as "tool: what" and
// gives kExitBadInput.
int runTool(const char* tool, std::ostream& err, const std::function<int()>& body);

// Runs a tool's main; a file read that fails under it is written to err as one line and gives kExitBadInput
// instead of an abort: "tool: NAME: is a folder" when an argument names a folder (reading one throws), else
// "tool: read error (what)".
int guardReads(const char* tool, std::span<char* const> args, std::ostream& err, const std::function<int()>& body);

}  // namespace tools
