// Seed corpus of the host input fuzz target: event files in every accepted form and a few refused ones.
#include <cstdio>
#include <fstream>
#include <string>

// Writes each event text to a numbered file in the given folder, in binary mode so that the CR LF
// ends and the single byte \xe4 reach the target unchanged.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Neighbouring values sit in separate files, such as mouse 100000 and 100001, button 3 and 4, or
  // pad button 14 and 15, so one line's outcome can't hide the other's.
  const std::string seeds[] = {
      "# a run\n0 focus 1\n3 key 1\n5 text hello world\n7 focus 0\n8 focus 1\n9 quit\n",
      "10 key 221\r\n10 text +\xe4 trig*\r\n11 key 28\r\n",
      "1 key 256\n",
      "x quit\n",
      "2 text\n",
      "0 down 200\n4 mouse -25 7\n4 button 0 down\n6 button 0 up\n9 up 200\n10 down 68\n11 up 68\n",
      "1 mouse 100000 -100000\n2 button 3 up\n3 down 1\n",
      "1 mouse 100001 0\n",
      "1 button 4 down\n",
      "1 down 0\n",
      "0 pad leftx -1\n0 pad lefty 0.75\n2 pad righttrigger 1\n2 pad button 0 down\n4 pad button 14 up\n",
      "1 pad rightx 1.5\n",
      "1 pad button 15 down\n",
      "1 pad wheel 0\n",
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
