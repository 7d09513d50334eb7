// cutinfo's work: a cut-scene payload through the engine's validation, then its header, objects, each frame's
// updates and events, or the interpolated channels at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tools {

// Header, initial objects and every frame's decoded updates and events.
void cut1Describe(std::span<const uint8_t> payload, std::ostream& out);
// The channels of every object at time seconds, interpolated as the player does.
void cut1DescribeAt(std::span<const uint8_t> payload, double seconds, std::ostream& out);
// cutinfo [--at SECONDS] <payload file>; 0 valid, 1 rejected, 2 usage.
int cutinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
