// cutinfo's work: a cut-scene payload through the engine's validation, then its header, objects, each frame's
// updates and events, or the interpolated channels at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tools {

// Header, initial objects and every frame's decoded updates and events. Faults are fatal, naming entry id.
void cut1Describe(std::span<const uint8_t> payload, std::ostream& out, uint32_t id = 0);
// The channels of every object at time seconds, interpolated as the player does.
void cut1DescribeAt(std::span<const uint8_t> payload, double seconds, std::ostream& out, uint32_t id = 0);
// cutinfo [--at SECONDS] <payload file>, or [--at SECONDS] ID CONTAINER... (the entry of the merged
// containers); 0 valid, 1 missing or rejected, 2 usage.
int cutinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
