// The level tools' command lines over the builder, the text reader, the engine's validation and the checks.
#include "tools/lib/lev1_cli.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "base/xlev1_format.h"
#include "debug/lib/libmain.h"
#include "tools/lib/lev1_info.h"
#include "tools/lib/lev1_text.h"

namespace tools {
namespace {

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// A fatal error of the engine's validation, caught so the tool can report it and exit.
struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void throwFatal(const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  throw Fatal(text);
}
class FatalHook {
 public:
  FatalHook() : previous_(D_crash) { D_crash = throwFatal; }
  ~FatalHook() { D_crash = previous_; }

 private:
  void (*previous_)(const char*, ...);
};

std::string stem(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

}  // namespace

int lvlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: lvlc <description.txt> <output prefix>\n";
    return 2;
  }
  std::vector<uint8_t> text;
  if (!readFile(args[0], text)) {
    err << "lvlc: cannot read " << args[0] << "\n";
    return 1;
  }
  try {
    const Lev1Builder builder =
        lev1ParseDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    const Lev1Output level = builder.build();
    bool ok = writeFile(args[1] + ".lev", level.level) && writeFile(args[1] + ".ent", level.entities);
    for (const Lev1Lightmap& lm : level.lightmaps) {
      char name[32];
      std::snprintf(name, sizeof name, ".%08x.lmr", lm.id);
      ok = ok && writeFile(args[1] + name, lm.raw);
    }
    if (!ok) {
      err << "lvlc: cannot write " << args[1] << ".*\n";
      return 1;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%08x", builder.levelId());
    out << args[0] << ": level #" << id << ", " << level.level.size() << " bytes of level, " << level.entities.size()
        << " bytes of entities, " << level.lightmaps.size() << " lightmaps\n";
  } catch (const Lev1Error& e) {
    err << args[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int lvlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool check = false;
  std::vector<std::string> files;
  for (const std::string& a : args) (a == "--check" ? check = true : (files.push_back(a), false));
  if (files.empty() || files.size() > 2) {
    err << "usage: lvlinfo [--check] <level.lev> [<entities.ent>]\n";
    return 2;
  }
  const std::string entityPath = files.size() == 2 ? files[1] : stem(files[0]) + ".ent";
  std::vector<uint8_t> levelBytes, entityBytes;
  if (!readFile(files[0], levelBytes)) {
    err << "lvlinfo: cannot read " << files[0] << "\n";
    return 1;
  }
  if (!readFile(entityPath, entityBytes)) {
    err << "lvlinfo: cannot read " << entityPath << "\n";
    return 1;
  }
  // The engine reads levels 4-byte aligned.
  std::vector<uint32_t> aligned((levelBytes.size() + 3) / 4);
  std::memcpy(aligned.data(), levelBytes.data(), levelBytes.size());
  const std::span<uint8_t> level(reinterpret_cast<uint8_t*>(aligned.data()), levelBytes.size());
  try {
    FatalHook hook;
    GLlev1Validate(0, level);
    const CXlev1View view(level);
    GLlev1CheckVersion(view.header());
    GLlev1ValidateEntities(kLev1EntityIdOffset, entityBytes, view);
    out << lev1Describe(view, CXlev1EntityView(entityBytes));
    if (check) {
      const std::vector<std::string> problems = lev1Check(view);
      for (const std::string& p : problems) err << "lvlinfo: " << p << "\n";
      if (!problems.empty()) return 1;
      out << "check: ok\n";
    }
  } catch (const Fatal& e) {
    err << "lvlinfo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
