// Text written from its end, in a buffer of its own: digits come out lowest
// first, so a number is written backwards, sign last.
#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

namespace quentravolis {

template <std::size_t Capacity>
class BackwardText {
 public:
  static constexpr std::size_t capacity = Capacity;
  std::string_view view() const { return {text_ + start_, capacity - start_}; }

  // Puts a character, or a text kept in its reading order, before what is
  // written so far.
  void put(char c) {
    assert(start_ > 0);
    text_[--start_] = c;
  }
  void put(std::string_view s) {
    for (auto it = s.rbegin(); it != s.rend(); ++it) put(*it);
  }

 private:
  char text_[capacity] = {};
  std::size_t start_ = capacity;
};

}  // namespace quentravolis
