// Installer expressions: sums of texts or of 32-bit numbers, products, the choice form, the "$b" test and the
// "$s" string slot.
#include "setup/lib/setup_expr.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "data/xbit_header.h"
#include "debug/lib/libmain.h"
#include "platform/files.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_inf.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

// Evaluates an expression in one pass from left to right, without a syntax tree. EvalExpression
// starts at choice, which descends through sum and product to primary, and the bracketed forms
// call back up into choice or sum. All levels share the position i_ and the flag stopped_: once it
// is set, each level returns what it has, so text left over is ignored rather than reported.
// Mixing texts and numbers is fatal instead. A Value with typed false means nothing was read,
// unlike an empty text or a zero.
struct Value {
  bool typed = false;  // false: nothing was evaluated
  bool text = false;
  std::string str;
  int32_t num = 0;
};

Value numberValue(int32_t n) { return {true, false, {}, n}; }
Value textValue(std::string s) { return {true, true, std::move(s), 0}; }

// 32-bit arithmetic that wraps like the machine the scripts were written for.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int32_t divide(int32_t a, int32_t b) {
  // Division by zero leaves the dividend, so 7/0 is 7. The next case is caught because its
  // quotient does not fit 32 bits and is undefined in C++.
  if (b == 0) return a;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base used here, so one comparison with the base rejects both foreign
  // characters and digits too high for it.
  return 99;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Recursive descent over one expression. A primary that ends the evaluation sets stopped_; every level
// then returns what it has.
class Evaluator {
 public:
  Evaluator(std::string_view expression, const ExpressionScope& scope) : e_(expression), scope_(scope) {}

  // <sum> or <sum>?<sum>:<sum>
  Value choice(size_t limit) {
    Value condition = sum(limit);
    if (stopped_ || !at('?')) return condition;
    if (condition.text) mixed();
    ++i_;
    Value first = sum(kScratchTextMax);
    if (stopped_ || !at(':')) {
      // Without a colon the condition itself is the result: "1?5" gives 1.
      stopped_ = true;
      return condition;
    }
    ++i_;
    // Both branches are evaluated before one is chosen, so a $b in the branch not taken still
    // opens its file, and an error there is still fatal.
    Value second = sum(kScratchTextMax);
    if (first.typed && second.typed && first.text != second.text) mixed();
    Value chosen = condition.num != 0 ? std::move(first) : std::move(second);
    cut(chosen.str, limit);
    return chosen;
  }

 private:
  bool at(char c) const { return i_ < e_.size() && e_[i_] == c; }

  [[noreturn]] void mixed() const { SetupError("EvalExpression", std::string(e_)); }

  void cut(std::string& s, size_t limit) {
    if (s.size() <= limit) return;
    s.resize(Utf8CutLength(s, limit));
    // At most one log line per evaluation, however many texts are cut.
    if (!cutLogged_) {
      D_safelog("EvalExpression: text cut to %zu bytes in \"%.80s\"\n", limit, std::string(e_).c_str());
      cutLogged_ = true;
    }
  }

  Value sum(size_t limit) {
    Value acc;
    if (auto first = product(limit)) acc = std::move(*first);
    while (!stopped_ && (at('+') || at('-'))) {
      const char op = e_[i_++];
      auto right = product(kScratchTextMax);
      // A missing right operand keeps the sum so far, so "5+" gives 5.
      if (!right) break;
      if (acc.typed && acc.text != right->text) mixed();
      if (right->text) {
        if (op == '-') mixed();
        acc.str += right->str;
        cut(acc.str, limit);
        acc.text = acc.typed = true;
      } else {
        // Computed in 64 bits and then wrapped, so 2147483647+1 gives -2147483648 without signed
        // overflow.
        acc.num = wrap(op == '+' ? int64_t(acc.num) + right->num : int64_t(acc.num) - right->num);
        acc.typed = true;
      }
    }
    return acc;
  }

