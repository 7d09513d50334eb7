// Cut-scene descriptions: the text format bitmake's cutscene maker reads into a cut-scene builder. Engine units
// and axes (y grows downwards), angles in degrees, times in seconds.
//
// One item per line, '#' starts a comment, indentation is free; set, key, model and sound belong to the last
// object:
//   cutscene <hex level id>                 (the level L the scene plays in; its entities are L + 256)
//   frames <count>                          (the length; unset, the frame after the last key or sound)
//   preload <hex id>                        (an id for the preload walk besides those the objects use)
//   object <name> <type> [parent=<name>] [part=<n>]
//     types: model (0), camera (1), light (2), sound (3), entity (4), layer (5) or a number; a child hangs on its
//     parent's part callback of key part
//   model <hex id>                          (channel id from the start: the model, or the sample of sound)
//   set <channel> <value>                   (the value at the start)
//   key <channel> <seconds> <value> [jump]  (linear from the previous key, or a jump to it; an integer channel
//                                            always jumps)
//   sound <seconds>                         (plays the object's sample)
// Channels: a number 0-62 or a name: x y z (0-2, a layer object's r g b), rx ry rz (6-8), sx sy sz (9-11),
// time (12, animation), near far (13, 14); integers id (48), part (49), shown (50), layer (51), parent (52),
// camera1 camera2 (53, 54), entity (55), lightflags (56). An integer value is decimal, "0x" hex, or the name of
// an earlier object (its index).
#pragma once

#include <stdexcept>
#include <string_view>

#include "tools/lib/cutscene/cut1_builder.h"

namespace tools {

class Cut1TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest scene a description may ask for, in seconds.
inline constexpr double kCut1TextMaxSeconds = 300;

// Throws Cut1TextError "line <n>: ..." for a line it cannot read.
Cut1Builder cut1ParseDescription(std::string_view text);

}  // namespace tools
