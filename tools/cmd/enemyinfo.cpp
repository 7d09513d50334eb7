// enemyinfo [--check] PATTERN [NAME]: reads the enemy definition files as the game does and prints, per
// definition (or the one named), its baseType chain, the class and model it makes and the values the factory
// stores. --check fails on an unknown class, a class given as a reference (unquoted), a chain that loops, and a
// definition without view keys, attack distances or health.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "core/xsl_id.h"
#include "data/xconfig.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "tools/lib/text/command_line.h"

namespace {

// Loads the definitions into one configuration bank and walks it by group CRC. main collects the
// groups, or hashes the one name given, and passes each to describe, which builds the baseType
// chain and uses holder to see which keys the chain has before it prints or judges them. The
// problems counted under --check decide the exit code. Bank words are read through memcpy, so they
// need no alignment.
uint32_t u32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The block's first byte is the offset of its payload. The group count is at payload + 4 and
// 8-byte records follow from payload + 8, each starting with the group's CRC, so the third CRC is
// at payload + 24. A bank that is not there gives an empty list.
std::vector<uint32_t> groupsOfBank() {
  std::vector<uint32_t> out;
  const unsigned char* block = GLconfigBlock(kEnemyBank);
  if (!block) return out;
  const unsigned char* payload = block + block[0];
  for (uint32_t g = 0; g < u32(payload + 4); ++g) out.push_back(u32(payload + 8 + g * 8));
  return out;
}

// The chain from the group up, and whether it came back to a group it passed.
struct Chain {
  std::vector<uint32_t> groups;
  bool loops = false;
};
// Follows baseType until the reference comes back as 0. A repeated group is still appended before
// the walk stops, so A based on B based on A gives A, B, A and the printed chain shows where it
// closes.
Chain chainOf(uint32_t group) {
  Chain c;
  for (uint32_t g = group; g;) {
    for (uint32_t seen : c.groups)
      if (seen == g) c.loops = true;
    c.groups.push_back(g);
    if (c.loops) break;
    g = GLconfigExtRef(kEnemyBank, g, GLcrc32("baseType"), 0);
  }
  return c;
}

// The group of the chain holding (key, index), when one does.
std::optional<uint32_t> holder(const Chain& c, uint32_t key, int index) {
  // The groups run from the definition towards its bases, so the first hit is the one nearest the
  // definition.
  for (uint32_t g : c.groups)
    if (GLconfigExtFind(kEnemyBank, g, key, index, nullptr)) return g;
  return std::nullopt;
}

std::string keyText(const TXenemyDefKey& k) {
  // The name stands alone only when it hashes to the key. Otherwise the word from the name table,
  // or the key in hex, comes first and the name follows in brackets.
  if (GLcrc32(k.name) == k.key) return k.name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", unsigned(k.key));
  const char* word = GLslIdGetFromCRC32(k.key);
  return std::string(word ? word : hex) + " (" + k.name + ")";
}

void printValue(uint32_t group, const TXenemyDefKey& k, int index) {
  std::printf("  %s", keyText(k).c_str());
  // The index is left out only for a key with a single value at index 0.
  if (k.index != 0 || k.count != 1) std::printf("(%d)", index);
  switch (k.kind) {
    case TXenemyKeyKind::Int:
      std::printf(" = %d\n", fD_enemyGenGetFixed(group, k.key, index));
      break;
    case TXenemyKeyKind::Float:
      std::printf(" = %g\n", double(fD_enemyGenGetFloat(group, k.key, index) * k.scale));
      break;
    case TXenemyKeyKind::Cos:
      // The file holds degrees and the factor turns them into radians: 60 prints as 0.5.
      std::printf(" = %g\n", double(std::cos(fD_enemyGenGetFloat(group, k.key, index) * 0.017453292f)));
      break;
    default: {
      SLstr<254> text;
      fE_enemyGenGetString(group, k.key, index, *text.s());
      std::printf(" = \"%s\"\n", text.str().c_str());
    }
  }
}

// Prints the definition; with check, the problems it has (returns how many).
int describe(uint32_t group, bool check) {
  const Chain chain = chainOf(group);
  std::string chainText;
  for (uint32_t g : chain.groups) chainText += (chainText.empty() ? "" : " -> ") + GLenemyGroupName(g);
  const std::string name = GLenemyGroupName(group);
  std::printf("%s: chain %s\n", name.c_str(), chainText.c_str());
  int problems = 0;
  // Without --check nothing is reported or counted, so describe returns 0 whatever it finds.
  const auto problem = [&](const std::string& text) {
    if (!check) return;
    std::fprintf(stderr, "enemyinfo: %s: %s\n", name.c_str(), text.c_str());
    ++problems;
  };
  // Ends here on a loop, before the class and value lookups that follow inheritance.
  if (chain.loops) {
    problem("baseType loops (" + chainText + ")");
    return problems;
  }
  unsigned type = 0;
  const std::optional<uint32_t> classGroup = holder(chain, GLcrc32("class"), 0);
  // The entry's type is fetched separately because the string read below does not tell a quoted
  // class from a reference.
  if (classGroup) GLconfigExtFind(kEnemyBank, *classGroup, GLcrc32("class"), 0, &type);
  SLstr<32> cls;
  fE_enemyGenGetString(group, GLcrc32("class"), 0, *cls.s());
  const TXenemyClassRow* row = GLenemyClassRow(cls.str());
  const int armour = fD_enemyGenGetFixed(group, kEnemyArmourKey, 0);
  if (row) {
    // The armoured model needs both an armour value of exactly 2 and a nonzero entry in the row;
    // in other cases the plain model is shown.
    const uint32_t model = armour == 2 && row->armouredModel ? row->armouredModel : row->model;
    std::printf("  class \"%s\" -> %s, model 0x%08X, armour %d\n", cls.str().c_str(), row->className, unsigned(model),
                armour);
  } else {
    std::printf("  class \"%s\" -> unknown\n", cls.str().c_str());
  }
  // Tested before the unknown class, so an unquoted class gives one complaint, not two.
  if (classGroup && type == kConfigRef)
    problem("class is a reference (write it in quotes)");
  else if (!row)
    problem("unknown class '" + cls.str() + "'");
  // A key with index 1 and count 3 is tried at 1, 2 and 3, and indices that no group of the chain
  // holds are skipped.
  for (const TXenemyDefKey& k : GLenemyDefKeys())
    for (int i = 0; i < k.count; ++i)
      if (holder(chain, k.key, k.index + i)) printValue(group, k, k.index + i);
  if (!holder(chain, GLcrc32("viewHor"), 0) || !holder(chain, GLcrc32("viewVert"), 0))
    problem("no view keys (viewHor, viewVert)");
  // One of the three distances is enough, whereas both view keys are required above.
  if (!holder(chain, GLcrc32("farDist"), 0) && !holder(chain, GLcrc32("nearDist"), 0) &&
      !holder(chain, GLcrc32("throwDist"), 0))
    problem("no attack distance (farDist, nearDist, throwDist)");
  if (!holder(chain, GLcrc32("health"), 0)) problem("no health");
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args[0] == "--check";
  if (check) args.erase(args.begin());
  if (args.empty() || args.size() > 2 || tools::isOption(args[0])) {
    std::fprintf(stderr,
                 "usage: enemyinfo [--check] PATTERN [NAME]\n"
                 "  see docs/modding.md\n");
    return tools::kExitBadUsage;
  }
  GLmemInit(1024 * 1024);  // banks are published in the memory cache
  const int code = tools::runTool("enemyinfo", std::cerr, [&] {
    // Copied into a string because the reader takes a C string, which a string_view does not
    // promise to be.
    GLconfigExtRead(kEnemyBank, std::string(args[0]).c_str());
    std::vector<uint32_t> groups = groupsOfBank();
    if (args.size() == 2) {
      const uint32_t wanted = GLcrc32(args[1]);
      if (!GLconfigExtFind(kEnemyBank, wanted, 0, 0, nullptr)) {
        std::fprintf(stderr, "enemyinfo: no definition %.*s\n", int(args[1].size()), args[1].data());
        return tools::kExitBadInput;
      }
      groups = {wanted};
    }
    int problems = 0;
    for (uint32_t g : groups) problems += describe(g, check);
    // The count is reduced to one code, since a large number would not fit an exit status.
    return problems ? tools::kExitBadInput : 0;
  });
  configReadExit();
  GLmemExit();
  return code;
}
