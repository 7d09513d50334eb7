// Game host command line: the host's "--" options and the game's own words.
#include <charconv>
#include <cstring>

#include "game/host/Gamemain.h"

namespace {

// Takes a plain decimal that fills the whole text: "12x", "+5", an empty text and a number too big
// for int all fail. `value` is already overwritten when only the `min` test fails, so a caller
// must not use it after false.
bool parseNumber(std::string_view text, int& value, int min) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= min;
}

// A level id as the README writes them: hexadecimal with "0x", decimal otherwise.
bool parseId(std::string_view text, int& value) {
  // A bare "0x" is too short to count as hexadecimal; it is read as decimal, stops at the 'x' and
  // is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  unsigned id = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), id, hex ? 16 : 10);
  // The upper bound keeps the cast to int from going negative, since a negative level means the
  // demo level. "0x3000" and "12288" both give 12288.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || id > 0x7FFFFFFFu) return false;
  value = int(id);
  return true;
}

// For "640x480" the first read stops at the 'x' and the second starts one past it. Both sides must
// be 1 to 8192, because 0 stands for a size not given.
bool parseSize(std::string_view text, unsigned& w, unsigned& h) {
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, w);
  // The test against `end` comes before the dereference: "640" alone leaves the pointer one past
  // the text.
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != 'x') return false;
  r = std::from_chars(r.ptr + 1, end, h);
  return r.ec == std::errc() && r.ptr == end && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

}  // namespace

const char* GLhostUsage() {
  return "usage: quelm [--window[=WxH]] [--driver NAME --mode WxH] [--step MS] [--frames N] [--screenshot FILE]\n"
         "             [--headless] [--input FILE] [--log] [--data DIR] [--home DIR] [--level N]\n"
         "             [--timedemo N] [--flythrough] [--gamepad] [-h|--help] [lwo] [*]\n"
         "             [--net-host NAME [--net-port P] [--net-players N[@F]] | --net-join NAME] [--pace]\n"
         "             [--net-report FILE] [--hold] [--until FILE]\n"
         "  --driver: display/OpenGL, KRZ or KRX; --level: a BIT id, 0x3000 or 12288\n"
         "  docs/playing.md tells every option, the menus and the controls\n";
}

// Reads the words once from left to right, so a repeated option keeps its last value. Rules
// between options are checked after the loop, which makes their order on the command line
// irrelevant. On false, `o` may be partly filled.
bool GLhostParseArgs(const std::vector<std::string>& args, TXhostOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      if (!o.gameLine.empty()) o.gameLine += ' ';
      o.gameLine += a;
      continue;
    }
    // An option that takes a separate value must be in this list as well as in the chain below.
    // Left out, it would get an empty value, and the word after it would be read as an option or a
    // game word.
    const bool takesValue = a == "--driver" || a == "--mode" || a == "--step" || a == "--frames" ||
                            a == "--screenshot" || a == "--input" || a == "--data" || a == "--home" || a == "--level" ||
                            a == "--timedemo" || a == "--net-host" || a == "--net-join" || a == "--net-port" ||
                            a == "--net-report" || a == "--net-players" || a == "--until";
    if (takesValue && i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    // The next word is taken whatever it looks like, even one starting with "--".
    const std::string value = takesValue ? args[++i] : std::string();
    bool ok = true;
    if (a == "--window") {
      o.window = true;
    } else if (a.rfind("--window=", 0) == 0) {
      o.window = true;
      ok = parseSize(std::string_view(a).substr(9), o.windowWidth, o.windowHeight);
    } else if (a == "--driver") {
      o.driver = value;
    } else if (a == "--mode") {
      ok = parseSize(value, o.modeWidth, o.modeHeight);
    } else if (a == "--step") {
      ok = parseNumber(value, o.step, 0);
    } else if (a == "--frames") {
      ok = parseNumber(value, o.frames, 0);
    } else if (a == "--screenshot") {
      o.screenshot = value;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--input") {
      o.inputFile = value;
    } else if (a == "--flythrough") {
      o.flythrough = true;
    } else if (a == "--gamepad") {
      o.gamepad = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--data") {
      o.dataRoot = value;
    } else if (a == "--level") {
      ok = parseId(value, o.level);
    } else if (a == "--timedemo") {
      ok = parseNumber(value, o.timedemo, 1);
    } else if (a == "--home") {
      o.home = value;
    } else if (a == "--net-host") {
      o.netHost = value;
      // An empty name is refused because later code tests the name for emptiness to see whether a
      // network game was asked for.
      ok = !value.empty();
    } else if (a == "--net-join") {
      o.netJoin = value;
      ok = !value.empty();
    } else if (a == "--net-port") {
      // The limit lets main's installNetLayer narrow the port to 16 bits without loss.
      ok = parseNumber(value, o.netPort, 0) && o.netPort <= 65535;
    } else if (a == "--pace") {
      o.pace = true;
    } else if (a == "--hold") {
      o.hold = true;
    } else if (a == "--net-report") {
      o.netReport = value;
    } else if (a == "--net-players") {
      // "4@100" splits into 4 players and frame 100. Without '@' the whole value is the player
      // count and the frame stays as it was; "4@" fails on its empty number.
      const size_t at = value.find('@');
      ok = parseNumber(std::string_view(value).substr(0, at), o.netPlayers, 1) && o.netPlayers <= 8 &&
           (at == std::string::npos || parseNumber(std::string_view(value).substr(at + 1), o.netPlayersFrame, 0));
    } else if (a == "--until") {
      o.untilFile = value;
      ok = !value.empty();
    } else if (a == "--last") {
      // Same effect as a "*" word: GLhostStartup cuts the game line at the star and sets
      // GLrenderChooseSkip.
      o.gameLine += o.gameLine.empty() ? "*" : " *";
    } else {
      error = "unknown option " + a;
      return false;
    }
    if (!ok) {
      error = "bad value for " + a;
      return false;
    }
  }
  // A timed run: the fixed step of the demo, and as many frames as asked.
  if (o.timedemo > 0) {
    // These replace whatever --step and --frames gave: "--timedemo 100 --frames 5" runs 100 frames
    // at 33 ms.
    o.flythrough = true;
    o.step = kTimedemoStepMs;
    o.frames = o.timedemo;
  }
  if (!o.netHost.empty() && !o.netJoin.empty()) {
    error = "--net-host and --net-join exclude each other";
    return false;
  }
  // Has to come after the timed run's block, which sets `frames`, so --timedemo with --hold passes
  // without --frames.
  if (o.hold && (o.frames < 0 || o.headless)) {
    error = "--hold needs --frames N and a window";
    return false;
  }
  if (o.netPlayers > 0 && o.netHost.empty()) {
    error = "--net-players needs --net-host";
    return false;
  }
  // A zero mode width means no --mode was given. With --window the driver may stand alone, as the
  // window brings its own size.
  if (!o.driver.empty() && o.modeWidth == 0 && !o.window) {
    error = "--driver needs --mode WxH";
    return false;
  }
  return true;
}
