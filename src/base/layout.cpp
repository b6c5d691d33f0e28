#include "base/layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qor {

namespace {

using Element = Layout::Element;

// Bounds that keep a template small and every field formattable in a fixed
// buffer; the program's templates stay far below them.
constexpr int kMaxRepeat = 80;
constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 60;
constexpr std::size_t kMaxElements = 100000;

[[noreturn]] void Malformed(std::string_view text, const char* why) {
  throw std::logic_error("malformed layout template \"" + std::string(text) + "\": " + why);
}

// Recursive-descent parser over the template text. Groups are expanded as
// soon as they are parsed, so the result is the flat element list.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  void Parse(std::vector<Element>* out, std::size_t* rescan, bool* open) {
    SkipBlanks();
    if (!Consume('(')) Malformed(text_, "does not begin with '('");
    ParseList(0, out);
    SkipBlanks();
    if (pos_ != text_.size()) Malformed(text_, "text after the closing parenthesis");
    *rescan = rescan_;
    *open = open_;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Consume(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number of at most three digits, within [lo, hi].
  int Number(int lo, int hi, const char* what) {
    if (!IsDigit(Peek())) Malformed(text_, what);
    int n = 0;
    int digits = 0;
    while (IsDigit(Peek())) {
      n = n * 10 + (text_[pos_++] - '0');
      if (++digits > 3) Malformed(text_, what);
    }
    if (n < lo || n > hi) Malformed(text_, what);
    return n;
  }

  void Append(std::vector<Element>* out, const Element& e, int times) {
    if (out->size() + static_cast<std::size_t>(times) > kMaxElements) {
      Malformed(text_, "expands to too many elements");
    }
    for (int i = 0; i < times; ++i) out->push_back(e);
  }

  // Called after the opening parenthesis; consumes the closing one.
  void ParseList(int depth, std::vector<Element>* out) {
    SkipBlanks();
    if (Consume(')')) return;  // an empty list writes an empty record
    for (;;) {
      if (open_) Malformed(text_, "the backslash element is not last");
      bool was_slash = ParseElement(depth, out);
      SkipBlanks();
      if (Consume(',')) {
        SkipBlanks();
        if (Peek() == ')') Malformed(text_, "comma before ')'");
        continue;
      }
      if (Consume(')')) return;
      if (AtEnd()) Malformed(text_, "missing ')'");
      // As in the usual notation, '/' needs no comma on either side.
      if (was_slash || Peek() == '/') continue;
      Malformed(text_, "elements not separated by a comma");
    }
  }

  // Parses one element and appends its expansion. Returns true for '/'.
  bool ParseElement(int depth, std::vector<Element>* out) {
    char c = Peek();
    if (c == '\'') {
      ++pos_;
      Element e;
      e.kind = Element::Kind::kLiteral;
      for (;;) {
        if (AtEnd()) Malformed(text_, "unterminated literal");
        char ch = text_[pos_++];
        if (ch == '\'') {
          if (Peek() != '\'') break;
          ++pos_;  // a doubled apostrophe stands for one
        }
        e.literal.push_back(ch);
      }
      e.width = static_cast<int>(e.literal.size());
      Append(out, e, 1);
      return false;
    }
    if (c == '\\') {
      ++pos_;
      Consume('\\');
      SkipBlanks();
      if (depth != 0 || Peek() != ')') Malformed(text_, "the backslash element is not last");
      open_ = true;
      return false;
    }
    if (c == '/') {
      ++pos_;
      Element e;
      e.kind = Element::Kind::kNextRecord;
      Append(out, e, 1);
      return true;
    }
    int count = 1;
    bool counted = false;
    if (IsDigit(c)) {
      std::size_t start = pos_;
      while (IsDigit(Peek())) ++pos_;
      char next = Peek();
      pos_ = start;
      if (next == 'X') {
        Element e;
        e.kind = Element::Kind::kSkip;
        e.width = Number(1, kMaxWidth, "bad column count before X");
        ++pos_;
        Append(out, e, 1);
        return false;
      }
      count = Number(1, kMaxRepeat, "bad repeat count");
      counted = true;
      c = Peek();
    }
    if (c == '(') {
      ++pos_;
      std::size_t start = out->size();
      std::vector<Element> group;
      ParseList(depth + 1, &group);
      if (depth == 0) rescan_ = start;
      for (int i = 0; i < count; ++i) {
        if (out->size() + group.size() > kMaxElements) {
          Malformed(text_, "expands to too many elements");
        }
        out->insert(out->end(), group.begin(), group.end());
      }
      return false;
    }
    Element e;
    switch (c) {
      case 'A':
        ++pos_;
        e.kind = Element::Kind::kText;
        if (IsDigit(Peek())) e.width = Number(1, kMaxWidth, "bad width of A");
        break;
      case 'I':
        ++pos_;
        e.kind = Element::Kind::kInteger;
        e.width = Number(1, kMaxWidth, "bad width of I");
        break;
      case 'F':
        ++pos_;
        e.kind = Element::Kind::kFloat;
        e.width = Number(1, kMaxWidth, "bad width of F");
        if (!Consume('.')) Malformed(text_, "F without decimals");
        e.decimals = Number(0, kMaxDecimals, "bad decimals of F");
        break;
      default:
        Malformed(text_, counted ? "repeat count before an element that takes none"
                                 : "unknown element");
    }
    Append(out, e, count);
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t rescan_ = 0;
  bool open_ = false;
};

void AppendRepeated(std::string* out, char c, int n) {
  if (n > 0) out->append(static_cast<std::size_t>(n), c);
}

// ---- Output fields ----

constexpr std::uint64_t kPow10[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};

unsigned __int128 Pow10Wide(int n) {  // 0 <= n <= 38
  if (n < 20) return kPow10[n];
  return static_cast<unsigned __int128>(kPow10[19]) * kPow10[n - 19];
}

int BitLength(std::uint32_t m) { return 32 - __builtin_clz(m); }

// floor(|v| * 10^s) for a finite nonzero float, when the result is known to
// be below 2^64, computed exactly. False when the product would not fit the
// 128-bit intermediate (tiny values with very many decimals).
bool ScaledFloor(float v, int s, std::uint64_t* result) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  std::uint32_t biased = (bits >> 23) & 0xff;
  std::uint32_t m = bits & 0x7fffff;
  int e;
  if (biased == 0) {
    e = -149;
  } else {
    m |= 0x800000;
    e = static_cast<int>(biased) - 150;
  }
  // |v| = m * 2^e, m < 2^24, -149 <= e <= 104.
  unsigned __int128 n = m;
  if (s >= 0) {
    if (s > 31) return false;  // m * 10^s may pass 2^128
    n *= Pow10Wide(s);
    if (e >= 0) {
      n <<= e;
    } else {
      n = (-e >= 128) ? 0 : (n >> -e);
    }
  } else {
    // s < 0 only for values of at least 10^8, so e > 0 and m * 2^e < 2^128.
    if (e >= 0) {
      n <<= e;
      n /= Pow10Wide(-s);
    } else {
      n >>= -e;  // not reached: values below 2^24 never need s < 0
      n /= Pow10Wide(-s);
    }
  }
  *result = static_cast<std::uint64_t>(n);
  return true;
}

// floor(|v| * 10^s) for the rare fields the fast path cannot scale (more
// than 31 decimals, so v is tiny): cut from the exact expansion that the C
// library prints (160 decimals hold every binary32 value exactly).
std::uint64_t ScaledFloorSlow(float v, int s) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(v)));
  std::uint64_t n = 0;
  int fraction = -1;  // digits taken after the point; -1 before it
  for (const char* p = buf; *p && fraction < s; ++p) {
    if (*p == '.') {
      fraction = 0;
    } else {
      n = n * 10 + static_cast<std::uint64_t>(*p - '0');
      if (fraction >= 0) ++fraction;
    }
  }
  return n;  // the caller's s keeps the result below 10^9
}

