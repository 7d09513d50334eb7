// SL strings: copy, append, comparison, temporaries in the ring, and the string natives.
#include <climits>
#include <functional>

#include "world_fixture.h"

namespace {

TXslString* temp(const std::string& s) { return SL_strtemp(s.data(), s.size()); }
std::string text(const TXslString* s) { return SL_strview(s); }

// Builds a script string through its assignment operator, so text beyond C characters is cut as in
// the first case below.
template <int C>
SLstr<C> str(const std::string& s) {
  SLstr<C> r;
  r = s;
  return r;
}

TEST(SlStrings, OperationsKeepCapacityAndLengthRules) {
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  } const cases[] = {
      {"copy cuts to capacity",
       [] {
         SLstr<4> d;
         d = temp("0123456789");
         return d.str();
       },
       "0123"},
      {"copy of a shorter string",
       [] {
         // The eight characters fill d completely; if the shorter copy did not set the length, the
         // old tail would show behind "ab".
         SLstr<8> d = str<8>("longtext");
         d = temp("ab");
         return d.str();
       },
       "ab"},
      {"append stops at capacity",
       [] {
         SLstr<6> d = str<6>("abc");
         SL_stradd(d, temp("defgh"));
         return d.str();
       },
       "abcdef"},
      {"concatenation is cut to 254",
       [] {
         return std::to_string(fB_strlen(SL_straddtemp(temp(std::string(200, 'a')), temp(std::string(200, 'b')))));
       },
       "254"},
      {"int to text", [] { return text(SL_tostring(-5)); }, "-5"},
      {"float to text", [] { return text(SL_tostring(1.5f)); }, "1.500000"},
      {"mid from 0 for 3",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         // Positions count from 1. The three asked for are 0, 1 and 2; position 0 holds no
         // character but uses up one of the count, which leaves "ab".
         fE_strmid(d, s, 0, 3);
         return d.str();
       },
       "ab"},
      {"mid past the end",
       [] {
         SLstr<9> d = str<9>("x");
         auto s = str<9>("abc");
         // d starts as "x" so that an empty result proves it was overwritten and not left alone.
         fE_strmid(d, s, 5, 2);
         return d.str();
       },
       ""},
      {"mid cut at the source end",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         fE_strmid(d, s, 4, 9);
         return d.str();
       },
       "def"},
      {"mid cut to the capacity",
       [] {
         SLstr<2> d;
         auto s = str<9>("abcdef");
         fE_strmid(d, s, 2, 4);
         return d.str();
       },
       "bc"},
      {"left",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         fD_strleft(d, s, 3);
         return d.str();
       },
       "abc"},
      {"right",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         fD_strright(d, s, 2);
         return d.str();
       },
       "ef"},
      {"right longer than the text",
       [] {
         SLstr<9> d;
         auto s = str<9>("abc");
         fD_strright(d, s, 5);
         return d.str();
       },
       "abc"},
      {"mid from the lowest start for the most characters",
       [] {
         SLstr<9> d = str<9>("x");
         auto s = str<9>("abcdef");
         // The range ends at INT_MIN + INT_MAX - 1 = -2, still before position 1, so nothing is
         // taken.
         fE_strmid(d, s, INT_MIN, INT_MAX);
         return d.str();
       },
       ""},
      {"mid from 2 for the most characters",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         // 2 + INT_MAX is past the int range, so the end must be clamped or computed wider; a
         // wrapped, negative end would give an empty text.
         fE_strmid(d, s, 2, INT_MAX);
         return d.str();
       },
       "bcdef"},
      {"mid from the highest start",
       [] {
         SLstr<9> d = str<9>("x");
         auto s = str<9>("abcdef");
         fE_strmid(d, s, INT_MAX, INT_MAX);
         return d.str();
       },
       ""},
      {"mid for the lowest count",
       [] {
         SLstr<9> d = str<9>("x");
         auto s = str<9>("abcdef");
         // Start plus count falls below INT_MIN here; wrapped, it would turn into a large positive
         // end.
         fE_strmid(d, s, -5, INT_MIN);
         return d.str();
       },
       ""},
      {"right of the lowest count",
       [] {
         SLstr<9> d = str<9>("x");
         auto s = str<9>("abcdef");
         // A start worked out as length minus count would overflow: 6 - INT_MIN does not fit in an
         // int.
         fD_strright(d, s, INT_MIN);
         return d.str();
       },
       ""},
      {"right of the most characters",
       [] {
         SLstr<9> d;
         auto s = str<9>("abcdef");
         fD_strright(d, s, INT_MAX);
         return d.str();
       },
       "abcdef"},
      {"add char while room",
       [] {
         SLstr<3> d = str<3>("ab");
         fC_straddchar(d, 'c');
         fC_straddchar(d, 'd');
         return d.str();
       },
       "abc"},
      {"upper case by the fixed table",
       [] {
         SLstr<8> d = str<8>("\xE4\xF6\xFC\xDF");
         fB_strupper(d);
         return d.str();
       },
       "\xC4\xD6\xDC\xDF"},
      {"upper case of other letters",
       [] {
         // No single offset covers these: 0xFF becomes 0x9F, 0x9A becomes 0x8A, and 0xF7 and 0xB5
         // stay as they are.
         SLstr<9> d = str<9>("az\xF7\xFF\x9A\xB5");
         fB_strupper(d);
         return d.str();
       },
       "AZ\xF7\x9F\x8A\xB5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(SlStrings, CharacterAccessOutsideTheCapacityIsHarmless) {
  SLstr<4> s = str<4>("ab");
  struct Case {
    int pos;
    int got;
  } const cases[] = {{1, 'a'}, {2, 'b'}, {0, 0}, {-3, 0}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(fC_strchrget(s, c.pos), c.got) << c.pos;
  // Position 0 would be the byte just before the text, in the header, and 5 lies past the capacity
  // of 4; both writes must be ignored.
  fD_strchrset(s, 0, 'x');
  fD_strchrset(s, 5, 'x');
  fD_strchrset(s, 2, 'z');
  EXPECT_EQ(s.str(), "az");
  EXPECT_EQ(fB_strmax(s), 4);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&s);
  EXPECT_EQ(raw[0], 4);  // the capacity byte was not touched
}

