// netprobe: hosts, lists or joins a network session over the ENet transport and prints what happens, for
// trying the network layer by hand and in scripted checks. Every mode ends after --seconds S.
//   netprobe host NAME [--port P] [--max N] [--seconds S]
//   netprobe list [ADDR:PORT...] [--seconds S]
//   netprobe join ADDR:PORT NAME [--send TYPE TEXT] [--stream BYTES] [--say TEXT] [--seconds S]
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "debug/lib/libmain.h"
#include "network/xnetwork.h"
#include "platform/clock.h"
#include "platform/net_enet.h"

namespace {

// Parses the command line into Options and runs one of three modes on a CXnetwork that uses a
// NetEnet transport. Each mode first adjusts the transport's settings, then creates its server or
// client, and then polls through runFor. Incoming messages reach onEvent, which main registers
// before a mode starts, while arriving players are found by comparing the player list with a set
// of known ids. Event lines go to stdout and log lines to stderr, so a script can read the former
// alone.
struct Options {
  std::string mode;
  std::vector<std::string> words;
  // Unset leaves the port in the transport's settings as it is.
  std::optional<uint16_t> port;
  int maxPlayers = 8;
  double seconds = 5;
  std::optional<std::pair<int, std::string>> send;
  int stream = 0;
  std::optional<std::string> say;
};

int usage() {
  std::fprintf(stderr,
               "usage: netprobe host NAME [--port P] [--max N] [--seconds S]\n"
               "       netprobe list [ADDR:PORT...] [--seconds S]\n"
               "       netprobe join ADDR:PORT NAME [--send TYPE TEXT] [--stream BYTES] [--say TEXT] [--seconds S]\n"
               "  see docs/modding.md\n");
  return 2;
}

// Accepts only text that is one number as a whole and fits T: 70000 fails for the uint16_t port,
// and "12x" fails because parsing stops at the x.
template <class T>
bool number(const std::string& text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Gives nothing on a bad option or value. The mode is not checked here but in main, and the number
// of words is checked by host and join.
std::optional<Options> parse(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  Options o;
  o.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value matches none of the value branches and ends in the "--"
    // branch, which rejects it.
    const bool more = i + 1 < argc;
    if (a == "--port" && more) {
      uint16_t p = 0;
      if (!number(argv[++i], p)) return std::nullopt;
      o.port = p;
    } else if (a == "--max" && more) {
      if (!number(argv[++i], o.maxPlayers)) return std::nullopt;
    } else if (a == "--seconds" && more) {
      int s = 0;
      if (!number(argv[++i], s)) return std::nullopt;
      o.seconds = s;
    } else if (a == "--send" && i + 2 < argc) {
      int type = 0;
      // The range is checked here because join narrows the type to uint8_t.
      if (!number(argv[++i], type) || type < 0 || type > 255) return std::nullopt;
      o.send = {{type, argv[++i]}};
    } else if (a == "--stream" && more) {
      if (!number(argv[++i], o.stream) || o.stream < 0 || o.stream > kNetItemMax) return std::nullopt;
    } else if (a == "--say" && more) {
      o.say = argv[++i];
    } else if (a.starts_with("--")) {
      return std::nullopt;
    } else {
      o.words.push_back(a);
    }
  }
  return o;
}

// Flushes after each line, so a reader on a pipe sees events as they happen. The attribute lets
// the compiler check the arguments against the format.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

void logLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// Shows at most 64 bytes, with a dot for each byte outside printable ASCII. A length of zero or
// less gives an empty text.
std::string printable(const uint8_t* bytes, int len) {
  std::string out;
  for (int i = 0; i < len && i < 64; ++i) out.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.');
  return out;
}

uint8_t received[kNetItemMax];

void onEvent(unsigned from, unsigned char type, int len, void* data) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The id is four bytes, lowest first: 2C 01 00 00 is 300. The top byte is made unsigned before
  // its shift, so an id with the high bit set does not overflow an int.
  if (type == kNetTypePlayerLeft && from == 0 && len == 4)
    printLine("left %u\n", unsigned(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | unsigned(bytes[3]) << 24));
  else if (type == kNetTypeChat && from == 0)
    printLine("chat %s\n", printable(bytes, len - 1).c_str());
  else
    printLine("message from %u type %u len %d: %s\n", from, unsigned(type), len, printable(bytes, len).c_str());
}