void AppendAsterisks(std::string* out, int width) { AppendRepeated(out, '*', width); }

void AppendFloat(std::string* out, float value, int width, int decimals, Overflow overflow) {
  if (!std::isfinite(value) || decimals < 0 || decimals > kMaxDecimals) {
    return AppendAsterisks(out, width);
  }
  // q = the kept digits, standing for q * 10^p; p >= -decimals.
  std::uint64_t q = 0;
  int p = -decimals;
  if (value != 0.0f) {
    // The rounding position is the d-th decimal or the 7th significant
    // digit, whichever comes first: s = min(d + 1, 7 - k) for the decimal
    // exponent k of the leading digit, so that N = floor(|v| * 10^s) holds
    // the kept digits followed by the one digit that decides. A start from
    // k_est (k - 1 <= k_est <= k) overshoots by at most one digit, and
    // N < 10^8 holds exactly when s <= 7 - k.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t biased = (bits >> 23) & 0xff;
    int binary_exponent = biased == 0
                              ? -150 + BitLength(bits & 0x7fffff)
                              : static_cast<int>(biased) - 127;
    // |v| >= 2^binary_exponent, and |v| < 2^(binary_exponent + 1).
    int k_est = static_cast<int>(std::floor(binary_exponent * 0.30102999566398120));
    int s = std::min(decimals + 1, 7 - k_est);
    std::uint64_t n;
    if (!ScaledFloor(value, s, &n)) n = ScaledFloorSlow(value, s);
    while (n >= kPow10[8]) {
      n /= 10;
      --s;
    }
    q = n / 10 + (n % 10 >= 5 ? 1 : 0);
    p = 1 - s;
  }
  bool negative = std::signbit(value) && q != 0;
  // The field is q followed by p + d zeros, with the point before the last d.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, q);
  (void)ec;
  int q_len = static_cast<int>(end - digits);
  int total = q == 0 ? 0 : q_len + p + decimals;  // digits of value * 10^d
  int int_len = total > decimals ? total - decimals : 0;
  int len = (negative ? 1 : 0) + int_len + 1 + decimals;
  if (len > width) {
    if (overflow == Overflow::kAsterisks) return AppendAsterisks(out, width);
    width = len;
  }
  AppendRepeated(out, ' ', width - len);
  if (negative) out->push_back('-');
  // Digit i (0-based, from the left of value * 10^d, total digits long).
  auto digit_at = [&](int i) { return i < q_len ? digits[i] : '0'; };
  for (int i = 0; i < int_len; ++i) out->push_back(digit_at(i));
  out->push_back('.');
  int lead_zeros = decimals - (total - int_len);  // fraction digits above q
  for (int i = 0; i < decimals; ++i) {
    int pos = i - lead_zeros + int_len;  // index into the digit string
    out->push_back(i < lead_zeros ? '0' : digit_at(pos));
  }
}