TEST(SlStrings, ComparisonIsByUnsignedBytesThenLength) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1 less, 0 equal, 1 greater
  } const cases[] = {
      {"abc", "abd", -1}, {"ab", "abc", -1}, {"b", "abc", 1}, {"\xE0", "a", 1},
      {"abc", "abc", 0},  {"", "", 0},       {"", "a", -1},
  };
  for (const Case& c : cases) {
    auto a = str<16>(c.a), b = str<16>(c.b);
    // Checking all three for each pair shows that exactly one holds. "\xE0" against "a" needs
    // unsigned bytes: as a signed char 0xE0 is -32 and would sort first.
    EXPECT_EQ(SL_strless(a, b), c.order < 0) << c.a << " " << c.b;
    EXPECT_EQ(SL_strgreater(a, b), c.order > 0) << c.a << " " << c.b;
    EXPECT_EQ(SL_strequal(a, b), c.order == 0) << c.a << " " << c.b;
  }
}

// Makes temporaries until one starts at the ring's first byte; returns it.
TXslString* tempAtRingStart(const std::string& s) {
  for (;;) {
    const int before = SL_strevalpos();
    TXslString* t = temp(s);
    // A ring position of 0 beforehand puts the temporary at the first byte; a position that went
    // down means it did not fit before the end and wrapped.
    if (before == 0 || SL_strevalpos() < before) return t;
  }
}

TEST(SlStrings, TemporariesWrapToTheRingStartAndKeepTheirOperand) {
  TXslString* first = tempAtRingStart(std::string(250, 'r'));
  EXPECT_EQ(SL_strevalpos(), 252);  // header and text rounded up to whole words
  TXslString* x = tempAtRingStart("HELLO");
  EXPECT_EQ(x, first);
  SLstr<32> y = str<32>("say ");
  // The lengths of "say " and "HELLO" plus two header bytes make 11. A filler takes one word, so
  // the loop stops before a filler itself could wrap and overwrite x.
  const int needed = 4 + 5 + 2;
  while (SL_strevalpos() + needed <= kSlStrEvalSize) temp("f");
  TXslString* joined = SL_straddtemp(y, x);  // does not fit before the end: built at offset 0 over x
  EXPECT_EQ(joined, first);
  // Writing "say " first would destroy the start of x's text, so the operand has to be moved or
  // saved before the left part is copied in.
  EXPECT_EQ(text(joined), "say HELLO");
  EXPECT_EQ(joined->capacity, 9);
}

TEST(SlStrings, AnEmptyViewWithoutAPointerMakesAnEmptyTemporary) {
  // A default string_view has no pointer; assigning it to a script string is an ordinary way to clear one.
  TXslString* empty = SL_strtemp(nullptr, 0);
  EXPECT_EQ(empty->length, 0);
  SLstr<16> cleared = str<16>("name");
  cleared = std::string_view();
  EXPECT_EQ(cleared.str(), "");
}

}  // namespace
