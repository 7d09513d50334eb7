// Seed corpus of the event entities' fuzz target: light styles, ambient and cue sounds, fog spheres, a material
// swap, shakers, info, countdown, cut scene, goals, dialogs with sample bases and long lines, an exit, flies.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // First byte of a line modulo 16 picks the class: '0' light_sl, '1' func_ambient, '2' func_cue_sounds,
  // '3' func_fog, '4' func_material, '5' func_shaker, '6' func_screen_shaker, '7' func_info, '8' func_countdown,
  // '9' func_cut_play, ':' func_goal, ';' func_dialog, '<' func_exit, '=' func_fliegen, '>' trigger_and,
  // '?' func_goodiegen.
  const std::vector<std::string> seeds{
      "0 style=1;name=a\n0 style=2\n0 style=20\n0 style=23\n0 style=30\n0 style=7\n",
      "1 sample=5;origin=0 0 0\n1 sample=6;radius=0;fade=0;vol=-300\n2 bit=0x20000042;vol=-100\n",
      "3 dens=10;radius=64;r=50;g=20;b=100;origin=64 64 -32\n3 dens=0\n3 dens=-5;radius=-1e40\n",
      "4 name=pane;#0DD56109=cracked;#25EFAE9A=glass;#17208748=t\n> name=t\n",
      "5 spawnflags=1;#89D3AD61=32;#6611C65F=-64;#8D267D5C=1e39;sounds=300\n6 dauer=20;staerke=15\n",
      "7 text=Die Tuer klemmt;sample=9\n8 start=3;#17208748=t\n8 start=-2;spawnflags=1\n> name=t\n",
      "9 bit=3\n: text=Finde den Ausgang\n: text=\n",
      "; #433A0873=0x20001000;text1=05 K Achtung;text2=07 S Gut.;#2BA6F30B=0.5;#79244A6C=2\n",
      "; #433A0873=zz;text1=ab;text2=99 D " + std::string(200, 'x') + ";#2BA6F30B=-1;spawnflags=64\n",
      "; text1=01 R Wir muessen den Reaktor abschalten bevor die Wachen zurueckkommen\n",
      "< origin=0 0 0;spawnflags=64;#2021ADC7=16\n= radius=64;origin=0 0 0\n= radius=0\n",
      "? count=3;spawnflags=65520;delay=0;#CD466179=64;#66463E85=-2\n? count=-5;spawnflags=4\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