void AppendInteger(std::string* out, std::int32_t value, int width, Overflow overflow) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  int len = static_cast<int>(end - buf);
  if (len > width) {
    if (overflow == Overflow::kAsterisks) return AppendAsterisks(out, width);
    width = len;
  }
  AppendRepeated(out, ' ', width - len);
  out->append(buf, end);
}

void AppendText(std::string* out, std::string_view text, int width) {
  if (width == 0) {
    out->append(text);
  } else if (static_cast<int>(text.size()) >= width) {
    out->append(text.substr(0, static_cast<std::size_t>(width)));
  } else {
    AppendRepeated(out, ' ', width - static_cast<int>(text.size()));
    out->append(text);
  }
}

void AppendField(std::string* out, const Element& e, const Item& item, Overflow overflow) {
  switch (e.kind) {
    case Element::Kind::kText:
      if (item.kind() == Item::Kind::kText) return AppendText(out, item.text(), e.width);
      return AppendRepeated(out, ' ', e.width);
    case Element::Kind::kInteger:
      if (item.kind() == Item::Kind::kInteger) {
        return AppendInteger(out, item.integer(), e.width, overflow);
      }
      return AppendAsterisks(out, e.width);
    case Element::Kind::kFloat:
      if (item.kind() == Item::Kind::kFloat) {
        return AppendFloat(out, item.real(), e.width, e.decimals, overflow);
      }
      if (item.kind() == Item::Kind::kInteger) {
        // A whole number handed to an F field is shown as its float value.
        return AppendFloat(out, static_cast<float>(item.integer()), e.width, e.decimals,
                           overflow);
      }
      return AppendAsterisks(out, e.width);
    default:
      return;
  }
}

// ---- Input fields ----

bool IsIgnored(char c) { return c == ' ' || c == '\t'; }

