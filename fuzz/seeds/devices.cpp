// Seed corpus of the device fuzz target: doors with delays, lips, angles and keys, buttons with materials, a lift on
// a path of positions, a fan on a pivot path, a teleport pair, a ladder, a dummy, and some that end fatally.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // First byte of a line modulo 12: the class ('0' func_door, '1' func_door_rotation, '2' func_button,
  // '3' func_button_rotation, '4' func_plat_pos, '5' func_plat, '6' func_rotation, '7' func_teleport,
  // '8' func_leiter, '9' func_SolidPosition, ':' func_dummy, ';' trigger_delay). Second byte modulo 5: the brush
  // ('0' a slab, '1' a lift slab, '2' a pad, '3' a fan, '4' none: a point in the room).
  const std::vector<std::string> seeds{
      "00 name=door;angle=90;speed=176;wait=1;delay=2;spawnflags=4\n",
      "00 name=door;angle=-1;lip=640;speed=0\n",
      "00 name=a;angle=90;speed=100;#8751D42C=0;#4503CC9C=1\n00 name=b;angle=90;master=a\n",
      "13 name=turn;angle=0;speed=900\n13 name=turn2;angle=90;#1F08FFC3=3;#EE865EDB=1;#F3D74898=hinge\n"
      "94 name=hinge\n",
      "20 name=button;materialon=metal;materialoff=stone;#5B22AB7E=1;#17208748=d\n;4 name=d;delay=1;trig=door.open\n"
      "03 name=door;angle=90\n",
      "33 name=rb;materialon=7;materialoff=glass;angle=-45\n",
      "51 name=lift;target_position=a;speed=64;accel=0.5;decel=0.5;spawnflags=20;wait=0\n"
      "44 name=a;target_position=b;speed=64\n44 name=b;target_position=c;spawnflags=2\n44 name=c;speed=0\n",
      "51 name=lift;target_position=a;spawnflags=0\n44 name=a;target_position=a\n",
      "51 name=lift;target_position=top;speed=-5;height=1e30\n44 name=top;spawnflags=2;wait=-1\n",
      "63 name=fan;y_rotation=120;target_position=p;spawnflags=4;#8400A1FC=0\n44 name=p;speed=64\n",
      "63 name=fan;x_rotation=1e9;z_rotation=-7;#8400A1FC=-1\n",
      "72 name=pad;targets=far/near;offline=5;spawnflags=2;#6C2423EC=1\n70 name=far;targets=pad\n74 name=near\n",
      "72 name=pad;targets=;offline=-1\n",
      "82 name=ladder\n:3 name=blink\n",
      "00 name=door;#F3D74898=nobody\n",
      "51 name=lift;target_position=nowhere\n",
      "00 name=x;angle=text;speed=huge;wait=;delay=-1e40;lip=NaN\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
