// Cut-scene player set-up: registers the validation pass that runs on every cut-scene entry after loading.
#include "cutscene/xcut1.h"

#include <span>

#include "core/xmem.h"
#include "cutscene/xcut1_format.h"
#include "debug/lib/libmain.h"

namespace {

bool bInit = false;

}  // namespace

void GLcut1Init() {
  GLbitGenRemove(kCut1ValidatePriority);
  GLbitGenAdd(kCut1ValidatePriority, modifyCut1);
  bInit = true;
}

bool GLcut1Initialized() { return bInit; }

void* modifyCut1(TXbitPar* par) {
  if (par->mode != kBitModeAfterLoad || !par->data) return nullptr;
  const auto* entry = static_cast<const uint8_t*>(par->data);
  if (entry[1] != kCut1Kind || entry[2] != kCut1Class) return nullptr;
  const unsigned length = GLmemLength(entry);
  if (length == 0 || length < entry[0])
    D_crash("Cutscene 0x%x: not a cache item with a header (%u bytes)", par->id, length);
  GLcut1Validate(par->id, std::span<const uint8_t>(entry + entry[0], length - entry[0]));
  return nullptr;
}
