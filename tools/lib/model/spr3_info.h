// Tools: listings of model entries (every table, op words decoded) and the mdlc / mdlinfo command lines.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "math/xvector.h"
#include "model/xspr3_format.h"

namespace tools {

// Decodes an op word: "translate y 12.5", "rotate x 0.3", "variable slot 3 (word 0x...)", "face camera", "skip".
std::string spr3DescribeOp(uint32_t word);
std::string spr3DescribeObj3(const CXobj3View& v);
// With at: the frame current at that time and every marker's position with the object at the origin.
std::string spr3DescribeSpr3(const CXspr3View& v, std::optional<float> at = std::nullopt);

// mdlc <description.txt> <output.bit>: 0 on success, 1 with a message on a description error.
int mdlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// A model drawn once at the origin through the recording driver, seen from eye with the angles: its draw calls,
// triangles, state changes and the driver log.
std::string spr3DrawReport(uint32_t id, bool animated, float time, const CXvec3& eye, const CXvec3& angles);
// mdlinfo [--at <t>] <file.bit> [<hex id>]: validates each model entry by the engine's load pass and lists it.
// With --draw <hex id> [--eye x,y,z] [--angles a,b,c] that model is drawn instead (spr3DrawReport).
int mdlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