// The columns [pos, pos + width) of record, blank-completed.
std::string Columns(std::string_view record, std::size_t pos, std::size_t width) {
  std::string field(width, ' ');
  if (pos < record.size()) {
    std::size_t n = std::min(width, record.size() - pos);
    std::memcpy(field.data(), record.data() + pos, n);
  }
  return field;
}

}  // namespace

// ---- Public single-field conversions ----

std::string FormatFloat(float value, int width, int decimals, Overflow overflow) {
  std::string out;
  AppendFloat(&out, value, width, decimals, overflow);
  return out;
}

std::string FormatInteger(std::int32_t value, int width, Overflow overflow) {
  std::string out;
  AppendInteger(&out, value, width, overflow);
  return out;
}

bool ParseIntegerField(std::string_view field, std::int32_t* value) {
  bool negative = false;
  bool seen_sign = false;
  bool seen_digit = false;
  std::int64_t n = 0;
  for (char c : field) {
    if (IsIgnored(c)) continue;
    if (c == ',') break;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      seen_digit = true;
      n = n * 10 + (c - '0');
      if (n > 2147483648LL) return false;
    } else {
      return false;
    }
  }
  if (negative) n = -n;
  if (n > 2147483647LL) return false;
  *value = static_cast<std::int32_t>(n);
  return true;
}

bool ParseFloatField(std::string_view field, int decimals, float* value) {
  bool negative = false;
  bool seen_sign = false;
  bool seen_point = false;
  bool in_exponent = false;
  bool exponent_negative = false;
  bool seen_exponent_sign = false;
  bool seen_exponent_digit = false;
  bool trailing_point = false;  // a point after the exponent digits
  int mantissa_digits = 0;      // all digits, leading zeros included
  int fraction_digits = 0;      // digits after the point
  std::int64_t exponent = 0;
  std::string digits;  // significant mantissa digits, leading zeros dropped
  for (char c : field) {
    if (IsIgnored(c)) continue;
    if (c == ',') break;
    if (trailing_point) return false;  // the point must be the last character
    if (!in_exponent) {
      if ((c == '+' || c == '-') && !seen_sign && mantissa_digits == 0 && !seen_point) {
        seen_sign = true;
        negative = c == '-';
      } else if (c >= '0' && c <= '9') {
        ++mantissa_digits;
        if (seen_point) ++fraction_digits;
        if (!digits.empty() || c != '0') digits.push_back(c);
      } else if (c == '.' && !seen_point) {
        seen_point = true;
      } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && mantissa_digits > 0) {
        in_exponent = true;
      } else {
        return false;
      }
    } else {
      if ((c == '+' || c == '-') && !seen_exponent_sign && !seen_exponent_digit) {
        seen_exponent_sign = true;
        exponent_negative = c == '-';
      } else if (c >= '0' && c <= '9') {
        seen_exponent_digit = true;
        if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
      } else if (c == '.' && !seen_point && seen_exponent_digit) {
        // The command reader appends a point to every numeric token without
        // one, so "1E3" arrives as "1E3."; it still means 1000.
        trailing_point = true;
      } else {
        return false;
      }
    }
  }
  if (in_exponent && !seen_exponent_digit) return false;
  if (exponent_negative) exponent = -exponent;
  if (digits.empty()) {
    *value = negative ? -0.0f : 0.0f;
    return true;
  }
  // The value is digits * 10^(exponent - scale), where scale counts the
  // digits after the (written or implied) point; leading zeros dropped from
  // digits do not change that.
  std::int64_t scale = seen_point ? fraction_digits : decimals;
  std::int64_t decimal_exponent = exponent - scale;
  // Keep the text short: digits past the 120th cannot decide the rounding
  // of a binary32 value unless all are zero, so fold them into a sticky 1.
  if (digits.size() > 120) {
    bool sticky = digits.find_first_not_of('0', 120) != std::string::npos;
    decimal_exponent += static_cast<std::int64_t>(digits.size()) - 121;
    digits.resize(120);
    digits.push_back(sticky ? '1' : '0');
  }
  digits.push_back('e');
  char exp_buf[24];
  auto [end, ec] = std::to_chars(exp_buf, exp_buf + sizeof exp_buf, decimal_exponent);
  (void)ec;
  digits.append(exp_buf, end);
  // The text holds no decimal point, so the locale cannot change its reading.
  float v = std::strtof(digits.c_str(), nullptr);
  if (std::isinf(v)) return false;
  *value = negative ? -v : v;
  return true;
}

