// Natives: the conversions every wrapper shares (SL strings to and from engine texts, object handles).
#include <algorithm>
#include <cstring>

#include "natives/xsl_natives.h"

TXslCText::TXslCText(const TXslString& s) {
  const size_t n = std::min<size_t>(s.length, sizeof text - 1);
  std::memcpy(text, s.text(), n);
  text[n] = '\0';
}

int SL_textback(TXslString& s, const char* text) {
  if (!text) {
    s.length = 0;
    return 0;
  }
  const size_t n = std::min<size_t>(std::strlen(text), s.capacity);
  std::memcpy(s.text(), text, n);
  s.length = uint8_t(n);
  return 1;
}

TXslObject* SL_object(uint32_t handle) {
  TXslObject* o = SL_resolve(handle);
  if (!o) SL_nullptr();
  return o;
}