// Runs `step` every few milliseconds until it returns false or the time is up.
template <class Step>
void runFor(double seconds, Step step) {
  // The deadline is fixed once on the steady clock, so time spent inside step counts and a change
  // of the system time has no effect. With zero seconds step never runs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end && step()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Prints players that came since the last call.
void reportPlayers(CXnetwork& net, std::set<unsigned>& known) {
  // An id is reported on its first insertion only. Ids are not removed when a player leaves, so a
  // return under the same id prints nothing. The own id is stored but not printed.
  net.playerEnumRefresh();
  for (const TXnetNode& p : net.players())
    if (known.insert(p.id).second && p.id != net.ownId()) printLine("joined %u %s\n", p.id, p.name.c_str());
}

int host(const Options& o, CXnetwork& net, platform::NetEnet& enet) {
  if (o.words.size() != 1) return usage();
  if (o.port) enet.settings().port = *o.port;
  if (!net.serverCreate(0, o.maxPlayers, o.words[0].c_str())) {
    std::fprintf(stderr, "netprobe: cannot host\n");
    return 1;
  }
  // Read after serverCreate, so this is the port really in use, which a script can pass on to
  // join.
  printLine("port %u\n", unsigned(enet.boundPort()));
  std::set<unsigned> known;
  runFor(o.seconds, [&] {
    const bool alive = net.receive();
    reportPlayers(net, known);
    return alive;
  });
  return 0;
}

int list(const Options& o, CXnetwork& net, platform::NetEnet& enet) {
  std::vector<std::string> notes;
  int connection = 0;
  if (!o.words.empty()) {
    // directHosts is optional, so it needs a vector before addresses can be added. Without address
    // words it stays as it was and connection stays 0.
    enet.settings().directHosts = std::vector<platform::NetAddress>{};
    for (const std::string& w : o.words) {
      const auto a = platform::netParseAddress(w, platform::netGamePort());
      if (!a) {
        std::fprintf(stderr, "netprobe: %s is no address (HOST or HOST:PORT)\n", w.c_str());
        return 1;
      }
      enet.settings().directHosts->push_back(*a);
    }
    connection = 1;
  }
  if (!net.clientCreate(connection, "netprobe")) {
    std::fprintf(stderr, "netprobe: cannot search\n");
    return 1;
  }
  // Keyed by the whole line, so a session is printed again when its text changes, for example from
  // 1/8 to 2/8 players.
  std::set<std::string> shown;
  runFor(o.seconds, [&] {
    net.clientListRefresh();
    for (const platform::FoundSession& f : *enet.found()) {
      const std::string line = "session \"" + f.reply.name + "\" " + std::to_string(f.reply.players) + "/" +
                               std::to_string(f.reply.maxPlayers) + " at " + platform::netAddressText(f.address);
      if (shown.insert(line).second) printLine("%s\n", line.c_str());
    }
    return true;
  });
  return 0;
}

int join(const Options& o, CXnetwork& net, platform::NetEnet& enet) {
  if (o.words.size() != 2) return usage();
  const auto address = platform::netParseAddress(o.words[0], platform::netGamePort());
  if (!address) return usage();
  enet.settings().directHosts = std::vector<platform::NetAddress>{*address};
  if (!net.clientCreate(1, o.words[1].c_str())) {
    std::fprintf(stderr, "netprobe: cannot search\n");
    return 1;
  }
  // 0 means still searching or joining, 1 joined, and another value ends the wait as a failure.
  // Running out of time leaves 0, which fails too.
  int result = 0;
  runFor(o.seconds, [&] {
    net.clientListRefresh();
    if (net.clientList(0)) result = net.clientStart(0);
    return result == 0;
  });
  if (result != 1) {
    std::fprintf(stderr, "netprobe: join failed\n");
    return 1;
  }
  printLine("joined as %u\n", net.ownId());
  if (o.send) net.send(0, uint8_t(o.send->first), int(o.send->second.size()), o.send->second.data());
  if (o.stream > 0) {
    std::vector<uint8_t> item(size_t(o.stream));
    // Repeats a to z, so byte 26 is "a" again and the expected content of an item follows from its
    // length alone.
    for (size_t i = 0; i < item.size(); ++i) item[i] = uint8_t('a' + i % 26);
    net.sendStreamStart(0);
    net.sendStream(4, o.stream, item.data());
    net.sendStreamEnd();
  }
  if (o.say) enet.say(*o.say);
  std::set<unsigned> known;
  // The time starts afresh here, so with 5 seconds a join can last up to about 10 in all.
  runFor(o.seconds, [&] {
    const bool alive = net.receive();
    reportPlayers(net, known);
    return alive;
  });
  net.stop();
  printLine("left\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> o = parse(argc, argv);
  if (!o) return usage();
  D_safelog = logLine;
  // Declared before net, which holds a pointer to it, so it is destroyed after net.
  platform::NetEnet enet;
  CXnetwork net(&enet);
  net.init(&quelmGuid, true);
  net.addEvent(kNetTypeDefault, onEvent, received, int(sizeof received));
  int code = 2;
  if (o->mode == "host")
    code = host(*o, net, enet);
  else if (o->mode == "list")
    code = list(*o, net, enet);
  else if (o->mode == "join")
    code = join(*o, net, enet);
  else
    return usage();
  net.exit();
  return code;
}
