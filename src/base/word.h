// A word: four characters of text, blank-padded on the right, compared by its
// four bytes. Commands, keywords, project and alternative names are words;
// longer tokens are cut to their first four characters.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qor {

class Word {
 public:
  static constexpr std::size_t kSize = 4;

  constexpr Word() : c_{' ', ' ', ' ', ' '} {}
  // The first four characters of text, blank-padded.
  constexpr Word(std::string_view text) : c_{' ', ' ', ' ', ' '} {
    for (std::size_t i = 0; i < kSize && i < text.size(); ++i) c_[i] = text[i];
  }
  constexpr Word(const char* text) : Word(std::string_view(text)) {}

  std::string_view view() const { return std::string_view(c_.data(), kSize); }
  // The word without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = kSize;
    while (n > 0 && c_[n - 1] == ' ') --n;
    return std::string_view(c_.data(), n);
  }
  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }
  char operator[](std::size_t i) const { return c_[i]; }
  bool blank() const { return *this == Word(); }

  friend constexpr bool operator==(const Word&, const Word&) = default;

 private:
  std::array<char, kSize> c_;
};

}  // namespace qor
