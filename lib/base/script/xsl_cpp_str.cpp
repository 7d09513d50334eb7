// Script runtime: SL strings (capacity byte, length byte, text), the ring of temporary strings
// and the string natives of the script library.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "script/xsl_cpp.h"

namespace {

// Implements strings that carry their own capacity and length, so no terminator is needed and zero
// bytes are ordinary content. Results without a destination go through makeTemp into this static
// ring, where they last only until later temporaries wrap round and overwrite them; callers must
// copy what they keep. Functions writing to a given string cut the text to its capacity instead of
// failing.
alignas(4) unsigned char strEval[kSlStrEvalSize];
int strEvalPtr = 0;

// Upper case of Windows-1252 text, independent of any locale.
constexpr std::array<unsigned char, 256> upperTable = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = static_cast<unsigned char>(c - 32);
  // Letters here lie 32 above their capitals; 0xF7 is the division sign and stays as it is.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[size_t(c)] = static_cast<unsigned char>(c - 32);
  t[0x9A] = 0x8A;  // s caron
  t[0x9C] = 0x8C;  // oe
  t[0x9E] = 0x8E;  // z caron
  t[0xFF] = 0x9F;  // y diaeresis
  return t;
}();

// A temporary of the bytes; they may lie in the ring itself, so they are staged first.
TXslString* makeTemp(const char* bytes, size_t length) {
  char scratch[254];
  // With the two leading bytes, a temporary takes at most 256 bytes of the ring.
  const size_t n = std::min<size_t>(length, 254);
  if (n > 0) std::memcpy(scratch, bytes, n);  // an empty view may carry no pointer at all
  int offset = strEvalPtr;
  // A string is not split across the end of the ring; if it does not fit, it starts again at 0.
  if (offset + int(n) + 2 > kSlStrEvalSize) offset = 0;
  auto* t = reinterpret_cast<TXslString*>(strEval + offset);
  t->capacity = static_cast<uint8_t>(n);
  t->length = static_cast<uint8_t>(n);
  std::memcpy(t->text(), scratch, n);
  // Rounds the used bytes up to a multiple of four, keeping the next string aligned: n = 5 uses 7
  // bytes and advances by 8.
  strEvalPtr = offset + 4 * ((int(n) + 5) / 4);
  return t;
}

// Bytes compare as unsigned values, without regard to locale. If one string begins the other, the
// shorter sorts first: "ab" before "abc".
int compare(const TXslString* a, const TXslString* b) {
  const int n = std::min(a->length, b->length);
  const int c = std::memcmp(a->text(), b->text(), size_t(n));
  if (c) return c;
  return int(a->length) - int(b->length);
}

}  // namespace

TXslString* SL_strcpy(TXslString* d, const TXslString* s) {
  const int n = std::min(s->length, d->capacity);
  std::memmove(d->text(), s->text(), size_t(n));
  d->length = static_cast<uint8_t>(n);
  return d;
}

TXslString* SL_stradd(TXslString* d, const TXslString* s) {
  // Only the free room is filled: capacity 10 and length 8 take 2 characters of a longer s. The
  // count is fixed before the length changes, so a string can be appended to itself.
  const int n = std::min<int>(s->length, d->capacity - d->length);
  std::memmove(d->text() + d->length, s->text(), size_t(std::max(n, 0)));
  d->length = static_cast<uint8_t>(d->length + std::max(n, 0));
  return d;
}

TXslString* SL_straddtemp(const TXslString* a, const TXslString* b) {
  char joined[508];
  std::memcpy(joined, a->text(), a->length);
  std::memcpy(joined + a->length, b->text(), b->length);
  return makeTemp(joined, size_t(a->length) + b->length);
}

TXslString* SL_tostring(int value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%i", value);
  return makeTemp(text, size_t(n));
}

TXslString* SL_tostring(float value) {
  char text[400];
  const int n = std::snprintf(text, sizeof text, "%f", double(value));
  // snprintf returns the length it wanted to write, so it is limited to what the buffer holds.
  return makeTemp(text, size_t(std::min(n, int(sizeof text) - 1)));
}

TXslString* SL_strtemp(const char* text, size_t length) { return makeTemp(text, length); }

bool SL_strequal(const TXslString* a, const TXslString* b) { return compare(a, b) == 0; }
bool SL_strless(const TXslString* a, const TXslString* b) { return compare(a, b) < 0; }
bool SL_strgreater(const TXslString* a, const TXslString* b) { return compare(a, b) > 0; }

int SL_strevalpos() { return strEvalPtr; }

std::string SL_strview(const TXslString* s) { return std::string(s->text(), s->length); }

int fB_strlen(TXslString* s) { return s->length; }

int fB_strmax(TXslString* s) { return s->capacity; }

namespace {

// The characters start..start+count-1 (from 1) of s that exist, cut to d's capacity. In 64 bits, so extreme
// starts and counts clamp instead of overflowing.
void midText(TXslString* d, const TXslString* s, int64_t start, int64_t count) {
  // Positions before the first character use up count: start -1 with count 5 becomes start 1 with
  // count 3.
  if (start < 1) {
    count -= 1 - start;
    start = 1;
  }
  count = std::min<int64_t>({count, int64_t(s->length) - start + 1, int64_t(d->capacity)});
  if (count <= 0) {
    d->length = 0;
    return;
  }
  // Source and destination may be the same string, hence memmove.
  std::memmove(d->text(), s->text() + start - 1, size_t(count));
  d->length = static_cast<uint8_t>(count);
}

}  // namespace

void fE_strmid(TXslString* d, TXslString* s, int start, int count) { midText(d, s, start, count); }

void fD_strleft(TXslString* d, TXslString* s, int n) { midText(d, s, 1, n); }

// For length 5 and n = 2 the start is 4. With n = 8 it is -2, which midText clamps to the whole
// string.
void fD_strright(TXslString* d, TXslString* s, int n) { midText(d, s, int64_t(s->length) - n + 1, n); }

int fC_strchrget(TXslString* s, int pos) {
  // The limit is the capacity, not the length, so bytes behind the current text can be read too.
  // Outside it the result is 0, the same as for a stored zero byte.
  if (pos < 1 || pos > s->capacity) return 0;
  return static_cast<unsigned char>(s->text()[pos - 1]);
}

// Writes one byte within the capacity and leaves the length alone; other positions are ignored.
void fD_strchrset(TXslString* s, int pos, int byte) {
  if (pos < 1 || pos > s->capacity) return;
  s->text()[pos - 1] = static_cast<char>(byte);
}

// A full string stays unchanged.
void fC_straddchar(TXslString* s, int byte) {
  if (s->length < s->capacity) s->text()[s->length++] = static_cast<char>(byte);
}

void fB_strupper(TXslString* s) {
  for (int i = 0; i < s->length; ++i)
    s->text()[i] = static_cast<char>(upperTable[static_cast<unsigned char>(s->text()[i])]);
}

// Each native is entered under a hash of the quoted name, so changing that text changes the key,
// whatever the C++ function is called.
void SL_registerStringFunctions() {
  SL_setfunction<int(TXslString*)>(GLcrc32("strlen"), fB_strlen);
  SL_setfunction<int(TXslString*)>(GLcrc32("strmax"), fB_strmax);
  SL_setfunction<void(TXslString*, TXslString*, int, int)>(GLcrc32("strmid"), fE_strmid);
  SL_setfunction<void(TXslString*, TXslString*, int)>(GLcrc32("strleft"), fD_strleft);
  SL_setfunction<void(TXslString*, TXslString*, int)>(GLcrc32("strright"), fD_strright);
}