  std::optional<Value> product(size_t limit) {
    auto left = primary(limit);
    // Products are worked from left to right in whole numbers, so 7/2*2 is 6.
    while (left && !stopped_ && (at('*') || at('/'))) {
      const char op = e_[i_++];
      if (left->text) mixed();
      auto right = primary(kScratchTextMax);
      if (!right) break;
      if (right->text) mixed();
      left->num = op == '*' ? wrap(int64_t(left->num) * right->num) : divide(left->num, right->num);
    }
    return left;
  }

  std::optional<Value> primary(size_t limit) {
    if (i_ >= e_.size()) return stop();
    const char c = e_[i_];
    // Capital letters name text variables and small letters number variables.
    if (c >= 'A' && c <= 'Z') {
      ++i_;
      std::string s = scope_.variables.text(c);
      cut(s, limit);
      return textValue(std::move(s));
    }
    if (c >= 'a' && c <= 'z') {
      ++i_;
      return numberValue(scope_.variables.number(c));
    }
    if (c == '(') return parenthesised(limit);
    if (c == '"') return literal(limit);
    if (c == '$' && e_.substr(i_, 3) == "$b(") return bitTest();
    if (c == '$' && e_.substr(i_, 3) == "$s(") return stringSlot(limit);
    // Anything else must be a number. Only number() skips blanks, and only leading ones: "1+ 2"
    // gives 3, but "1 +2" ends after the 1.
    return number();
  }

  std::optional<Value> stop() {
    stopped_ = true;
    return std::nullopt;
  }

  // Every nested form goes through here, so the recursion is bounded by the nesting.
  void enter() {
    if (++depth_ > kMaxExpressionNesting)
      SetupError("EvalExpression", "nested deeper than " + std::to_string(kMaxExpressionNesting) + " in \"" +
                                       std::string(e_.substr(0, 80)) + "\"");
  }

  std::optional<Value> parenthesised(size_t limit) {
    ++i_;
    enter();
    Value inner = choice(limit);
    --depth_;
    // A missing bracket ends the evaluation but keeps the inner value, so "(5" gives 5.
    if (!stopped_ && at(')'))
      ++i_;
    else
      stopped_ = true;
    if (!inner.typed) return std::nullopt;
    return inner;
  }

  std::optional<Value> literal(size_t limit) {
    const size_t close = e_.find('"', i_ + 1);
    // A text without a closing quote runs to the end of the expression.
    const size_t end = close == std::string_view::npos ? e_.size() : close;
    std::string s(e_.substr(i_ + 1, end - i_ - 1));
    i_ = close == std::string_view::npos ? e_.size() : close + 1;
    cut(s, limit);
    return textValue(std::move(s));
  }

  // $b(<id>,<file>): 1 when the container holds the id. A malformed form ends the evaluation.
  std::optional<Value> bitTest() {
    i_ += 3;
    enter();
    const Value id = sum(kScratchTextMax);
    // This return leaves depth_ raised, which no longer matters because stop() ends the
    // evaluation.
    if (stopped_ || !at(',') || !id.typed || id.text) return stop();
    ++i_;
    const Value file = sum(kFileNameTextMax);
    --depth_;
    if (stopped_ || !at(')') || !file.text) return stop();
    ++i_;
    return numberValue(BitFileHasEntry(file.str, uint32_t(id.num), scope_.baseFolder) ? 1 : 0);
  }

  // $s(<n>): the text of string slot n. A malformed form, or no string table, ends the evaluation.
  std::optional<Value> stringSlot(size_t limit) {
    i_ += 3;
    enter();
    const Value slot = sum(kScratchTextMax);
    --depth_;
    if (stopped_ || !at(')') || !slot.typed || slot.text || !scope_.strings) return stop();
    ++i_;
    std::string s = scope_.strings->getString(slot.num);
    cut(s, limit);
    return textValue(std::move(s));
  }

