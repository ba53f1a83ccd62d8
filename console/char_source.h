// Characters for the number reader, with one character of look-ahead: from
// a text, or from standard input as the console's Input hands them out.
#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

namespace quentravolis {

// Pulls characters from a buffer that a refill function tops up when it runs
// dry, so the reader never touches a stream and never holds more than the
// buffer, however long the input.
class CharSource {
 public:
  // Fills up to `capacity` characters into `buffer`; 0 means the input ended.
  using Refill = std::size_t (*)(void* context, char* buffer, std::size_t capacity);
  static constexpr int end = -1;

  explicit CharSource(std::string_view text);
  CharSource(Refill refill, void* context, char* buffer, std::size_t capacity);

  // The next character (0 to 255) without taking it, or `end`. Waits for
  // input only when nothing is left to look at. Inline, as a number's every
  // character passes through both.
  int peek() {
    if (next_ == limit_) refill_if_empty();
    return next_ == limit_ ? end : static_cast<unsigned char>(*next_);
  }
  void take() {
    assert(next_ != limit_ && "take() follows a peek() that found a character");
    ++next_;
    ++taken_;
  }
  // What is left in the buffer from the next character on, refilled first
  // when nothing is left; empty at the end of the input. The reader passes
  // over a run of blanks a buffer at a time through it.
  std::string_view buffered();
  // Takes `count` characters of what buffered() showed.
  void take(std::size_t count);
  // Characters taken so far.
  std::size_t taken() const { return taken_; }

 private:
  Refill refill_ = nullptr;
  void* context_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  const char* next_ = nullptr;
  const char* limit_ = nullptr;
  bool ended_ = false;
  std::size_t taken_ = 0;

  void refill_if_empty();
};

}  // namespace quentravolis
