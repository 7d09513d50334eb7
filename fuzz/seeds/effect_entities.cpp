// Seed corpus of the effect entity fuzz target: emitters of every kind placed by name, with angles and pitches,
// welding sparks of every colour, counts and directions, some that end fatally (no name, a prefixed name),
// exploding crates alone, in a chain, pushable, without a model and far outside the room, and the effect entities:
// sprite boxes, loop sprites and blasts with debris, rising and falling water, a lens, force fields of each shape.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // First byte of a line modulo 8: the class ('0' func_particle, '1' partikel_schweiss, '2' explobox,
  // '3' func_effect, '4' func_specfx, '5' high_water, '6' lens_refl, '7' ffield).
  const std::vector<std::string> seeds{
      "0 effekt=steam2;origin=64 64 -32;angle=90;pitch=-30\n",
      "0 effekt=steam4;origin=0 0 0\n0 effekt=steam3\n0 effekt=steam_interrupt;angle=400\n",
      "0 effekt=dummy\n0 effekt=testeffekt\n0 effekt=laserschuss\n",
      "0 effekt=blut_trails_soft\n0 effekt=blut_trails\n0 effekt=kopf_ab\n0 effekt=blut_wunde\n",
      "0 effekt=steam_explosion\n0 effekt=bubbles_int\n0 effekt=bubbles_hi\n0 effekt=bubbles_single\n"
      "0 effekt=bubbles\n0 effekt=bubbles_single_single\n",
      "1 name=weld;farbe=0;anzahl=0;origin=32 32 -64\n",
      "1 name=weld2;farbe=5;anzahl=40;richtung=1;#FC3AEE7A=1\n",
      "1 name=a_name_much_longer_than_the_thirty_two_characters_it_keeps;farbe=-3;anzahl=-7\n",
      "1 anzahl=99999999;farbe=2147483647\n",
      "0 origin=0 0 0\n",
      "0 effekt=part_steam2\n",
      "0 effekt=steam2;origin=1e30 -1e30 1e30;angle=-2147483648;pitch=2147483647\n",
      "2 type=0;health=20;origin=64 64 -32\n",
      "2 type=0;health=20;origin=64 64 -32\n2 type=1;health=20;origin=128 64 -32\n2 type=0;origin=192 64 -32\n",
      "2 type=1;verschiebbar=1;health=-5;damage=7;position=3;origin=32 32 -64;angles=0 45 0\n",
      "2 type=7;origin=64 64 -32\n2 origin=64 64 -32;health=2147483647\n",
      "2 type=0;origin=1e30 -1e30 1e30\n0 effekt=steam_explosion;origin=64 64 -32\n2 type=1;origin=64 64 -32\n",
      "3 origin=32 64 -96;deltax=64;deltay=16;deltaz=8;effect=1;sound=5;scale=5\n3 sound=7\n",
      "3 effect=2147483647;deltax=-2147483648;scale=-1\n",
      "4 origin=32 64 -96;bitnr=64800;#CD390785=1;#9231A2CE=50\n4 damaged=40;#18E53883=1;origin=64 64 -32\n",
      "4 damaged=-7;bitnr=-1;#9231A2CE=2147483647\n",
      "5 start=0;ende=320;speed=32;#38BB14B3=1\n5 start=320;ende=0;speed=-5\n5 start=64;ende=64\n",
      "5 start=2147483647;ende=-2147483648;speed=2147483647;#38BB14B3=1\n",
      "6 origin=64 64 -96\n6 origin=0 0 0\n6\n",
      "7 origin=64 64 -32;radius=64;#62D240A0=1;#E96AE5ED=1;dir_z=96;aktiv=1\n"
      "7 #5D178767=32;#2A10B7F1=32;#B319E64B=32;dir_x=64;falloff=999;gravity=1\n",
      "7 radius=-64;#62D240A0=1;dir_y=-2147483648;aktiv=1\n7 aktiv=1\n7 aktiv=1\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
