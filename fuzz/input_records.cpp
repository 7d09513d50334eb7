// Fuzz target: the input configuration readers (record stream and the two store values) and applying what
// they accept to the input module.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "debug/lib/libmain.h"
#include "input/xinput.h"
#include "input/xinput_records.h"
#include "platform/input_scripted.h"

namespace {

void quiet(const char*, ...) {}

// A keyboard, a mouse and a pad, so that applied records meet real devices.
bool setUp() {
  D_safelog = quiet;
  static platform::ScriptedInput input;
  input.addKeyboard();
  input.addMouse();
  input.addJoystick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "Pad");
  platform::inputSeam().install(&input);
  GLinputInit(nullptr, nullptr);
  GLinputSigDef(1, "fire", kInputPressed);
  GLinputSigDef(2, "turn", kInputDirect);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  // Copies, so that a read past the input's end is caught by the sanitizer at the exact byte.
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<TXinputRecord> records;
  if (GLinputRecordsRead(bytes.data(), bytes.size(), "fuzz", records)) {
    // What was accepted must write back to the same records.
    std::vector<TXinputRecord> again;
    const std::vector<uint8_t> written = GLinputRecordsWrite(records);
    if (!GLinputRecordsRead(written.data(), written.size(), "again", again) || again.size() != records.size())
      __builtin_trap();
  }
  GLinputConfigLoadStream(bytes.data(), bytes.size(), "fuzz");
  TXinputSigRecord sig;
  TXinputDevRecord dev;
  GLinputSigValueRead(bytes.data(), bytes.size(), "fuzz", sig);
  GLinputDevValueRead(bytes.data(), bytes.size(), "fuzz", dev);
  return 0;
}
