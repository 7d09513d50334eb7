// slclasses: lists the registered script classes with their id, name, size, priority, parent and
// slot functions. Programs that link class registrations (GLslcppAddClassRegistrar) list those too.
#include <cstdio>
#include <cstring>

#include "script/xsl_cpp.h"

namespace {

// Prints the script class registry as text. main fills the registry first, then walks its indices
// and passes each class, or just those whose name equals the argument, to listClass, which prints
// a class line followed by its slots.
void listClass(uint32_t index, const TXslClass& c) {
  const TXslClass* parent = GLslcppClass(c.parent);
  std::printf("class %u %s id 0x%08x words %u priority %d parent %s\n", index, c.name.c_str(), c.id, c.size, c.priority,
              parent ? parent->name.c_str() : "-");
  for (size_t s = 0; s < c.slots.size(); ++s) {
    const TXslSlot& slot = c.slots[s];
    if (slot.state) {
      // The slot holds its state as a CRC-32, so the name is looked up again; a value without a
      // known name prints "?".
      const char* name = GLslIdGetFromCRC32(slot.stateCrc);
      std::printf("  slot %zu %s state %s\n", s, slot.name.c_str(), name ? name : "?");
    } else {
      std::printf("  slot %zu %s\n", s, slot.name.c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")))) {
    std::fprintf(stderr,
                 "usage: slclasses [class name]\n"
                 "  see docs/modding.md\n");
    return 2;
  }
  GLslcppInit();
  bool found = false;
  // Class indices start at 1, which is why the count itself is included.
  for (uint32_t i = 1; i <= GLslcppClassCount(); ++i) {
    const TXslClass* c = GLslcppClass(i);
    if (argc == 2 && c->name != argv[1]) continue;
    listClass(i, *c);
    found = true;
  }
  if (!found) {
    std::fprintf(stderr, "slclasses: no class %s\n", argc == 2 ? argv[1] : "");
    return 1;
  }
  return 0;
}
