// Seed corpus of the enemy definition fuzz target: the content's definitions, the tests' chains, loops, bad
// classes and target lists, hunters with their weapon keys, turrets' level values in range and out, each with level
// values and a generator's keys (parts split at NUL bytes: two ".enemy" texts, then "key=value;..." of the level
// entity).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quelm_paths.h"

namespace {

// Assembles seeds from inline definition texts and two definition files of the source tree, then
// writes each to a numbered file. The helper here reads a whole file unchanged, and gives an empty
// string when it can't be opened; the next one joins two texts and a property list into the form
// the target splits. The source tree therefore has to be readable when this runs, not only when it
// is built.
std::string file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both separators are written even when a part is empty, so the properties stay the third part:
// "a", "" and "k=v" give a, NUL, NUL, k=v. The count-and-character constructor is needed because a
// "\0" literal converts to an empty string.
std::string seed(const std::string& a, const std::string& b, const std::string& props) {
  return a + std::string(1, '\0') + b + std::string(1, '\0') + props;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Each definition names a base that appears further down, so following grunt means looking ahead
  // to soldier and then trooper. Health is set at both ends, 40.0 in grunt and 100.0 in trooper,
  // while class comes from trooper alone.
  const std::string chain =
      "grunt:\n baseType = soldier\n health = 40.0\n nearDist = \"near\"\nsoldier:\n baseType = trooper\n"
      " farDist = 640.0\ntrooper:\n class = \"bishop\"\n viewHor = 60.0\n viewVert = 90.0\n health = 100.0\n";
  const std::string content = file(std::string(QUELM_SOURCE_DIR) + "/content/game/demo.enemy");
  const std::string room = file(std::string(QUELM_SOURCE_DIR) + "/tests/scenario/levels/enemy_room.enemy");
  // The room file serves once as second text and once as first. Other entries hold a pair of
  // definitions naming each other as base, a class differing from "bishop" only in its capital, a
  // list that is just a separator, and finally two empty texts with properties alone.
  const std::vector<std::string> seeds{
      seed(content, "",
           "name=guard;angle=90;farDist=-666;hitPercent=80;enemies=demo_guard;count=3;maxCount=4;"
           "spawnflags=5;#CD466179=320;#23480055=320"),
      seed(chain, room, "target1=nowhere;#986E8328=self.open;goodie1=12;goodie2=3;enemies=grunt/flyer;spawnflags=1"),
      seed("ping:\n baseType = pong\npong:\n baseType = ping\n", "", "enemies=ping"),
      seed("bad:\n class = \"Bishop\"\n", "", "enemies=bad"),
      seed(room, "", "#F11E9DDF=self.open/self;#57A90576=25;#F856B8F1=self;spawnflags=-666;enemies=walker"),
      seed(chain, "", "enemies=/"),
      seed("hostage:\n class = \"geisel\"\n health = 20.0\n", "",
           "typ=3;#77BCC753=4;#BB0714DD=1;#02C2AAB0=self.open/self;enemies=hostage"),
      seed("hostage:\n class = \"geisel\"\n", "", "typ=-7;#77BCC753=99;#02C2AAB0=nowhere;enemies=hostage"),
      seed("hunter:\n class = \"hunter\"\n health = 60.0\n nearDist = 64.0\n", "",
           "#7120440B=3;waffe1=6;ammo1=3;waffe2=2;ammo2=20;waffe3=7;enemies=hunter"),
      seed("hunter:\n class = \"hunter\"\n", "", "#7120440B=-1;waffe1=99;ammo1=-5;waffe3=5;enemies=hunter"),
      seed(content, "",
           "position=3;angle=90;health=150;farDist=40;#B4DC92CA=2;#F872A5BD=3;#F7FDD39D=5;#AB07966C=4;"
           "weaponSpeed=50;weaponDamage=7;#C048A984=2;viewHor=60;viewVert=0;#A72E2356=80;activateDist=100;"
           "rotateSpeed=10;groesse=1;enemies=bishop"),
      seed("", "",
           "position=-7;angle=-2147483648;health=-41;farDist=-2147483647;#B4DC92CA=-1;#F872A5BD=2147483647;"
           "#F7FDD39D=-5;#AB07966C=1000000;weaponSpeed=-35;viewHor=abc;viewVert=;rotateSpeed=0;activateDist=31"),
  };
  int n = 0;
  // Numbers follow the list order, so a seed inserted in the middle renames all later files;
  // append new ones to keep names stable.
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(s.data(), std::streamsize(s.size()));
  return 0;
}
