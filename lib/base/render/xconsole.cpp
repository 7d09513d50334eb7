// Debug text console.
#include "render/xconsole.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/input_keys.h"
#include "platform/surface.h"
#include "render/xbuf.h"
#include "render/xbuf_color.h"
#include "render/xfont.h"

namespace xconsole {
namespace {

constexpr int kCells = kConsoleColumns * kConsoleRows;
constexpr size_t kPrintfMax = 2000;

// One shared record behind every GLconsole call. Cells are row-major, index = row * 80 + column,
// and stay current whether or not anything is on display; a non-null screen is what "shown" means.
// saved is created and dropped together with surface.
struct Console {
  std::array<unsigned char, kCells> chars{};
  std::array<unsigned char, kCells> colours{};
  // May stand past the last column or row between writes; GLconsolePuts wraps or scrolls just
  // before it stores a character.
  int column = 0, row = 0;
  std::shared_ptr<platform::Surface> surface;
  std::unique_ptr<CXbuf> saved;   // the area under the console
  std::unique_ptr<CXbuf> screen;  // wraps the surface while shown
  std::array<unsigned, 16> palette{};
};

Console& con() {
  static Console c;
  return c;
}

// A surface smaller than the console limits what is copied and filled, so pixel work stays inside
// it.
int clippedWidth(const CXbuf& b) { return std::min(kConsoleWidth, b.width); }
int clippedHeight(const CXbuf& b) { return std::min(kConsoleHeight, b.height); }

// Touches no pixels; GLconsoleCls paints the area itself when the console is shown.
void clearCells() {
  con().chars.fill(' ');
  con().colours.fill(kConsoleBlank);
  con().column = con().row = 0;
}

// Colour k: red, green, blue from bits 4, 2, 1; bright with bit 8.
void buildPalette() {
  // Needs con().screen, because the colours are converted to that buffer's format. Example: k = 9
  // has the bright bit and blue, so red and green are 85 and blue is 255; k = 4 is red 170 with
  // the rest 0.
  const CXbuf& b = *con().screen;
  for (unsigned k = 0; k < 16; ++k) {
    const unsigned on = (k & 8) ? 255 : 170, off = (k & 8) ? 85 : 0;
    con().palette[k] = GLbufColorRGB(b, (k & 4) ? on : off, (k & 2) ? on : off, (k & 1) ? on : off);
  }
}

// Holds the surface locked for one drawing call.
class ScreenLock {
 public:
  // Needs a non-null con().screen from construction to destruction, since both ends go through it.
  // When locking gives no data pointer, ok() is false and callers skip the drawing while the cells
  // still change.
  ScreenLock() {
    CXbuf& b = *con().screen;
    b.lock();
    ok_ = b.data != nullptr;
  }
  ~ScreenLock() { con().screen->unlock(); }
  ScreenLock(const ScreenLock&) = delete;
  ScreenLock& operator=(const ScreenLock&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The caller holds the lock. Index 85 is column 5 of row 1, so the glyph goes to pixel (20, 8).
void drawCell(int index) {
  const char text[2] = {static_cast<char>(con().chars[size_t(index)]), 0};
  const unsigned colour = con().colours[size_t(index)];
  GLfontPuts4x8(*con().screen, CXpoint{4 * (index % kConsoleColumns), 8 * (index / kConsoleColumns)}, text,
                con().palette[colour & 15], con().palette[colour >> 4]);
}

// The console's area of the surface to or from the save buffer.
void copyArea(CXbuf& to, CXbuf& from) {
  // The size comes from the screen in both directions: the save buffer always has the full console
  // size, the surface may be smaller.
  to.blit(CXpoint{0, 0}, from, CXrect{0, 0, clippedWidth(*con().screen), clippedHeight(*con().screen)}, false);
}

// Moves cells and pixels up by one text row. It takes its own ScreenLock, so a caller holding one
// must release it first.
void scroll() {
  Console& c = con();
  std::memmove(c.chars.data(), c.chars.data() + kConsoleColumns, kCells - kConsoleColumns);
  std::memmove(c.colours.data(), c.colours.data() + kConsoleColumns, kCells - kConsoleColumns);
  std::fill(c.chars.end() - kConsoleColumns, c.chars.end(), ' ');
  // Colour byte 0 with a space matches the palette[0] strip filled in at the bottom, so cells and
  // pixels agree.
  std::fill(c.colours.end() - kConsoleColumns, c.colours.end(), 0);
  if (!c.screen) return;
  ScreenLock lock;
  if (!lock.ok()) return;
  CXbuf& b = *c.screen;
  // The console's width rather than the pitch, so pixels to the right of the console stay
  // untouched.
  const size_t rowBytes = size_t(clippedWidth(b)) * size_t(std::max(b.color.bpp, 1));
  const int height = clippedHeight(b);
  // Runs downwards: each source line lies 8 below its target and is read before a later step
  // overwrites it.
  for (int y = 0; y + 8 < height; ++y)
    std::memmove(b.data + size_t(y) * b.pitch, b.data + size_t(y + 8) * b.pitch, rowBytes);
  b.fill(CXrect{0, std::max(height - 8, 0), clippedWidth(b), height}, c.palette[0]);
}

// The input line: prompt, text and "_", its last 80 columns, padded with blanks, at column 0 of the cursor's row.
void drawInputLine(const std::string& prompt, const std::string& text) {
  std::string line = prompt + text + "_";
  // The cursor mark counts too: 100 characters of prompt and text make 101 with "_", and the first
  // 21 are dropped.
  if (line.size() > size_t(kConsoleColumns)) line.erase(0, line.size() - kConsoleColumns);
  // The blanks wipe what a longer earlier line left behind, as after Backspace.
  line.resize(kConsoleColumns, ' ');
  // Exactly 80 characters leave the column at 80 without wrapping, so the row is unchanged and the
  // next redraw lands on the same line.
  con().column = 0;
  GLconsolePuts(line.c_str(), 15, 0);
}

// Takes the key-downs and text of the pump while a line is read; other events go to the sink it replaced.
class LineReader final : public platform::InputEventSink {
 public:
  // buffer must hold length bytes and length must be at least 1; GLconsoleInput checks both and
  // stores the first NUL.
  LineReader(const char* prompt, char* buffer, int length)
      : prompt_(prompt ? prompt : ""), buffer_(buffer), length_(length) {}

  bool inputEvent(const platform::PumpEvent& event) override {
    using Type = platform::PumpEvent::Type;
    switch (event.type) {
      case Type::keyDown:
        if (done_) return forward(event);
        // Remembered so that the matching release is swallowed too, and the previous sink doesn't
        // see a release without its press.
        held_[event.key] = true;
        // Editing keys become characters 8, 13 and 27, so character() is the one place that
        // changes the line.
        if (event.key == 14) character(8);
        if (event.key == 28 || event.key == 156) character(13);
        if (event.key == platform::kKeyEscape) character(27);
        return true;
      case Type::keyUp:
        // The release of a key pressed before the call belongs to the input layer, which saw it go down.
        if (!held_[event.key]) return forward(event);
        held_[event.key] = false;
        return true;
      case Type::text:
        if (done_) return false;  // typed after the line: left in the pump's text queue
        for (const char c : event.text) character(static_cast<unsigned char>(c));
        return true;
      case Type::quit:
        // Not consumed here; the loop in GLconsoleInput notices the quit through quitRequested().
        return false;
      default:
        return forward(event);
    }
  }

  void show() { drawInputLine(prompt_, text_); }
  bool done() const { return done_; }
  bool forward(const platform::PumpEvent& event) { return previous && previous->inputEvent(event); }
  bool accepted() const { return accepted_; }
  platform::InputEventSink* previous = nullptr;

 private:
  // Each edit is copied to the caller's buffer at once, so Return, Escape and a quit all find it
  // up to date and need no final copy.
  void character(unsigned c) {
    if (done_) return;
    if (c == 8) {
      if (text_.empty()) return;
      text_.pop_back();
    } else if (c == 13 || c == 27) {
      done_ = true;
      accepted_ = c == 13;
      return;
    } else if (c > 31 && int(text_.size()) < length_ - 1) {
      // With length 10 the ninth character is the last one taken, which leaves room for the NUL;
      // with length 1 nothing is.
      text_ += static_cast<char>(c);
    } else {
      return;
    }
    std::memcpy(buffer_, text_.c_str(), text_.size() + 1);
    show();
  }

  std::string prompt_;
  std::string text_;
  char* buffer_;
  int length_;
  bool done_ = false, accepted_ = false;
  std::array<bool, 256> held_{};  // keys that went down during the call
};

}  // namespace
}  // namespace xconsole

void GLconsoleInit(std::shared_ptr<platform::Surface> surface) {
  using namespace xconsole;
  // Runs before the surface is replaced, because putting the old picture back needs the old
  // surface and its save buffer.
  GLconsoleExit();
  Console& c = con();
  c.surface = std::move(surface);
  if (c.surface) c.saved = std::make_unique<CXbuf>(kConsoleWidth, kConsoleHeight, GLbufColor(c.surface->format()));
  clearCells();
}

void GLconsoleExit() {
  using namespace xconsole;
  GLconsoleHide();
  con().saved.reset();
  con().surface.reset();
}

void GLconsoleView() {
  using namespace xconsole;
  Console& c = con();
  // A second call while shown would save the console's own picture over the area to be restored.
  if (!c.surface || c.screen) return;
  // Set before the next steps, as buildPalette and ScreenLock both read it.
  c.screen = std::make_unique<CXbuf>(c.surface);
  buildPalette();
  ScreenLock lock;
  if (!lock.ok()) return;
  // The area has to be saved before the first cell is drawn over it.
  copyArea(*c.saved, *c.screen);
  for (int i = 0; i < kCells; ++i) drawCell(i);
}

void GLconsoleHide() {
  using namespace xconsole;
  Console& c = con();
  if (!c.screen) return;
  {
    // The inner block ends the lock before screen is reset; its destructor still uses screen.
    ScreenLock lock;
    if (lock.ok()) copyArea(*c.screen, *c.saved);
  }
  c.screen.reset();
}

// Cells are updated first; pixels follow just for cells that change while the console is shown.
// The lock, once taken, is kept until the text ends or a scroll needs it.
void GLconsolePuts(const char* text, int colourA, int colourB) {
  using namespace xconsole;
  if (!text) return;
  Console& c = con();
  const auto colour = static_cast<unsigned char>((colourA & 15) << 4 | (colourB & 15));
  std::optional<ScreenLock> lock;  // taken at the first cell that changes
  for (const char* p = text; *p; ++p) {
    if (*p == '\t') {
      // Goes to the next multiple of 8: 5 becomes 8, 8 becomes 16, and 79 becomes 80, which wraps
      // at the next character.
      c.column = (c.column / 8 + 1) * 8;
    } else if (*p == '\n') {
      c.column = 0;
      ++c.row;
    } else if (*p == '\r') {
      c.column = 0;
    } else {
      // Wrapping waits for the next character, so a full row followed by '\n' moves down one row,
      // not two.
      if (c.column >= kConsoleColumns) {
        c.column = 0;
        ++c.row;
      }
      if (c.row >= kConsoleRows) {
        // scroll() locks for itself, so this lock must be gone first.
        lock.reset();
        scroll();
        c.row = kConsoleRows - 1;
      }
      const int index = c.row * kConsoleColumns + c.column++;
      const auto ch = static_cast<unsigned char>(*p);
      // The column has already advanced, so skipping an equal cell keeps the cursor right.
      // Redrawing the input line thus paints just the cells that differ.
      if (c.chars[size_t(index)] == ch && c.colours[size_t(index)] == colour) continue;
      c.chars[size_t(index)] = ch;
      c.colours[size_t(index)] = colour;
      if (!c.screen) continue;
      if (!lock) lock.emplace();
      if (lock->ok()) drawCell(index);
    }
  }
}

void GLconsolePrintf(const char* fmt, ...) {
  using namespace xconsole;
  char text[kPrintfMax + 1];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  GLconsolePuts(text, 15, 0);
}

void GLconsoleGoto(int column, int row) {
  using namespace xconsole;
  // There is no upper limit here; GLconsolePuts deals with a position beyond the edge.
  con().column = std::max(column, 0);
  con().row = std::max(row, 0);
}

void GLconsoleCls() {
  using namespace xconsole;
  Console& c = con();
  if (c.screen) {
    ScreenLock lock;
    // Only the console's own rows: below them lies what was never saved.
    if (lock.ok()) c.screen->fill(CXrect{0, 0, clippedWidth(*c.screen), clippedHeight(*c.screen)}, c.palette[0]);
  }
  clearCells();
}

bool GLconsoleInput(HWND, const char* prompt, char* buffer, int length) {
  using namespace xconsole;
  if (!buffer || length <= 0) return false;
  buffer[0] = 0;
  const bool wasShown = con().screen != nullptr;
  if (!wasShown) GLconsoleView();
  LineReader reader(prompt, buffer, length);
  // The line keeps its keys: the host's key queue does not see them.
  const platform::HostHandlerHold hold;
  // The text input state and the previous sink are both put back after the loop.
  const bool textWasOn = platform::textInputOn();
  reader.previous = platform::setInputEventSink(&reader);
  platform::setTextInput(true);
  reader.show();
  platform::pumpEvents();
  while (!reader.done() && !platform::quitRequested()) platform::waitEvents(100);
  platform::setTextInput(textWasOn);
  // Must happen before return: reader is a local object and the pump would keep a pointer to it.
  platform::setInputEventSink(reader.previous);
  con().column = 0;
  // Later output starts below the input line; if that is past the last row, the next character
  // scrolls.
  ++con().row;
  if (!wasShown) GLconsoleHide();
  // A quit leaves done() false, so the result is false although buffer holds what was typed.
  return reader.done() && reader.accepted();
}

namespace xconsole {
namespace {
bool inside(int column, int row) { return column >= 0 && column < kConsoleColumns && row >= 0 && row < kConsoleRows; }
}  // namespace
}  // namespace xconsole

// A position outside the console gives 0, as it does for the colour below.
unsigned char GLconsoleChar(int column, int row) {
  using namespace xconsole;
  return inside(column, row) ? con().chars[size_t(row * kConsoleColumns + column)] : 0;
}
unsigned char GLconsoleColour(int column, int row) {
  using namespace xconsole;
  return inside(column, row) ? con().colours[size_t(row * kConsoleColumns + column)] : 0;
}
// Can be 80 or more when a row has been filled and the wrap is still pending.
int GLconsoleColumn() {
  using namespace xconsole;
  return con().column;
}
int GLconsoleRow() {
  using namespace xconsole;
  return con().row;
}
bool GLconsoleShown() {
  using namespace xconsole;
  return con().screen != nullptr;
}
