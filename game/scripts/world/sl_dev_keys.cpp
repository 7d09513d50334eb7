// Developer keys: scan codes to typed characters (a US keyboard) and the Windows virtual-key codes the tools use.
#include "game/scripts/world/sl_dev_keys.h"

#include <string_view>

#include "input/xinput.h"

namespace {

using namespace std::string_view_literals;

// Characters of scan codes 0x00..0x39, unshifted and shifted; a blank entry types nothing.
constexpr std::string_view kPlain =
    "\0\0"
    "1234567890-=\0\0"
    "qwertyuiop[]\0\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 "sv;
constexpr std::string_view kShifted =
    "\0\0"
    "!@#$%^&*()_+\0\0"
    "QWERTYUIOP{}\0\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 "sv;
// The index is the scan code itself, so a missing or extra character shifts every later key; the
// sv suffix keeps the embedded zeros in the size. Code 0x02 gives '1', or '!' with shift.
static_assert(kPlain.size() == 0x3A && kShifted.size() == 0x3A);

struct Special {
  uint8_t scan;
  int code;
};
constexpr Special kSpecials[] = {
    {0x01, kDevKeyEsc},    {0x0E, kDevKeyBackspace}, {0x0F, 9},
    {0x1C, kDevKeyReturn}, {0x9C, kDevKeyReturn},    {0x4A, '-'},
    {0x4E, '+'},           {0xC7, kDevKeyHome},      {0xC8, kDevKeyUp},
    {0xC9, kDevKeyPgUp},   {0xCB, kDevKeyLeft},      {0xCD, kDevKeyRight},
    {0xCF, kDevKeyEnd},    {0xD0, kDevKeyDown},      {0xD1, kDevKeyPgDn},
    {0xD2, kDevKeyInsert}, {0xD3, kDevKeyDelete},
};

constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36;

}  // namespace

// The special keys are looked up first and ignore shift. Keypad minus (0x4A) lies past the end of
// the tables and is read only through them.
int GLdevKeyCode(uint8_t scan, bool shift) {
  for (const Special& s : kSpecials)
    if (s.scan == scan) return s.code;
  if (scan >= kPlain.size()) return 0;
  return static_cast<unsigned char>((shift ? kShifted : kPlain)[scan]);
}

bool GLdevScanPushed(uint8_t scan) { return scan != 0 && GLinputKeyboardDown()[scan] != 0; }

std::vector<int> GLdevKeysPushed() {
  // Shift comes from the held state, not the pushes, because it usually went down in an earlier
  // update.
  const signed char* held = GLinputKeyboard();
  const bool shift = (held[kLeftShift] & 0x80) || (held[kRightShift] & 0x80);
  std::vector<int> codes;
  // The shift keys have blank table entries, so their own push gives code 0 and drops out here.
  for (int scan = 1; scan < 256; ++scan)
    if (GLdevScanPushed(uint8_t(scan)))
      if (const int code = GLdevKeyCode(uint8_t(scan), shift)) codes.push_back(code);
  return codes;
}
