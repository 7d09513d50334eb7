// Level descriptions: the text format that lvlc compiles, read into a level builder.
//
// One item per line, '#' starts a comment (but see the property keys below); coordinates are editor axes and units (a b
// c becomes the engine point (a/32, -c/32, b/32); lengths are divided by 32):
//   level <hex id>       (the level's BIT id L; its entities go to L + 256)
//   lightmaps <first id> [half] [texel=<length>]
//   material <name> texture=<hex> [flags=<hex>] [group=<hex>] [friction=<f>] [sound=<n>] [alpha=<n>] [replace=<name>]
//   medium <name> [content=<n>] [fog=r,g,b] [start=<length>] [end=<length>] [force=a,b,c] [rain=<n>] [sample=<n>]
//          [params=<n>,<n>]
//   room <name> box x0 y0 z0 x1 y1 z1 material=<name> [wall=<length>] [medium=<name>]
//   room <name> wedge x0 y0 z0 x1 y1 z1 <+x|-x|+y|-y> material=<name> ...   (a ramp rising towards the side)
//   room <name> planes a,b,c,d a,b,c,d ... material=<name> ...   (a·x + b·y + c·z + d = 0, normals outward)
//   portal <room> <room> [width=<length>] [height=<length>] [door=<entity label>]
//   mirror <room> <+x|-x|+y|-y|+z|-z> material=<name> [width=<length>] [height=<length>]
//   solid <room> box x0 y0 z0 x1 y1 z1 material=<name> [group=<0..31>]   (the visibility group of its faces)
//   visgroup <viewer room> <room> mask=<hex>   (seen from the viewer, the room shows only these polygon groups)
//   light x y z [range=<length>] [intensity=<f>] [colour=r,g,b] [style=<0..255>] [flare=<hex>,<size1>,<size10>]
//   nav <name> x y z [values=<n>,<n>] [flags=<hex>]   (the point's flag word, the second value: 0x40 a hiding
//                                                       point, 0x02..0x10 content the point needs)
//   link <nav name> <nav name> [flags=<hex>] [width=<length>] [oneway]   (edge flags as the points' content bits)
//   entity <label> <class> [box x0 y0 z0 x1 y1 z1 material=<name> [inward]]   (inward: faces seen from inside)
//     <key> <value>      (indented lines after an entity: its properties, the value stored verbatim)
//     #<8 hex> <value>   (a property known only by its key, as "#FC3AEE7A 3"; exactly eight hex digits and a
//                         blank, indented, else the line is a comment)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/level/lev1_builder.h"

namespace tools {

// Throws Lev1Error "line <n>: ..." for a line it cannot read.
Lev1Builder lev1ParseDescription(std::string_view text);
// What a readable description likely gets wrong, one "line <n>: ..." each: a material drawn blended (flag 1) at
// the default alpha 255, which draws opaque unless its texture brings alpha.
std::vector<std::string> lev1DescriptionWarnings(std::string_view text);

// Editor axes to engine axes: (a, b, c) -> (a/32, -c/32, b/32).
CXvec3 lev1EditorPoint(float a, float b, float c);

}  // namespace tools
