// Seed corpus of the installer-expression fuzz target: every term, operator and form.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string seeds[] = {
      "7 + 1",
      "a*3/0",
      "-0x7FFFFFFF-a",
      "\"x\"+A+B",
      "(a?\"on\":\"off\")",
      "((1+2)*(3-4))/b",
      "$b(0xA0001000,\"data\\x.bit\")",
      "017+0x1F-99999999999",
      "A+a",
      "\"unclosed",
      std::string(201, '(') + "1",  // one past the nesting bound
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  return 0;
}
