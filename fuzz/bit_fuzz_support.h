// Fuzz support for the BIT targets: a cache, a throwing fatal-error hook, and a generator that serves a
// colour lookup and two colour tables from memory so every display format can be switched on.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "tools/lib/bit/engine_session.h"

namespace bitfuzz {

using Fatal = tools::FatalError;

inline void quietLog(const char*, ...) {}

constexpr unsigned kLookupId = 0x900;

inline void* colours(TXbitPar* par) {
  if (par->mode != kBitModeLoad) return nullptr;
  if (par->id == kLookupId) {
    auto* p = static_cast<unsigned char*>(GLmemAlloc(768 + 2 * 256, par->id, par->sub));
    for (int i = 0; i < 768 + 512; ++i) p[i] = static_cast<unsigned char>(i * 7);
    return p;
  }
  if (par->id == kBitColourTableId || par->id == kBitColourTableId + 1) {
    auto* p = static_cast<unsigned char*>(GLmemAlloc(12 + 768, par->id, par->sub));
    const TXbitEntryHdr hdr{12, 1, 0, 255, 0, 1, {}};
    std::memcpy(p, &hdr, sizeof hdr);
    for (int i = 0; i < 768; ++i) p[12 + i] = static_cast<unsigned char>(i * 13 + par->id);
    return p;
  }
  return nullptr;
}

inline void setUp() {
  static tools::ThrowOnFatal throwOnFatal;  // for the whole run
  D_safelog = quietLog;
  GLmemInit(16 * 1024 * 1024);
  GLbitGenAdd(1, colours);
  GLbitNoError = true;
}

// Switches to format 0 none, 1 palettised, 2 true colour (5-6-5).
inline void useFormat(unsigned format) {
  if (format == 1)
    GLbitSetFormat(kLookupId);
  else if (format == 2)
    GLbitSetFormat(0xF800u, 0x07E0u, 0x001Fu);
  else
    GLbitSetFormat();
}

}  // namespace bitfuzz
