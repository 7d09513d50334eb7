// The game font's own glyphs, read from their glyph source (content/fonts/font3.glyphs), which the content build
// makes font 3 of.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/scripts/menu/sl_goal_screens.h"
#include "quelm_paths.h"
#include "render/xfont.h"
#include "tools/lib/render/font_entries.h"

namespace hud_font_test {

// Game font 3 is the 4x8 glyphs but for the screen texts' own: the typing cursor's four phases and the goal list's
// two boxes, at the characters the goal screens write.
TEST(GameFont3, IsThe4x8GlyphsButTheCursorPhasesAndTheGoalBoxes) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/content/fonts/font3.glyphs");
  ASSERT_TRUE(in) << "content/fonts/font3.glyphs";
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::vector<tools::GlyphBitmap> font = tools::glyphsFromText(text.str(), 8, error);
  ASSERT_EQ(error, "");
  const std::vector<tools::GlyphBitmap> plain = tools::glyphsFrom4x8(1, 1);
  const auto rows = [](std::initializer_list<const char*> lines) {
    tools::GlyphBitmap g;
    g.width = 3;
    for (const char* line : lines)
      for (int x = 0; x < 3; ++x) g.pixels.push_back(line[x] == '1' ? 1 : 0);
    return g;
  };
  const std::map<char, tools::GlyphBitmap> own{
      {kGoalCursorGlyphs[0], rows({"...", "111", "111", "111", "111", "111", "111", "..."})},
      {kGoalCursorGlyphs[1], rows({"...", "...", "111", "111", "111", "111", "111", "..."})},
      {kGoalCursorGlyphs[2], rows({"...", "...", "...", "...", "111", "111", "111", "..."})},
      {kGoalCursorGlyphs[3], rows({"...", "...", "...", "...", "...", "...", "111", "..."})},
      {kGoalReachedBox[0], rows({"...", "111", "111", "111", "111", "111", "...", "..."})},
      {kGoalOpenBox[0], rows({"...", "111", "1.1", "1.1", "1.1", "111", "...", "..."})},
  };
  std::map<int, const tools::GlyphBitmap*> byGlyph;
  for (const auto& [c, g] : own) byGlyph[CXfont::conv(static_cast<unsigned char>(c))] = &g;
  ASSERT_EQ(byGlyph.size(), own.size()) << "six glyphs of their own";
  ASSERT_EQ(font.size(), plain.size());
  for (size_t n = 0; n < font.size(); ++n) {
    SCOPED_TRACE("glyph " + std::to_string(n));
    const auto it = byGlyph.find(int(n));
    const tools::GlyphBitmap& expected = it != byGlyph.end() ? *it->second : plain[n];
    EXPECT_EQ(font[n].width, expected.width);
    EXPECT_EQ(font[n].pixels, expected.pixels);
  }
}

}  // namespace hud_font_test
