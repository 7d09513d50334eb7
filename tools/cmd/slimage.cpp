// slimage: prints a saved world image (a raw image file or a settings-store value file holding one): its
// objects (class, size, state), vectors and fix-ups, and the check's verdict against the linked classes; a value
// file's checksum is checked first.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "script/xsl_cpp.h"
#include "tools/lib/text/command_line.h"

namespace {

const char* kindName(uint32_t kind) {
  static const char* const names[] = {"ref in object", "ref in vector", "vector in object", "vector in vector"};
  return kind < 4 ? names[kind] : "?";
}

// The image words of the file: raw when its first word counts it, else the data of a store value file.
bool imageWords(const std::vector<unsigned char>& file, const char* path, std::vector<uint32_t>& words) {
  words.assign(file.size() / 4, 0);
  if (!words.empty()) std::memcpy(words.data(), file.data(), words.size() * 4);
  if (file.size() % 4 == 0 && !words.empty() && size_t(words[0]) + 1 == words.size()) return true;
  unsigned size = 0, type = 0;
  GLregistryDecode(file.data(), file.size(), path, nullptr, &size, &type);
  std::vector<uint32_t> data((size + 3) / 4 + 1);
  unsigned room = unsigned(data.size() * 4);
  if (!GLregistryDecode(file.data(), file.size(), path, data.data(), &room, &type)) return false;
  data.resize(room / 4);
  // A stored save ends with the CRC-32 of the image before it.
  if (data.size() < 2 || GLslcppImageCrc(data.data(), data.size() - 1) != data.back()) {
    std::printf("fault: %s: its checksum does not match its image\n", path);
    return false;
  }
  data.pop_back();
  words = std::move(data);
  return true;
}

void print(const std::vector<uint32_t>& w, const TXslImageLayout& l) {
  std::printf("image: %zu words\n", w.size());
  for (size_t i = 0; i < l.objects.size(); ++i) {
    const TXslImageObject& o = l.objects[i];
    const TXslClass* c = GLslcppClass(o.classIndex);
    const char* state = GLslIdGetFromCRC32(w[o.pos + 1 + 5]);
    std::printf("object %zu: %s, %u words, state %s, state time %g\n", i, c ? c->name.c_str() : "?", o.size,
                state ? state : "?", double(reinterpret_cast<const float&>(w[o.pos + 1 + 2])));
  }
  for (size_t j = 0; j < l.vectors.size(); ++j) {
    const TXslImageVector& v = l.vectors[j];
    std::printf("vector %zu: stride %u, capacity %u, count %u\n", j, v.stride, v.capacity, v.count);
  }
  for (size_t k = 0; k < l.fixups.size(); ++k) {
    const TXslImageFixup& f = l.fixups[k];
    const bool inObject = f.kind == 0 || f.kind == 2, toObject = f.kind == 0 || f.kind == 1;
    std::printf("fixup %zu: %s: %s %u word %u -> %s %u\n", k, kindName(f.kind), inObject ? "object" : "vector",
                f.container, f.offset, toObject ? "object" : "vector", f.target);
  }
}

}  // namespace

int run(int argc, char** argv) {
  if (argc != 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
    std::fprintf(stderr,
                 "usage: slimage <image file or settings value file>\n"
                 "  see docs/modding.md\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "slimage: %s cannot be read\n", argv[1]);
    return 2;
  }
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> words;
  if (!imageWords(file, argv[1], words)) {
    std::printf("fault: %s is neither an image nor a settings value\n", argv[1]);
    return 1;
  }
  GLslcppInit();
  TXslImageLayout layout;
  const bool ok = GLslcppImageCheck(nullptr, words.data(), words.size(), layout);
  print(words, layout);
  if (!ok) {
    std::printf("fault: %s\n", layout.fault.c_str());
    return 1;
  }
  std::printf("ok\n");
  return 0;
}

int main(int argc, char** argv) {
  return tools::guardReads("slimage", {argv + 1, argv + argc}, std::cerr, [&] { return run(argc, argv); });
}
