/*
 * Serves characters from the window between next_ and limit_; taking shrinks it, and a refill
 * replaces it only once it is empty.
 */
#include "console/char_source.h"

#include <cassert>

namespace quentravolis {

// Starting as ended keeps the null refill_ from being called; the text is not copied and must
// outlive the source.
CharSource::CharSource(std::string_view text)
    : next_(text.data()), limit_(text.data() + text.size()), ended_(true) {}

CharSource::CharSource(Refill refill, void* context, char* buffer, std::size_t capacity)
    : refill_(refill), context_(context), buffer_(buffer), capacity_(capacity),
      next_(buffer), limit_(buffer) {}

void CharSource::refill_if_empty() {
  if (next_ == limit_ && !ended_) {
    const std::size_t got = refill_(context_, buffer_, capacity_);
    next_ = buffer_;
    limit_ = buffer_ + got;
    // A count of 0 is final: refill_ is not called again.
    ended_ = got == 0;
  }
}

// The view holds only until a later refill overwrites the buffer.
std::string_view CharSource::buffered() {
  refill_if_empty();
  return {next_, static_cast<std::size_t>(limit_ - next_)};
}

void CharSource::take(std::size_t count) {
  assert(count <= static_cast<std::size_t>(limit_ - next_) && "take(count) stays within buffered()");
  next_ += count;
  taken_ += count;
}

}  // namespace quentravolis
