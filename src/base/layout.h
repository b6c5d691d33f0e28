// The layout-template interpreter. Every line the program writes, and every
// fixed-column line it reads, goes through a template such as
// "(' ',I4,3(F14.2))". A template is parsed once into a flat list of
// elements; Write() walks it against a list of items and produces records,
// Read() does the reverse for one or more records.
//
// Records are returned without line ends: the channel that receives them
// decides about the carriage-control column and the newline.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/word.h"

namespace qor {

// One value handed to Write(): a text (words, names, single characters), a
// 32-bit integer or a 32-bit float.
class Item {
 public:
  enum class Kind { kText, kInteger, kFloat };
  Item(std::string_view text) : kind_(Kind::kText), text_(text) {}
  Item(const char* text) : kind_(Kind::kText), text_(text) {}
  Item(const std::string& text) : kind_(Kind::kText), text_(text) {}
  Item(const Word& word) : kind_(Kind::kText), text_(word.view()) {}
  Item(std::int32_t value) : kind_(Kind::kInteger), integer_(value) {}
  Item(float value) : kind_(Kind::kFloat), float_(value) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  std::int32_t integer() const { return integer_; }
  float real() const { return float_; }

 private:
  Kind kind_;
  std::string_view text_;
  std::int32_t integer_ = 0;
  float float_ = 0.0f;
};

// One destination for Read(): a text of fixed length, an integer or a float.
class Target {
 public:
  enum class Kind { kText, kInteger, kFloat };
  Target(char* text, std::size_t length)
      : kind_(Kind::kText), text_(text), length_(length) {}
  Target(Word* word) : Target(word->data(), Word::kSize) {}
  Target(std::int32_t* value) : kind_(Kind::kInteger), integer_(value) {}
  Target(float* value) : kind_(Kind::kFloat), float_(value) {}

  Kind kind() const { return kind_; }
  char* text() const { return text_; }
  std::size_t length() const { return length_; }
  std::int32_t* integer() const { return integer_; }
  float* real() const { return float_; }

 private:
  Kind kind_;
  char* text_ = nullptr;
  std::size_t length_ = 0;
  std::int32_t* integer_ = nullptr;
  float* float_ = nullptr;
};

// Output of one Write(): the records, and whether the last one is left open
// (the template ended with the backslash element).
struct Records {
  std::vector<std::string> lines;
  bool open = false;
};

enum class ReadStatus { kOk, kEndOfFile, kInvalid };

// What Write() puts in an I or F field whose number needs more columns than
// the field has. Fixed-width lines (screen, reports, scratch records) keep
// their columns and show asterisks; a delimited cell has no width to keep,
// so it can take the number with every digit it needs, at the field's
// decimals. NaN and infinity have no digits and show asterisks either way.
enum class Overflow { kAsterisks, kWiden };

class Layout {
 public:
  // REQUIRES: text is a well-formed template; a malformed one is a
  // programming error and throws std::logic_error.
  explicit Layout(std::string_view text, Overflow overflow = Overflow::kAsterisks);

  Records Write(std::span<const Item> items) const;
  Records Write(std::initializer_list<Item> items) const {
    return Write(std::span<const Item>(items.begin(), items.size()));
  }

  // Reads one record for the template and one more for every '/'. next_record
  // supplies records; it returns false at the end of the input.
  ReadStatus Read(const std::function<bool(std::string*)>& next_record,
                  std::span<const Target> targets) const;
  // Reads from a single record (a '/' then meets the end of the input).
  ReadStatus Read(std::string_view record, std::span<const Target> targets) const;
  ReadStatus Read(std::string_view record, std::initializer_list<Target> targets) const {
    return Read(record, std::span<const Target>(targets.begin(), targets.size()));
  }

  // One element of the expanded template: repeat counts are unrolled at
  // parse time, so a walk is a plain loop.
  struct Element {
    enum class Kind { kLiteral, kSkip, kText, kInteger, kFloat, kNextRecord };
    Kind kind = Kind::kLiteral;
    int width = 0;     // kSkip: columns; kText: 0 means "as wide as the item"
    int decimals = 0;  // kFloat only
    std::string literal;
    bool is_data() const {
      return kind == Kind::kText || kind == Kind::kInteger || kind == Kind::kFloat;
    }
  };

 private:
  std::vector<Element> elements_;
  // Index of the element where output resumes when items remain at the end
  // of the template: the start of the last parenthesised group of the
  // outermost list, or 0.
  std::size_t rescan_ = 0;
  // Whether a data element follows rescan_: without one, leftover items
  // would loop for ever, so they are dropped.
  bool data_after_rescan_ = false;
  bool open_ = false;
  Overflow overflow_ = Overflow::kAsterisks;
};

// The field conversions, exposed for the places that need one field alone.
std::string FormatFloat(float value, int width, int decimals,
                        Overflow overflow = Overflow::kAsterisks);
std::string FormatInteger(std::int32_t value, int width,
                          Overflow overflow = Overflow::kAsterisks);
// Field text of w columns; false when it does not hold a valid number.
bool ParseFloatField(std::string_view field, int decimals, float* value);
bool ParseIntegerField(std::string_view field, std::int32_t* value);

}  // namespace qor
