// Preload natives: each against the preload call it stands for, compared on the list.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "level/xpreload.h"
#include "natives/xsl_natives.h"
#include "support/log_capture.h"

namespace {

// Checks each preload native by running it and its direct call from the same starting list, then
// comparing both the answers and the lists left behind. preloadListed reads the list as id and
// type pairs in order, from index 0 until GLpreloadEntry answers false, so an entry added, lost or
// moved shows up.
std::vector<std::pair<uint32_t, int>> preloadListed() {
  std::vector<std::pair<uint32_t, int>> out;
  TXpreloadEntry e{};
  for (int i = 0; GLpreloadEntry(i, e); ++i) out.emplace_back(e.id, e.type);
  return out;
}

TEST(PreloadNatives, EachNativeDoesWhatItsPreloadCallDoes) {
  testsupport::LogCapture log;
  auto setUp = [] {
    GLpreloadClear();
    GLpreloadAdd(0x10);
    GLpreloadAddTyped(0x20, 9);
  };
  struct Case {
    const char* what;
    std::function<int()> native, direct;
  };
  const Case cases[] = {
      {"clear", [] { return fA_preloadclear(), 0; }, [] { return GLpreloadClear(), 0; }},
      {"add", [] { return fB_preloadadd(0x30), 0; }, [] { return GLpreloadAdd(0x30), 0; }},
      {"count", [] { return fA_preloadcount(); }, [] { return GLpreloadCount(); }},
      {"nowsimple of the mesh", [] { return fB_preloadnowsimple(0); }, [] { return int(GLpreloadNowSimple(0)); }},
      {"nowsimple past the end", [] { return fB_preloadnowsimple(2); }, [] { return int(GLpreloadNowSimple(2)); }},
      {"preload outside the list", [] { return fB_preload(5), 0; }, [] { return GLpreload(5), 0; }},
  };
  for (const Case& c : cases) {
    // The list is global, so it is rebuilt before each form; otherwise the direct call would start
    // from what the native left.
    setUp();
    const int byNative = c.native();
    const auto listNative = preloadListed();
    setUp();
    EXPECT_EQ(byNative, c.direct()) << c.what;
    EXPECT_EQ(listNative, preloadListed()) << c.what;
  }
  // The loop only proves that both forms agree. This pins the answer itself for the index one past
  // the two set-up entries.
  EXPECT_EQ(fB_preloadnowsimple(2), 1);
  GLpreloadClear();
}

}  // namespace
