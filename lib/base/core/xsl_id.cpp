// Name table: a pool of names (id = byte offset), a sorted index over it, the CRC map and the
// function table of script functions callable by id.
#include "core/xsl_id.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct NameTable {
  std::deque<std::string> texts;                      // stable addresses: GLslIdGet's pointers stay valid
  std::vector<unsigned> offsets;                      // id of texts[i], ascending
  std::vector<unsigned> sorted;                       // positions into texts, ordered by text
  unsigned poolSize = 0;                              // bytes used, terminators included
  std::vector<std::pair<uint32_t, unsigned>> crcmap;  // (CRC, id) in registration order
  std::unordered_map<uint32_t, size_t> crcIndex;      // CRC -> position in crcmap

  NameTable() { append(""); }

  unsigned append(const char* name) {
    const unsigned id = poolSize;
    texts.emplace_back(name);
    offsets.push_back(id);
    poolSize += static_cast<unsigned>(texts.back().size()) + 1;
    return id;
  }

  // Position in texts of an id, or -1.
  long find(unsigned id) const {
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), id);
    if (it == offsets.end() || *it != id) return -1;
    return it - offsets.begin();
  }
};

NameTable& table() {
  static NameTable t = [] {
    NameTable n;
    n.sorted.push_back(0);
    return n;
  }();
  return t;
}

std::map<std::pair<uint32_t, const void*>, TXslAnyFunc>& functions() {
  static std::map<std::pair<uint32_t, const void*>, TXslAnyFunc> f;
  return f;
}

std::map<const void*, std::string>& signatureTexts() {
  static std::map<const void*, std::string> texts;
  return texts;
}

}  // namespace

unsigned GLslIdAdd(const char* name) {
  NameTable& t = table();
  if (!name) name = "";
  // Bisection over the texts in byte order (strcmp compares as unsigned bytes).
  size_t lo = 0, hi = t.sorted.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (std::strcmp(t.texts[t.sorted[mid]].c_str(), name) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < t.sorted.size() && t.texts[t.sorted[lo]] == name) return t.offsets[t.sorted[lo]];
  const unsigned position = static_cast<unsigned>(t.texts.size());
  const unsigned id = t.append(name);
  t.sorted.insert(t.sorted.begin() + static_cast<long>(lo), position);
  return id;
}

const char* GLslIdGet(unsigned id) {
  const NameTable& t = table();
  const long i = t.find(id);
  return i < 0 ? "" : t.texts[static_cast<size_t>(i)].c_str();
}

uint32_t GLslIdGetCRC32(unsigned id) {
  NameTable& t = table();
  const long i = t.find(id);
  if (i < 0) return 0;
  const uint32_t crc = GLcrc32(t.texts[static_cast<size_t>(i)]);
  if (t.crcIndex.emplace(crc, t.crcmap.size()).second) t.crcmap.emplace_back(crc, id);
  return crc;
}

const char* GLslIdGetFromCRC32(uint32_t crc) {
  const NameTable& t = table();
  const auto it = t.crcIndex.find(crc);
  return it == t.crcIndex.end() ? nullptr : GLslIdGet(t.crcmap[it->second].second);
}

unsigned _GLslIdEnumCRC32(int index) {
  const NameTable& t = table();
  if (index < 0 || static_cast<size_t>(index) >= t.crcmap.size()) return 0;
  return t.crcmap[static_cast<size_t>(index)].second;
}

namespace slid_detail {

void setFunction(uint32_t id, const void* signature, TXslAnyFunc fn, std::string_view signatureText) {
  functions()[{id, signature}] = fn;
  signatureTexts()[signature] = std::string(signatureText);
}

TXslAnyFunc getFunction(uint32_t id, const void* signature) {
  const auto& f = functions();
  const auto it = f.find({id, signature});
  return it == f.end() ? nullptr : it->second;
}

}  // namespace slid_detail

std::vector<std::string> SL_functionSignatures(uint32_t id) {
  std::vector<std::string> texts;
  for (auto it = functions().lower_bound({id, nullptr}); it != functions().end() && it->first.first == id; ++it)
    texts.push_back(signatureTexts()[it->first.second]);
  return texts;
}
