// Driver and screen-mode choice: builds the dialog from the driver registry, keeps each driver's mode list and
// option ticks in the settings store (section "renderInit") and answers the chosen driver, mode and options.
#include "render/xrender_choose.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/xregistry.h"
#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "platform/dialog.h"
#include "platform/notifier.h"
#include "render/xrender.h"

// The dialog code keeps no working copy of the configuration: each click reads the driver's record
// list from the settings store, changes it, writes it back and then refreshes the controls from a
// fresh read. The ticked radio buttons hold the current driver and size, so handlers ask the
// dialog state for them. Picking a driver leads on to picking a size, and that to the option
// rules, which compare bytes per pixel with the video memory. Mode lists are therefore stored
// before OK is pressed, while the default driver is stored only by OK. The simple chooser shares
// the registry but reads and writes no settings.
bool GLrenderChooseSkip = false;

namespace XRenderChoose {
namespace {

constexpr const char* kSection = "renderInit";
constexpr const char* kDefaultValue = "default";
constexpr unsigned kDefaultBytes = 100;
constexpr unsigned kTypeString = 1;
constexpr unsigned kTypeBinary = 3;
constexpr unsigned kFallbackWidth = 640, kFallbackHeight = 480;

const XRender::tRenderer& entry(int driver) { return XRender::rend[driver]; }

// Before the first enumeration nrRend is -1, so this refuses every index.
bool validDriver(int driver) { return driver >= 0 && driver < XRender::nrRend; }

uint32_t getU32(const unsigned char* p) {
  // Assembling the value byte by byte keeps the stored format independent of the host's byte
  // order. The casts come before the shifts so that a high top byte is not shifted into the sign
  // bit of an int.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}

// Widening before the multiplication keeps large sizes from wrapping in 32 bits; the memory rules
// multiply the result further.
uint64_t area(unsigned w, unsigned h) { return uint64_t(w) * h; }

bool equalNoCase(const std::string& a, const std::string& b) {
  // The size test must come first, because std::equal reads as many characters from b as a has.
  // The casts keep negative char values out of std::tolower, where they are undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}

}  // namespace

// An invalid index gives an empty id. Names that differ only in the kind of slash or a dash give
// the same id and so share one stored configuration.
std::string renderId(int driver) {
  if (!validDriver(driver)) return {};
  std::string id = entry(driver).name;
  std::replace(id.begin(), id.end(), '/', '-');
  std::replace(id.begin(), id.end(), '\\', '-');
  return id;
}

bool modeAllowed(int driver, unsigned width, unsigned height) {
  if (!validDriver(driver)) return false;
  const XRender::tRenderer& r = entry(driver);
  if (r.info.hardware && (width <= 399 || height <= 299)) return false;
  // The comparison is strict. 640 x 480 needs 1,843,200 bytes and passes with 2,097,152 bytes of
  // video memory; 800 x 600 needs 2,880,000 and does not.
  return area(width, height) * 6 < r.videoMemory;
}

std::vector<int> listedDrivers() {
  std::vector<int> out;
  for (int d = 0; d < XRender::nrRend; ++d)
    if (entry(d).info.zBuffer) out.push_back(d);
  return out;
}

std::vector<TXrenderModeList> sizeList() {
  std::vector<TXrenderModeList> list;
  for (const int d : listedDrivers())
    for (const XRender::tScreenMode& m : entry(d).modes) {
      if (!modeAllowed(d, m.width, m.height)) continue;
      // Drivers often share sizes, and one driver's list may repeat one; the first occurrence
      // makes the entry. A size stays in the list if at least one listed driver allows it.
      const bool known = std::any_of(list.begin(), list.end(), [&](const TXrenderModeList& s) {
        return s.width == m.width && s.height == m.height;
      });
      if (known) continue;
      TXrenderModeList s;
      s.width = m.width;
      s.height = m.height;
      std::snprintf(s.label, sizeof s.label, "%i x %i", int(m.width), int(m.height));
      list.push_back(s);
    }
  // The sort is stable, so different sizes with equal areas keep the order in which the registry
  // gave them.
  std::stable_sort(list.begin(), list.end(), [](const TXrenderModeList& a, const TXrenderModeList& b) {
    return area(a.width, a.height) < area(b.width, b.height);
  });
  return list;
}

std::vector<unsigned char> encodeModeConfig(const TXrenderConfig& cfg) {
  // The clamp keeps a bad count from reading past the record array. The selected index is written
  // unchecked, since decoding validates it.
  const int count = std::clamp(cfg.count, 0, kRenderConfigMax);
  std::vector<unsigned char> out;
  out.reserve(8 + 12 * size_t(count));
  putU32(out, uint32_t(count));
  putU32(out, uint32_t(cfg.selected));
  for (int i = 0; i < count; ++i) {
    const TXrenderConfigMode& m = cfg.mode[i];
    putU32(out, m.width);
    putU32(out, m.height);
    // The fourth byte is written as 0 in the marker's place, so the rebuild mark never reaches the
    // store and a record stays 12 bytes long.
    out.insert(out.end(), {m.triple, m.truecolor, m.z32, 0});
  }
  return out;
}

bool decodeModeConfig(const unsigned char* data, size_t size, TXrenderConfig& cfg) {
  cfg = TXrenderConfig{};
  if (!data || size < 8) return false;
  // The count is read as signed, so a stored value with the top bit set turns negative and is
  // clamped to 0 below.
  const int64_t stored = int32_t(getU32(data));
  // Only whole records count: 32 bytes leave room for (32 - 8) / 12 = 2, so a stored count of 5 is
  // cut to 2.
  const int64_t room = int64_t((size - 8) / 12);
  cfg.count = int32_t(std::clamp<int64_t>(std::min(stored, room), 0, kRenderConfigMax));
  for (int i = 0; i < cfg.count; ++i) {
    const unsigned char* p = data + 8 + 12 * size_t(i);
    TXrenderConfigMode& m = cfg.mode[i];
    m.width = getU32(p);
    m.height = getU32(p + 4);
    // Any nonzero byte becomes 1, which keeps the ticks at the 0/1 values the rest of the code
    // writes.
    m.triple = p[8] ? 1 : 0;
    m.truecolor = p[9] ? 1 : 0;
    m.z32 = p[10] ? 1 : 0;
  }
  const int32_t selected = int32_t(getU32(data + 4));
  cfg.selected = selected >= 0 && selected < cfg.count ? selected : -1;
  return true;
}

int findMode(const TXrenderConfig& cfg, unsigned width, unsigned height) {
  for (int i = 0; i < std::clamp(cfg.count, 0, kRenderConfigMax); ++i)
    if (cfg.mode[i].width == width && cfg.mode[i].height == height) return i;
  return -1;
}

void readModeConfig(int driver, TXrenderConfig& cfg) {
  std::vector<unsigned char> bytes(kRenderConfigBytes);
  // The size goes in as the buffer's capacity and is then used as the number of bytes read, which
  // limits what decoding may touch.
  unsigned size = unsigned(bytes.size());
  const bool stored = validDriver(driver) &&
                      GLregistryRead(kSection, renderId(driver).c_str(), bytes.data(), &size, nullptr) &&
                      decodeModeConfig(bytes.data(), size, cfg);
  bool remember = true;
  unsigned rw = kFallbackWidth, rh = kFallbackHeight;
  if (!stored) {
    cfg = TXrenderConfig{};
  } else if (cfg.selected >= 0) {
    // The selection is remembered by size, not by index, because the rebuild below can move
    // records.
    rw = cfg.mode[cfg.selected].width, rh = cfg.mode[cfg.selected].height;
  } else {
    // A stored list without a selection does not fall back to 640 x 480; it gets record 0 at the
    // end.
    remember = false;
  }
  // Every stored record starts as stale, and the pass over the driver's modes clears the mark on
  // those still allowed. Appended records start unmarked, so they survive the removal too.
  for (int i = 0; i < cfg.count; ++i) cfg.mode[i].marker = 1;
  if (validDriver(driver))
    for (const XRender::tScreenMode& m : entry(driver).modes) {
      if (!modeAllowed(driver, m.width, m.height)) continue;
      // A mode the driver lists twice finds the record added the first time, so no size gets two
      // records.
      const int at = findMode(cfg, m.width, m.height);
      if (at >= 0) {
        cfg.mode[at].marker = 0;
      } else if (cfg.count < kRenderConfigMax) {
        TXrenderConfigMode& added = cfg.mode[cfg.count++];
        added = TXrenderConfigMode{};
        added.width = m.width, added.height = m.height;
      }
    }
  // Removal moves the last record into the gap and does not advance, so the moved record is
  // checked as well. The order of the records is not kept.
  for (int i = 0; i < cfg.count;) {
    if (cfg.mode[i].marker)
      cfg.mode[i] = cfg.mode[--cfg.count];
    else
      ++i;
  }
  const int found = remember ? findMode(cfg, rw, rh) : -1;
  // An empty list has no selection; otherwise the index is always a valid record after this line.
  cfg.selected = found >= 0 ? found : cfg.count > 0 ? 0 : -1;
}

void writeModeConfig(int driver, const TXrenderConfig& cfg) {
  // Without this check an invalid driver would write under an empty value name.
  if (!validDriver(driver)) return;
  const std::vector<unsigned char> bytes = encodeModeConfig(cfg);
  GLregistryWrite(kSection, renderId(driver).c_str(), bytes.data(), unsigned(bytes.size()), kTypeBinary);
}

std::string readDefault() {
  // The extra byte leaves room for a terminator when the stored text fills all 100 bytes.
  char buffer[kDefaultBytes + 1] = {};
  unsigned size = kDefaultBytes;
  if (!GLregistryRead(kSection, kDefaultValue, buffer, &size, nullptr)) return {};
  buffer[std::min(size, kDefaultBytes)] = 0;
  return buffer;
}

int openingDriver() {
  const std::vector<int> listed = listedDrivers();
  if (listed.empty()) return -1;
  const std::string wanted = readDefault();
  // The remembered driver wins over hardware ones, but only while it is listed; an id that no
  // longer matches falls through to the searches below.
  if (!wanted.empty())
    for (const int d : listed)
      if (equalNoCase(renderId(d), wanted)) return d;
  for (auto it = listed.rbegin(); it != listed.rend(); ++it)
    if (entry(*it).info.hardware) return *it;
  return listed.back();
}

// The Z rules run first, then truecolor, then triple buffering, since each later limit depends on
// which earlier options are in force. Example: 640 x 480 is 307,200 pixels; with 4,194,304 bytes
// and a driver offering both z32 and truecolor, 16 bytes a pixel (4,915,200) is too much but 12
// (3,686,400) fits. Triple is cleared and disabled, while Z and truecolor can be ticked together.
TXrenderOptionBoxes optionBoxes(const TXrenderInfo& info, unsigned videoMemory, unsigned width, unsigned height,
                                const TXrenderConfigMode& record) {
  // The order must match kOptionIds, kOptionBits and the tick arrays, which are all indexed by the
  // same box number.
  enum { triple, truecolor, z32 };
  TXrenderOptionBoxes o;
  o.record = record;
  bool allowed[3] = {};
  bool enabled[3] = {true, true, true};
  const uint64_t wh = area(width, height), M = videoMemory;
  // These steps follow what the driver offers, whether or not the Z box is ticked: above 16 bytes
  // a pixel all is open, above 12 triple goes, above 8 truecolor goes too, and otherwise Z itself
  // is refused.
  if (info.z32) {
    allowed[z32] = true;
    if (16 * wh < M) {
    } else if (12 * wh < M) {
      o.record.triple = 0, enabled[triple] = false;
    } else if (8 * wh < M) {
      o.record.triple = 0, o.record.truecolor = 0, enabled[triple] = enabled[truecolor] = false;
    } else {
      allowed[z32] = false;
    }
  }
  // Only a Z option that is both permitted and ticked adds to the memory the next two rules count.
  const bool zOn = allowed[z32] && o.record.z32;
  if (info.truecolor) {
    // Truecolor with triple buffering needs more than 16 bytes a pixel with Z in force and 14
    // without. If that fails, 12 or 10 is enough once triple is given up.
    if (2 * uint64_t(zOn ? 8 : 7) * wh < M) {
      allowed[truecolor] = true;
    } else if (2 * uint64_t(zOn ? 6 : 5) * wh < M) {
      allowed[truecolor] = true;
      o.record.triple = 0, enabled[triple] = false;
    }
  }
  const bool tcOn = allowed[truecolor] && enabled[truecolor] && o.record.truecolor;
  // The need is 16 bytes a pixel with Z and truecolor, 14 with truecolor alone, 10 with Z alone
  // and 8 with neither. Failing here disables the box but leaves the record's tick as it is.
  allowed[triple] = 2 * uint64_t(8 - (zOn ? 0 : 1) - (tcOn ? 0 : 3)) * wh < M;
  // The ticks are taken only now, after the rules have cleared theirs; an earlier copy would show
  // boxes that no longer fit.
  const uint8_t ticks[3] = {o.record.triple, o.record.truecolor, o.record.z32};
  for (int b = 0; b < 3; ++b) {
    o.enabled[b] = allowed[b] && enabled[b];
    o.checked[b] = o.enabled[b] && ticks[b];
  }
  return o;
}

}  // namespace XRenderChoose

namespace {

using namespace XRenderChoose;
using platform::ControlKind;
using platform::DialogControl;
using platform::DialogEvent;
using platform::DialogEventKind;
using platform::DialogState;
using platform::DialogTemplate;

constexpr int kOptionIds[3] = {kIdTriple, kIdTrueColor, kIdZ32};
constexpr int kOptionBits[3] = {kChooseTriple, kChooseTrueColor, kChooseZ32};

std::string text(int block, int row) { return GLlanguageString(GLlanguageCode(block, row)); }

// Enumerates when nothing was, and shows the no-driver message when nothing is listed.
bool driversReady() {
  // As a flag word, -3 has every bit set except the one worth 2, so an enumerator whose mask is
  // only 2 is passed over. An earlier enumeration that found no driver is repeated as well.
  if (XRender::nrRend <= 0) GLrenderInit(unsigned(-3));
  if (!listedDrivers().empty()) return true;
  platform::notifier().show(text(0, 0), text(1, 3), platform::NoticeIcon::error);
  return false;
}

DialogControl control(ControlKind kind, int id, int x, int y, int w, int h, std::string label) {
  DialogControl c;
  c.kind = kind, c.id = id, c.x = x, c.y = y, c.width = w, c.height = h, c.text = std::move(label);
  return c;
}

// The open choice dialog: the listed drivers, the size list and the results of OK.
struct ChooseSession {
  // These are registry indices, which can have gaps where a driver is not listed.
  std::vector<int> drivers;
  std::vector<TXrenderModeList> sizes;
  // size is an index into sizes, not into the driver's own mode list; GLrenderChoose converts it
  // at the end.
  int driver = -1, size = -1, options = 0;
};

DialogTemplate buildTemplate(const ChooseSession& s) {
  DialogTemplate t;
  t.caption = text(1, 2);
  t.width = 260;
  t.fontPoints = 8;
  auto add = [&](DialogControl c, int group = 0) {
    c.group = group;
    t.controls.push_back(std::move(c));
  };
  add(control(ControlKind::text, -1, 5, 7, 300, 8, text(1, 5)));
  int y = 20;
  for (const int d : s.drivers) {
    // The id carries the registry index rather than the row, so a click leads straight back to the
    // driver even when some are left out.
    add(control(ControlKind::radio, kIdDriver + d, 25, y, 280, 10, XRender::rend[d].description), 1);
    y += 10;
  }
  add(control(ControlKind::text, -1, 5, y + 7, 300, 8, text(1, 6)));
  const int n = int(s.sizes.size());
  // Sizes fill up to three columns downwards, with the rows rounded up: 7 sizes give 3 rows, and g
  // = 3 starts the second column at x = 105. With no sizes rows is 0, but the loop that divides by
  // it does not run.
  const int rows = (n + 2) / 3;
  const int top = y + 20;
  for (int g = 0; g < n; ++g)
    add(control(ControlKind::radio, kIdSize + g, (g / rows) * 80 + 25, top + (g % rows) * 10, 80, 10,
                s.sizes[size_t(g)].label),
        2);
  y = top + rows * 10;
  add(control(ControlKind::text, -1, 5, y + 7, 300, 8, text(1, 7)));
  add(control(ControlKind::check, kIdTriple, 25, y + 20, 280, 10, text(1, 8)));
  add(control(ControlKind::check, kIdTrueColor, 25, y + 30, 280, 10, text(1, 9)));
  add(control(ControlKind::check, kIdZ32, 25, y + 40, 280, 10, text(1, 10)));
  add(control(ControlKind::defaultButton, kIdOk, 135, y + 60, 50, 14, text(0, 1)));
  add(control(ControlKind::button, kIdCancel, 205, y + 60, 50, 14, text(0, 2)));
  // The buttons end at y + 74, which leaves a margin of 5 below them.
  t.height = y + 79;
  return t;
}

int tickedDriver(const ChooseSession& s, const DialogState& st) {
  for (const int d : s.drivers)
    if (st.checked(kIdDriver + d)) return d;
  return -1;
}

int tickedSize(const ChooseSession& s, const DialogState& st) {
  for (int g = 0; g < int(s.sizes.size()); ++g)
    if (st.checked(kIdSize + g)) return g;
  return -1;
}

// Ticks a size (or none), shows the option boxes its record allows and stores the rules' changes.
void selectMode(const ChooseSession& s, DialogState& st, int driver, int g) {
  for (int i = 0; i < int(s.sizes.size()); ++i) st.check(kIdSize + i, i == g);
  TXrenderConfig cfg;
  readModeConfig(driver, cfg);
  // Without a matching record the boxes keep their defaults, so all three options end up disabled
  // and unticked.
  const int at = g >= 0 ? findMode(cfg, s.sizes[size_t(g)].width, s.sizes[size_t(g)].height) : -1;
  TXrenderOptionBoxes boxes;
  if (at >= 0) {
    const XRender::tRenderer& r = XRender::rend[driver];
    boxes = optionBoxes(r.info, r.videoMemory, cfg.mode[at].width, cfg.mode[at].height, cfg.mode[at]);
    // The cleaned record replaces the stored one, so a tick cleared for lack of memory does not
    // come back by itself.
    cfg.mode[at] = boxes.record;
  }
  for (int b = 0; b < 3; ++b) {
    st.enable(kOptionIds[b], boxes.enabled[b]);
    st.check(kOptionIds[b], boxes.checked[b]);
  }
  writeModeConfig(driver, cfg);
}

// Translates a record index into a position in the dialog's size list; the two are ordered
// differently. No selection stays -1.
int sizeIndex(const ChooseSession& s, const TXrenderConfig& cfg, int record) {
  if (record < 0 || record >= cfg.count) return -1;
  for (int g = 0; g < int(s.sizes.size()); ++g)
    if (s.sizes[size_t(g)].width == cfg.mode[record].width && s.sizes[size_t(g)].height == cfg.mode[record].height)
      return g;
  return -1;
}

void selectRenderer(const ChooseSession& s, DialogState& st, int driver) {
  for (const int d : s.drivers) st.check(kIdDriver + d, d == driver);
  TXrenderConfig cfg;
  readModeConfig(driver, cfg);
  // The size list covers all listed drivers, so sizes this driver lacks are greyed out rather than
  // removed.
  for (int g = 0; g < int(s.sizes.size()); ++g)
    st.enable(kIdSize + g, findMode(cfg, s.sizes[size_t(g)].width, s.sizes[size_t(g)].height) >= 0);
  selectMode(s, st, driver, sizeIndex(s, cfg, cfg.selected));
}

void clickSize(const ChooseSession& s, DialogState& st, int g) {
  const int driver = tickedDriver(s, st);
  if (driver < 0) return;
  TXrenderConfig cfg;
  readModeConfig(driver, cfg);
  cfg.selected = findMode(cfg, s.sizes[size_t(g)].width, s.sizes[size_t(g)].height);
  // The write must come before selectMode, which reads the configuration from the store again and
  // would otherwise write back the old selection.
  writeModeConfig(driver, cfg);
  selectMode(s, st, driver, g);
}

// Flips the stored tick instead of reading the box, then lets selectMode apply the memory rules
// again, since one option can enable or disable the others. box is 0 to 2 in the order triple,
// truecolor, Z.
void clickOption(const ChooseSession& s, DialogState& st, int box) {
  const int driver = tickedDriver(s, st), g = tickedSize(s, st);
  if (driver < 0 || g < 0) return;
  TXrenderConfig cfg;
  readModeConfig(driver, cfg);
  const int at = findMode(cfg, s.sizes[size_t(g)].width, s.sizes[size_t(g)].height);
  if (at >= 0) {
    uint8_t* ticks[3] = {&cfg.mode[at].triple, &cfg.mode[at].truecolor, &cfg.mode[at].z32};
    *ticks[box] = *ticks[box] ? 0 : 1;
    writeModeConfig(driver, cfg);
  }
  selectMode(s, st, driver, g);
}

// The dialog's answers as it shows them now.
void takeResults(ChooseSession& s, const DialogState& st) {
  s.driver = tickedDriver(s, st);
  s.size = tickedSize(s, st);
  s.options = 0;
  // A disabled box is unticked as well, so an option that does not fit cannot get into the result.
  for (int b = 0; b < 3; ++b)
    if (st.checked(kOptionIds[b])) s.options |= kOptionBits[b];
}

// The results are copied out before the dialog ends, because the caller reads them from the
// session and not from the controls.
void confirm(ChooseSession& s, DialogState& st) {
  takeResults(s, st);
  if (s.driver >= 0) {
    const std::string id = renderId(s.driver);
    // The length includes the terminating zero.
    GLregistryWrite(kSection, kDefaultValue, id.c_str(), unsigned(id.size() + 1), kTypeString);
  }
  // Only the code 1 counts as acceptance in GLrenderChoose; Cancel ends with 2 and closing with
  // -1.
  st.end(1);
}

void handleChoose(ChooseSession& s, DialogState& st, const DialogEvent& e) {
  switch (e.kind) {
    case DialogEventKind::open:
      if (const int d = openingDriver(); d >= 0) selectRenderer(s, st, d);
      return;
    case DialogEventKind::click:
      if (e.id == kIdOk) return confirm(s, st);
      if (e.id == kIdCancel) return st.end(2);
      if (e.id >= kIdSize && e.id < kIdSize + int(s.sizes.size())) return clickSize(s, st, e.id - kIdSize);
      // The subtraction relies on the three option ids being consecutive and in box order.
      if (e.id >= kIdTriple && e.id <= kIdZ32) return clickOption(s, st, e.id - kIdTriple);
      if (e.id >= kIdDriver && e.id < kIdDriver + XRender::kMaxRenderers)
        return selectRenderer(s, st, e.id - kIdDriver);
      return;
    case DialogEventKind::close:
      return st.end(-1);
    case DialogEventKind::scroll:
      return;
  }
}

// The simple chooser's template.
DialogTemplate simpleTemplate() {
  DialogTemplate t;
  t.caption = "Choose 3D Driver";
  t.width = 248, t.height = 69;
  t.fontPoints = 10, t.boldFont = true;
  t.controls.push_back(control(ControlKind::defaultButton, kIdOk, 98, 48, 50, 14, "OK"));
  t.controls.push_back(control(ControlKind::upDown, kIdSimpleUpDown, 232, 7, 11, 14, ""));
  DialogControl description = control(ControlKind::sunkenText, kIdSimpleDescription, 7, 7, 222, 14, "");
  description.centred = true;
  t.controls.push_back(description);
  DialogControl kind = control(ControlKind::text, kIdSimpleKind, 7, 25, 234, 18, "");
  kind.centred = true;
  t.controls.push_back(kind);
  return t;
}

void showSimpleDriver(DialogState& st) {
  // The up-down position is the registry index itself, so this chooser also reaches drivers
  // without the zBuffer flag.
  const TXrenderInfo* info = GLrenderEnum(st.position(kIdSimpleUpDown));
  if (!info) return;
  st.setText(kIdSimpleDescription, info->description ? info->description : "");
  st.setText(kIdSimpleKind, info->hardware ? text(1, 0) : text(1, 1));
}

void handleSimple(DialogState& st, const DialogEvent& e) {
  switch (e.kind) {
    case DialogEventKind::open: {
      // Starts from the last driver, which stays the choice when no hardware driver is found;
      // otherwise the last hardware one wins.
      int start = XRender::nrRend - 1;
      for (int d = XRender::nrRend - 1; d >= 0; --d)
        if (XRender::rend[d].info.hardware) {
          start = d;
          break;
        }
      st.setRange(kIdSimpleUpDown, 0, XRender::nrRend - 1);
      st.setPosition(kIdSimpleUpDown, start);
      st.setCaption(text(1, 2));
      return showSimpleDriver(st);
    }
    case DialogEventKind::scroll:
      return showSimpleDriver(st);
    case DialogEventKind::click:
      // The dialog's result is the driver index, so 0 is a valid answer and cancelling needs a
      // negative one.
      if (e.id == kIdOk) st.end(st.position(kIdSimpleUpDown));
      return;
    case DialogEventKind::close:
      return st.end(-1);
  }
}

}  // namespace

int GLrenderChoose(HWND, int& mode, int& flags) {
  // Set first so that every early return leaves mode at -1; flags is changed only on success.
  mode = -1;
  if (!driversReady()) return -1;
  ChooseSession s;
  s.drivers = listedDrivers();
  s.sizes = sizeList();
  const DialogTemplate layout = buildTemplate(s);
  const auto handler = [&s](DialogState& st, const DialogEvent& e) { handleChoose(s, st, e); };
  if (GLrenderChooseSkip) {
    DialogState st(layout);
    // The open event runs on a state that is never shown, so the same defaults and rules apply as
    // in the visible dialog. This still stores the mode list, but not the default driver.
    handler(st, {DialogEventKind::open, -1, 0});
    takeResults(s, st);
  } else if (platform::dialogs().run(layout, handler) != 1) {
    return -1;
  }
  // OK can be pressed with no driver or size ticked, and -1 must not be used as an index below.
  if (s.driver < 0 || s.size < 0) return -1;
  mode = GLrenderFind(s.driver, s.sizes[size_t(s.size)].width, s.sizes[size_t(s.size)].height);
  if (mode < 0) {
    D_safelog("renderChoose: %s hat %s nicht\n", XRender::rend[s.driver].name, s.sizes[size_t(s.size)].label);
    return -1;
  }
  flags = s.options;
  return s.driver;
}

int GLrenderChoose(HWND) {
  if (XRender::nrRend <= 0) GLrenderInit(unsigned(-3));
  // Tests the whole registry rather than the listed drivers, in keeping with the range the up-down
  // offers.
  if (XRender::nrRend <= 0) {
    platform::notifier().show(text(0, 0), text(1, 3), platform::NoticeIcon::error);
    return -1;
  }
  const int result = platform::dialogs().run(simpleTemplate(), handleSimple);
  // A result outside the registry, such as the -1 from closing, is answered as -1.
  return result >= 0 && result < XRender::nrRend ? result : -1;
}
