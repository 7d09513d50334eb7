// Log window: text ring, log ids, the command line and the drawing over the lower half of the screen.
#include "game/host/logwindow.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/xsl_id.h"
#include "core/xtime.h"
#include "game/host/Display.h"
#include "game/host/Gamemain_window.h"
#include "platform/files.h"
#include "render/xbuf.h"
#include "render/xfont.h"

namespace {

// Holds a console's text, colours, input line and log switches in one shared state. Log texts pass
// the id filter and are written character by character into the ring; queued keys edit the input
// line, and Enter runs it as a command whose output goes into the same ring. Drawing reads the
// ring back from the current line and also sets the line width that later writes wrap at, so
// output written before the first draw uses the default of 80.
struct LogId {
  uint32_t id;
  bool enabled;
};

// curX is the next column to write and may equal curBr, the usable width, until another character
// arrives. lastOpenId is the id whose last text did not end its line, 0 if none; scroll counts
// lines back from curLine.
struct LogWindow {
  std::array<std::array<char, kLogWidth>, kLogLines> ch{};
  std::array<std::array<uint8_t, kLogWidth>, kLogLines> col{};
  int curLine = 0, curX = 0, curBr = 80;
  std::vector<LogId> ids;
  uint32_t lastOpenId = 0;
  std::string input;
  int scroll = 0;
  bool shown = false, active = false;

