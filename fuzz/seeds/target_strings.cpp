// Seed corpus of the target string fuzz target: small circuits of logic triggers and global entities with lists,
// masters, owners, target positions, lock bits, times and counts, and a few that end fatally.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // First byte of a line modulo 8: the class ('0' trigger_and, '1' trigger_or, '2' delay, '3' count, '4' random,
  // '5' sequence, '6' global_entity, '7' plain).
  const std::vector<std::string> seeds{
      "0 name=and;spawnflags=15;trig=lamp.open/self.set0\n7 name=lamp\n",
      "1 name=or;trig=a/b.close;spawnflags=4\n7 name=a\n7 name=b\n",
      "2 name=d;delay=0;trig=d\n",
      "3 name=c;n=2;trigless=x.open;trigeq=x.lock;#49B22C4D=x.unlock\n6 name=x;spawnflags=64\n",
      "4 name=r;prob=50;spawnflags=1;trig=r.stop\n",
      "5 name=s;time0=20;trig0=t;time1=5;trig1=t.open;time2=-3;trig2=nobody;#723B5AB4=-1\n7 name=t\n",
      "6 name=door;#17208748=lamp.open;#BA0E7F93=lamp;#34DF9FE2=lamp.lock;#9F427B46=lamp.unlock;owner=lamp;"
      "master=hub\n6 name=hub\n7 name=lamp\n",
      "6 name=lift;target_position=p1\n7 name=p1;target_position=p2;speed=64\n7 name=p2;target_position=p1\n",
      "6 name=e;#DBEF810D=17;#6C2423EC=3;#5C4252AA=3;#519EFDBE=255;#D5517F45=1;#E3BFE4A7=5\n",
      "0 name=bad;trig=a.b.c\n7 name=a.b\n",
      "0 name=bad;trig=nobody\n",
      "6 name=m;master=m\n6 name=n;owner=n\n",
      "0 trig=/./././\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