// ---- Layout ----

Layout::Layout(std::string_view text, Overflow overflow) : overflow_(overflow) {
  Parser(text).Parse(&elements_, &rescan_, &open_);
  for (std::size_t i = rescan_; i < elements_.size(); ++i) {
    if (elements_[i].is_data()) data_after_rescan_ = true;
  }
}

Records Layout::Write(std::span<const Item> items) const {
  Records records;
  std::string line;
  std::size_t next_item = 0;
  std::size_t i = 0;
  for (;;) {
    if (i == elements_.size()) {
      // Items left over: end the record and go on from the last group.
      if (next_item == items.size() || !data_after_rescan_) break;
      records.lines.push_back(std::move(line));
      line.clear();
      i = rescan_;
      continue;
    }
    const Element& e = elements_[i];
    switch (e.kind) {
      case Element::Kind::kLiteral:
        line.append(e.literal);
        break;
      case Element::Kind::kSkip:
        AppendRepeated(&line, ' ', e.width);
        break;
      case Element::Kind::kNextRecord:
        records.lines.push_back(std::move(line));
        line.clear();
        break;
      default:
        if (next_item == items.size()) goto done;
        AppendField(&line, e, items[next_item++], overflow_);
        break;
    }
    ++i;
  }
done:
  records.lines.push_back(std::move(line));
  records.open = open_;
  return records;
}

ReadStatus Layout::Read(const std::function<bool(std::string*)>& next_record,
                        std::span<const Target> targets) const {
  std::string record;
  if (!next_record(&record)) return ReadStatus::kEndOfFile;
  std::size_t pos = 0;
  std::size_t next_target = 0;
  std::size_t i = 0;
  while (next_target < targets.size()) {
    if (i == elements_.size()) {
      if (!data_after_rescan_) break;
      if (!next_record(&record)) return ReadStatus::kEndOfFile;
      pos = 0;
      i = rescan_;
      continue;
    }
    const Element& e = elements_[i++];
    switch (e.kind) {
      case Element::Kind::kLiteral:
      case Element::Kind::kSkip:
        pos += static_cast<std::size_t>(e.width);
        break;
      case Element::Kind::kNextRecord:
        if (!next_record(&record)) return ReadStatus::kEndOfFile;
        pos = 0;
        break;
      case Element::Kind::kText: {
        const Target& t = targets[next_target++];
        if (t.kind() != Target::Kind::kText) return ReadStatus::kInvalid;
        std::size_t n = t.length();
        std::size_t w = e.width == 0 ? n : static_cast<std::size_t>(e.width);
        std::string field = Columns(record, pos, w);
        pos += w;
        if (w >= n) {
          if (n > 0) std::memcpy(t.text(), field.data() + (w - n), n);
        } else {
          std::memcpy(t.text(), field.data(), w);
          std::memset(t.text() + w, ' ', n - w);
        }
        break;
      }
      case Element::Kind::kInteger: {
        const Target& t = targets[next_target++];
        if (t.kind() != Target::Kind::kInteger) return ReadStatus::kInvalid;
        std::size_t w = static_cast<std::size_t>(e.width);
        std::string field = Columns(record, pos, w);
        pos += w;
        if (!ParseIntegerField(field, t.integer())) return ReadStatus::kInvalid;
        break;
      }
      case Element::Kind::kFloat: {
        const Target& t = targets[next_target++];
        if (t.kind() != Target::Kind::kFloat) return ReadStatus::kInvalid;
        std::size_t w = static_cast<std::size_t>(e.width);
        std::string field = Columns(record, pos, w);
        pos += w;
        if (!ParseFloatField(field, e.decimals, t.real())) return ReadStatus::kInvalid;
        break;
      }
    }
  }
  return ReadStatus::kOk;
}

ReadStatus Layout::Read(std::string_view record, std::span<const Target> targets) const {
  bool given = false;
  return Read(
      [&](std::string* out) {
        if (given) return false;
        given = true;
        out->assign(record);
        return true;
      },
      targets);
}

}  // namespace qor