  LogWindow() {
    for (int line = 0; line < kLogLines; ++line) clearLine(line);
  }
  void clearLine(int line) {
    ch[size_t(line)].fill(' ');
    col[size_t(line)].fill(7);
  }
};

LogWindow& lw() {
  static LogWindow w;
  return w;
}

void newLine() {
  LogWindow& w = lw();
  w.curLine = (w.curLine + 1) % kLogLines;
  w.curX = 0;
  w.clearLine(w.curLine);
}

// The pointer goes into the vector, so it must not be kept across a push_back.
LogId* findId(uint32_t id) {
  for (LogId& e : lw().ids)
    if (e.id == id) return &e;
  return nullptr;
}

// The registered name of an id, or "#%08x".
std::string idName(uint32_t id) {
  if (const char* name = GLslIdGetFromCRC32(id)) return name;
  char text[16];
  std::snprintf(text, sizeof text, "#%08x", id);
  return text;
}

bool hasWildcard(const std::string& pattern) { return pattern.find_first_of("?*") != std::string::npos; }

// A wildcard pattern switches only ids already in the table. A plain name is added if missing, so
// it can be switched on before its first text arrives; with 50 ids in the table a new one is
// ignored.
void switchIds(std::string pattern, bool on) {
  while (!pattern.empty() && pattern.front() == ' ') pattern.erase(0, 1);
  while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
  LogWindow& w = lw();
  if (hasWildcard(pattern)) {
    bool any = false;
    for (LogId& e : w.ids) {
      const std::string name = idName(e.id);
      if (!platform::wildcardMatch(pattern, name)) continue;
      e.enabled = on;
      ioputs(("  " + name + "\n").c_str(), 7);
      any = true;
    }
    if (!any) ioputs("  <no matches>\n", 7);
    return;
  }
  // Adding the name to the id registry lets idName show it later instead of the hex form.
  const uint32_t id = GLslIdGetCRC32(GLslIdAdd(pattern.c_str()));
  if (LogId* e = findId(id))
    e->enabled = on;
  else if (int(w.ids.size()) < kLogIds)
    w.ids.push_back({id, on});
}

void listIds() {
  LogWindow& w = lw();
  if (w.ids.empty()) {
    ioputs("Keine Log-IDs vorhanden\n", 7);
    return;
  }
  ioprintf("%i Log-IDs:\n", int(w.ids.size()));
  for (const LogId& e : w.ids) {
    const std::string item = "  " + idName(e.id);
    // Keeps an item whole: at width 80 and column 70, a 12-character item would reach 82, so it
    // starts a new line. At column 0 no break is made, since it would only leave a blank line.
    if (w.curX != 0 && w.curX + int(item.size()) > w.curBr) newLine();
    // Enabled ids show in bright red (12), disabled ones in bright green (10).
    ioputs(item.c_str(), e.enabled ? 12 : 10);
  }
  if (w.curX != 0) newLine();
}

bool equalNoCase(const std::string& a, const char* b) {
  // The length check keeps b[i] in range. Only a is lowered, so b has to be given in lower case.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// The first non-blank character picks the command, so "list" lists the ids too. A line of blanks
// only gets the unknown-command message.
void execute(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  const std::string command = start == std::string::npos ? std::string() : line.substr(start);
  const char first = command.empty() ? 0 : command[0];
  if (first == '+' || first == '-') {
    switchIds(command.substr(1), first == '+');
  } else if (first == '?' || first == 'H' || first == 'h') {
    ioputs(
        "Hilfe:\n  h           dieser Text\n  logid       Liste der Log-IDs anzeigen\n  + <logid>   Log-ID "
        "anzeigen\n  - <logid>   Log-ID verstecken\n",
        7);
  } else if (first == 'L' || first == 'l' || equalNoCase(command, "logid")) {
    listIds();
  } else {
    ioputs("Unbekannter Befehl - H f\xfcr Hilfe eingeben\n", 12);
  }
}

void enter() {
  LogWindow& w = lw();
  w.scroll = 0;
  if (w.input.empty()) {
    newLine();
    return;
  }
  // Ends a half-written log line so that the echoed command starts at column 0.
  if (w.curX != 0) newLine();
  ioputs(("> " + w.input).c_str(), 0x2F);
  newLine();
  // The line is copied and the input cleared before the command runs, so its output appears with
  // an empty prompt.
  const std::string line = w.input;
  w.input.clear();
  execute(line);
}

void key(int k) {
  LogWindow& w = lw();
  switch (k) {
    case 8:
      if (!w.input.empty()) w.input.pop_back();
      return;
    case 13:
      enter();
      return;
    case 27:
      w.scroll = 0;
      w.input.clear();
      return;
    // Codes above 256 are key-downs: Page Up and Page Down move 20 lines, the arrow keys one, all
    // held within 0 and kLogScrollMax.
    case 256 + 33:
      w.scroll = std::min(w.scroll + 20, kLogScrollMax);
      return;
    case 256 + 34:
      w.scroll = std::max(w.scroll - 20, 0);
      return;
    case 256 + 38:
      w.scroll = std::min(w.scroll + 1, kLogScrollMax);
      return;
    case 256 + 40:
      w.scroll = std::max(w.scroll - 1, 0);
      return;
    default:
      // Key-downs of ordinary keys lie above 255 and are ignored here; their character entry does
      // the typing. At width 80 the input stops at 77 characters, which leaves cells for the ">"
      // and the cursor.
      if (k >= 32 && k <= 255 && int(w.input.size()) < w.curBr - 3) w.input += char(k);
      return;
  }
}

uint32_t pixel(const CXbuf& buf, uint32_t rgb) {
  return buf.color.convert((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void bar(CXbuf& buf, int y, uint32_t rgb) { buf.fill(CXrect{0, y, buf.width, y + 8}, pixel(buf, rgb)); }

}  // namespace

// Bits 4, 2 and 1 switch red, green and blue; indexes from 8 up use the brighter pair of levels.
// Index 3 gives 0x00AAAA and index 9 gives 0x5555FF.
uint32_t GLlogwindowPalette(int i) {
  const unsigned on = i < 8 ? 170 : 255, off = i < 8 ? 0 : 85;
  const unsigned r = (i & 4) ? on : off, g = (i & 2) ? on : off, b = (i & 1) ? on : off;
  return (r << 16) | (g << 8) | b;
}

void GLlogwindowInit() {
  ioputs("Quelm System V", 15);
  ioputs(kQuelmVersion, 14);
  ioputs(" ready... press [Menu]H<cr> for help\n\n\n\n", 15);
}

void GLlogwindowExit() {}
void GLlogwindowShow(bool on) { lw().shown = on; }
void GLlogwindowActivate(bool on) { lw().active = on; }
bool GLlogwindowVisible() { return lw().shown || lw().active; }
bool GLlogwindowActive() { return lw().active; }

void ioputch(char c, uint8_t colour) {
  LogWindow& w = lw();
  if (c == '\r') {
    w.curX = 0;
    return;
  }
  if (c == '\n') {
    newLine();
    return;
  }
  // Wrapping waits for the next character, so a line filled exactly to the width and then ended by
  // "\n" leaves no blank line after it.
  if (w.curX >= w.curBr) newLine();
  w.ch[size_t(w.curLine)][size_t(w.curX)] = c;
  w.col[size_t(w.curLine)][size_t(w.curX)] = colour;
  ++w.curX;
}

void ioputs(const char* text, uint8_t colour) {
  for (const char* c = text; *c; ++c) ioputch(*c, colour);
}

void ioprintf(const char* fmt, ...) {
  char text[1000];
  va_list args;
  va_start(args, fmt);
  // Longer output is cut to 999 characters plus the terminator.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  ioputs(text, 7);
}

void logwindowAdd(uint32_t id, const char* text) {
  if (id == 0 || !text) return;
  LogWindow& w = lw();
  LogId* e = findId(id);
  if (!e) {
    // The first text of a new id is dropped, but the id now shows up in the list and can be
    // switched on.
    if (int(w.ids.size()) < kLogIds) w.ids.push_back({id, false});
    return;
  }
  if (!e->enabled) return;
  // If one id wrote "x=" without a newline, text from another id starts a fresh line, while more
  // text from the same id continues it.
  if (w.lastOpenId != 0 && w.lastOpenId != id) newLine();
  ioputs(text, 7);
  const size_t n = std::strlen(text);
  w.lastOpenId = n > 0 && text[n - 1] == '\n' ? 0 : id;
}

void GLlogwindowRun() {
  while (const int k = f_syskbdgetch()) key(k);
}

void GLlogwindowDraw(const CXbuf& target) {
  // The pixels of the caller's buffer do change, despite the const reference.
  CXbuf& buf = const_cast<CXbuf&>(target);
  LogWindow& w = lw();
  // Characters are 4 pixels wide: a 640-pixel buffer gives 160 columns.
  w.curBr = std::clamp(buf.width / 4, 1, kLogWidth);
  const int h = buf.height / 2;
  // The 3 rows taken off are the title, input and status bars. A height of 480 gives h = 240 and
  // (240 - 4) / 8 - 3 = 26 text rows.
  const int visible = std::clamp((h - 4) / 8 - 3, 0, kLogLines);
  const uint32_t white = pixel(buf, 0xFFFFFF);
  int y = h + 1;
  bar(buf, y, 0x0000FF);
  GLfontPuts4x8(buf, CXpoint{0, y}, "Quelm LOG-Window", white, pixel(buf, 0x0000FF));
  y += 8;
  for (int i = 0; i < visible; ++i, y += 8) {
    // The bottom row shows curLine - scroll. Adding two ring lengths keeps the sum positive: the
    // lowest case, 0 - 450 - 500 + 1 = -949, becomes 51.
    const int line = (w.curLine - w.scroll - visible + 1 + i + 2 * kLogLines) % kLogLines;
    const auto& chars = w.ch[size_t(line)];
    const auto& cols = w.col[size_t(line)];
    // Neighbouring cells of equal colour are drawn as one run, with one font call each.
    for (int x = 0; x < w.curBr;) {
      int end = x + 1;
      while (end < w.curBr && cols[size_t(end)] == cols[size_t(x)]) ++end;
      const std::string run(chars.begin() + x, chars.begin() + end);
      const uint8_t c = cols[size_t(x)];
      GLfontPuts4x8(buf, CXpoint{x * 4, y}, run.c_str(), pixel(buf, GLlogwindowPalette(c & 15)),
                    pixel(buf, GLlogwindowPalette(c >> 4)));
      x = end;
    }
  }
  if (w.active) {
    bar(buf, y, 0x005500);
    const std::string prompt = ">" + w.input;
    GLfontPuts4x8(buf, CXpoint{0, y}, prompt.c_str(), white, pixel(buf, 0x005500));
    // The cursor block is on for 256 clock ticks and off for the next 256.
    if (GLtimeGet() & 256) buf.fill(CXrect{int(prompt.size()) * 4, y, int(prompt.size()) * 4 + 4, y + 8}, white);
    y += 8;
  }
  bar(buf, y, 0x5050FF);
  GLfontPuts4x8(buf, CXpoint{0, y}, "Status...", white, pixel(buf, 0x5050FF));
}

std::string GLlogwindowLine(int back) {
  const LogWindow& w = lw();
  const auto& line = w.ch[size_t(((w.curLine - back) % kLogLines + kLogLines) % kLogLines)];
  std::string text(line.begin(), line.begin() + w.curBr);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string GLlogwindowColours(int back) {
  const LogWindow& w = lw();
  const auto& line = w.col[size_t(((w.curLine - back) % kLogLines + kLogLines) % kLogLines)];
  std::string out;
  for (int i = 0; i < w.curBr; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%x", line[size_t(i)] & 15);
    out += hex;
  }
  return out;
}

int GLlogwindowLineWidth() { return lw().curBr; }
// Holds only until the next draw, which sets the width from its buffer again.
void GLlogwindowSetLineWidth(int width) { lw().curBr = std::clamp(width, 1, kLogWidth); }
const std::string& GLlogwindowInput() { return lw().input; }
int GLlogwindowScroll() { return lw().scroll; }
bool GLlogwindowIdKnown(uint32_t id) { return findId(id) != nullptr; }
bool GLlogwindowIdEnabled(uint32_t id) {
  const LogId* e = findId(id);
  return e && e->enabled;
}
void GLlogwindowReset() { lw() = LogWindow{}; }
