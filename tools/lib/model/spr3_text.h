// Model descriptions: the text format that mdlc compiles into model entries. Engine units and axes (y down).
//
// One item per line, indentation is free; items belong to the last mesh, figure or sequence. A word of '#' and eight
// hex digits (before a blank or the line's end) is a key; any other '#' starts a comment.
//   mesh <hex id> <name>
//     billboard
//     material <name> [texture=<hex>] [flags=<hex>] [colour=r,g,b] [alpha=<f>] [key=<hex>]
//     texset <hex key> [packed]
//     lod <switch size|inf>               (starts a level of detail; its shapes follow)
//     share <lod index>                   (a level of detail sharing an earlier one's sub-object records)
//     box x0 y0 z0 x1 y1 z1 [shape options]      wedge x0 y0 z0 x1 y1 z1 [..]
//     cylinder <radius> <height> <segments> [..]  sphere <radius> <level 0..3> [..]  quad <width> <height> [..]
//       shape options: material=<name> format=<32|16|10> smooth|flat   (each shape is one sub-object);
//       a box with "faces" gives each face its own four vertices and texture coordinates (a textured crate)
//     collide <id> x y z <radius>
//   figure <hex id> <name>
//     rate <frames a second>
//     uses <mesh name or hex id> [group=<0..15>]   (the next mesh slot; a group a hide mask can take out)
//     part <name> <parent|-> mesh=<name or slot> [sub=<n>] [tex=<n>] [alpha=<n>] [t=x,y,z] [r=x,y,z] [s=<f>]
//                                         [var=<n>]   (turned after its keys by the figure's variable n, counted
//                                                      from 0 in the order the 'variable' lines give them)
//     root <name> <parent|-> [t=x,y,z]
//     check <name> <parent|-> key=<n> radius=<f> [t=x,y,z]
//     callback <name> <parent|-> key=<n> [t=x,y,z]
//     merge <name> <parent|-> key=<n> arg=<n> [t=x,y,z]
//     variable <hex key> op=<hex>         (op: 0x10 | axis << 1 turns about x, y or z by the caller's value)
//     sequence <name|#key> [at=<seconds>] length=<seconds> [flags=<hex>]
//                                         (a name's key is its CRC-32; '#' and eight hex digits give the key itself;
//                                          at= places its start on the timeline, else it follows the one before;
//                                          sequences may leave gaps but not overlap, and keys are not repeated)
//       key <part> <tx|ty|tz|rx|ry|rz|s> <time> <value>   (rotations in degrees)
//       shot <time>
//       sound <time> <hex id> [value=<f>] [flags=<hex>]
//   alias <hex id> <figure name or 0x id>  (a figure above stored again under another id)
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

class Spr3TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ModelEntry {
  uint32_t id = 0;
  std::string name;
  bool figure = false;  // spr3, else obj3
  Bytes data;           // the entry data
};

// Throws Spr3TextError "line <n>: ..." for a line it cannot read or a model the builders reject.
std::vector<ModelEntry> spr3ParseDescription(std::string_view text);

// The stored entries (kind 9/17 or 7/15) for a container.
std::vector<BitEntry> spr3Entries(const std::vector<ModelEntry>& models);

}  // namespace tools
