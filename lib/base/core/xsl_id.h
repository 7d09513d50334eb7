// Name table: texts of run-time names by id, their CRC-32 ids, and script functions callable by id.
// Config banks, level data and error messages use it to turn CRC-32 ids back into names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"

// Id of the name (its byte offset in the name pool); an equal name keeps its first id.
unsigned GLslIdAdd(const char* name);
// Text of a name id; "" for an id that names nothing.
const char* GLslIdGet(unsigned id);
// CRC-32 of the name; remembers (CRC, id) unless that CRC has a name already.
uint32_t GLslIdGetCRC32(unsigned id);
// Text remembered for the CRC by GLslIdGetCRC32, or null.
const char* GLslIdGetFromCRC32(uint32_t crc);
// Name id of the index-th remembered (CRC, id) pair; 0 past either end.
unsigned _GLslIdEnumCRC32(int index);

// Script functions by (CRC-32 of the name without its f<L>_ prefix, signature).
using TXslAnyFunc = void (*)();

namespace slid_detail {
template <class Sig>
inline constexpr char signatureTag = 0;
void setFunction(uint32_t id, const void* signature, TXslAnyFunc fn, std::string_view signatureText);
TXslAnyFunc getFunction(uint32_t id, const void* signature);
}  // namespace slid_detail

// The type as the compiler spells it (aliases resolved; spacing differs between compilers).
template <class T>
std::string_view SL_typeText() {
  std::string_view p = __PRETTY_FUNCTION__;
  const size_t at = p.find("T = ");
  if (at == std::string_view::npos) return p;
  p.remove_prefix(at + 4);
  return p.substr(0, p.find_first_of(";]"));
}

// Registers a script function under its id; the issues that write the functions fill the table.
template <class Sig>
void SL_setfunction(uint32_t id, Sig* fn) {
  slid_detail::setFunction(id, &slid_detail::signatureTag<Sig>, reinterpret_cast<TXslAnyFunc>(fn), SL_typeText<Sig>());
}

// The signatures (as SL_typeText spells them) of the functions registered under the id.
std::vector<std::string> SL_functionSignatures(uint32_t id);

// The function registered under the id with exactly this signature, or null.
template <class Sig>
Sig* SL_getfunction(uint32_t id) {
  return reinterpret_cast<Sig*>(slid_detail::getFunction(id, &slid_detail::signatureTag<Sig>));
}