  // A number as C's strtol with base 0 reads it, in 32 bits: hexadecimal and octal keep their bits up to
  // 0xFFFFFFFF, decimals saturate.
  std::optional<Value> number() {
    size_t j = i_;
    while (j < e_.size() && isBlank(e_[j])) ++j;
    const bool negative = j < e_.size() && e_[j] == '-';
    // The sign belongs to the digits, so "5--3" is 8, while "-x" is no number and stops; "0-x"
    // negates a variable.
    if (j < e_.size() && (e_[j] == '-' || e_[j] == '+')) ++j;
    int base = 10;
    if (j < e_.size() && e_[j] == '0') {
      base = 8;
      // Without a hexadecimal digit after it, "0x" reads as the octal 0 and the x stays unread.
      if (j + 2 < e_.size() && (e_[j + 1] == 'x' || e_[j + 1] == 'X') && digitValue(e_[j + 2]) < 16) {
        base = 16;
        j += 2;
      }
    }
    if (j >= e_.size() || digitValue(e_[j]) >= base) return stop();
    constexpr uint64_t kOver = 0x100000000ull;
    uint64_t magnitude = 0;
    for (; j < e_.size() && digitValue(e_[j]) < base; ++j)
      magnitude = std::min(magnitude * uint64_t(base) + uint64_t(digitValue(e_[j])), kOver);
    i_ = j;
    // Hexadecimal and octal values beyond 32 bits saturate as decimals do. So 4294967295 gives
    // 2147483647, but 0xFFFFFFFF falls through and gives -1.
    if (base == 10 || magnitude == kOver) {
      const int64_t signedValue = negative ? -int64_t(magnitude) : int64_t(magnitude);
      return numberValue(int32_t(std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX)));
    }
    const uint32_t bits = uint32_t(magnitude);
    return numberValue(int32_t(negative ? 0u - bits : bits));
  }

  // Both the text and the scope are only referred to, so they must outlive the evaluator.
  std::string_view e_;
  const ExpressionScope& scope_;
  size_t i_ = 0;
  size_t depth_ = 0;
  bool stopped_ = false;
  bool cutLogged_ = false;
};

[[noreturn]] void cannotOpen(std::string_view path) {
  D_crash("Can't open '%s' ($b)", std::string(path).c_str());
  std::abort();
}

}  // namespace

bool EvalExpression(std::string_view expression, const ExpressionScope& scope, std::string* text, int32_t& number) {
  Evaluator evaluator(expression, scope);
  Value result = evaluator.choice(kVariableTextMax);
  // The side that does not apply is reset, to 0 or to an empty text; the return value tells which
  // one counts.
  number = result.text ? 0 : result.num;
  if (text) *text = result.text ? std::move(result.str) : std::string();
  return result.text;
}

// Counts brackets without evaluating, so a script can be checked against the limit beforehand.
// Brackets inside quotes do not count: $b((1),"(") gives 2.
size_t ExpressionNesting(std::string_view expression) {
  size_t depth = 0, deepest = 0;
  bool quoted = false;
  for (const char c : expression) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') deepest = std::max(deepest, ++depth);
    if (c == ')' && depth > 0) --depth;
  }
  return deepest;
}

bool BitFileHasEntry(std::string_view path, uint32_t id, std::string_view baseFolder) {
  // A leading slash or backslash makes the path absolute; any other is taken below baseFolder.
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  const std::string full = absolute ? std::string(path) : std::string(baseFolder) + "/" + std::string(path);
  const auto real = platform::resolveExisting(full);
  if (!real) cannotOpen(path);
  const TXbitFileIds ids = GLbitFileIds(real->c_str());
  if (ids.status == TXbitIdsStatus::cannotOpen) cannotOpen(path);
  // A damaged container is logged and answers "not held", whereas one that cannot be opened ends
  // the program.
  if (ids.status == TXbitIdsStatus::damaged) {
    D_safelog("$b: '%s' is damaged, its table runs past its end\n", real->c_str());
    return false;
  }
  return std::find(ids.ids.begin(), ids.ids.end(), id) != ids.ids.end();
}

}  // namespace setup
