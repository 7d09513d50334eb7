// Test support: golden text files with numbers compared within a tolerance.
#include "support/golden_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

namespace {

// Two texts are compared line by line, each line split into text pieces and numbers so that the
// text must agree exactly and the numbers only within a tolerance. The split leaves a # where each
// number stood, which makes its position part of the text. The first line that differs ends the
// comparison, and the whole new text is then saved beside the golden. A number may start with a
// digit, a dot or a minus, as in 5, .5, -5 and -.5.
bool startsNumber(std::string_view s, size_t i) {
  const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  if (digit(i)) return true;
  if (s[i] == '.') return digit(i + 1);
  if (s[i] == '-') return digit(i + 1) || (i + 1 < s.size() && s[i + 1] == '.' && digit(i + 2));
  return false;
}

// Splits a line into its text pieces and its numbers (a number: optional minus, digits, optional fraction).
void split(std::string_view s, std::vector<std::string>& text, std::vector<double>& numbers) {
  std::string piece;
  for (size_t i = 0; i < s.size();) {
    // A minus or dot inside a word (say "a-b") is text.
    const bool afterWord = i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_');
    // Digits inside a name stay text, so x12 must match exactly. In 1.2.3 the number is 1.2 and
    // the .3 after it is text.
    if (!afterWord && startsNumber(s, i)) {
      size_t end = i;
      const std::string rest(s.substr(i));
      char* stop = nullptr;
      const double v = std::strtod(rest.c_str(), &stop);
      end = i + size_t(stop - rest.c_str());
      // Taking the character as text when strtod reads nothing keeps the loop moving.
      if (end == i) {
        piece += s[i++];
        continue;
      }
      text.push_back(piece + "#");
      piece.clear();
      numbers.push_back(v);
      i = end;
      continue;
    }
    piece += s[i++];
  }
  // The tail is stored even when empty, so there is one more text piece than numbers.
  text.push_back(piece);
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    const size_t end = s.find('\n');
    out.push_back(s.substr(0, end));
    // A final line end adds no empty line, so texts that differ only there still match.
    s.remove_prefix(end == std::string_view::npos ? s.size() : end + 1);
  }
  return out;
}

}  // namespace

bool goldenLinesMatch(std::string_view want, std::string_view got, double tolerance) {
  if (want == got) return true;
  std::vector<std::string> wantText, gotText;
  std::vector<double> wantNumbers, gotNumbers;
  split(want, wantText, wantNumbers);
  split(got, gotText, gotNumbers);
  if (wantText != gotText || wantNumbers.size() != gotNumbers.size()) return false;
  // The negated <= also rejects a NaN difference.
  for (size_t i = 0; i < wantNumbers.size(); ++i)
    if (!(std::fabs(wantNumbers[i] - gotNumbers[i]) <= tolerance)) return false;
  return true;
}

std::string compareGoldenText(const std::filesystem::path& golden, std::string_view got) {
  std::filesystem::path actual = golden;
  actual += ".actual";
  if (const char* update = std::getenv("UPDATE_GOLDENS"); update && *update && std::string_view(update) != "0") {
    std::ofstream(golden, std::ios::binary) << got;
    std::filesystem::remove(actual);
    return {};
  }
  std::ifstream in(golden, std::ios::binary);
  if (!in) {
    std::ofstream(actual, std::ios::binary) << got;
    return golden.string() + " is missing (UPDATE_GOLDENS=1 writes it)";
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string want = buffer.str();
  const std::vector<std::string_view> a = lines(want), b = lines(got);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string_view w = i < a.size() ? a[i] : std::string_view("<end>");
    const std::string_view g = i < b.size() ? b[i] : std::string_view("<end>");
    // A missing line never matches, even against a line that really reads <end>.
    if ((i < a.size()) == (i < b.size()) && goldenLinesMatch(w, g)) continue;
    std::ofstream(actual, std::ios::binary) << got;
    return golden.filename().string() + " line " + std::to_string(i + 1) + ": wanted \"" + std::string(w) +
           "\", got \"" + std::string(g) + "\" (the whole text is in " + actual.string() + ")";
  }
  // Removes what an earlier failed run left.
  std::filesystem::remove(actual);
  return {};
}

}  // namespace testsupport
