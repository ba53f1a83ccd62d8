#include "console/console.h"

#include <cerrno>
#include <cstring>

#include "console/system.h"

namespace quentravolis::console {
namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Writes every byte, through short writes and interruptions. Returns 0 or
// the error number of the failure.
int write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const long written = system::write_some(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Copies text into `out` with each line break as CR LF; stops when `out`
// has no room for the next character or `limit` characters are taken.
struct Translated {
  std::size_t characters;
  std::size_t bytes;
};
// Pointers rather than indices: every write of the run passes through here,
// and the loop is most of what a line costs.
Translated translate(std::string_view text, std::size_t limit, char* out, std::size_t room) {
  const char* const first = text.data();
  const char* const end = first + (text.size() < limit ? text.size() : limit);
  char* const out_end = out + room;
  const char* in = first;
  char* put = out;
  while (in != end) {
    const auto* line_end =
        static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
    std::size_t plain = static_cast<std::size_t>((line_end ? line_end : end) - in);
    if (plain > static_cast<std::size_t>(out_end - put)) plain = static_cast<std::size_t>(out_end - put);
    std::memcpy(put, in, plain);
    put += plain;
    in += plain;
    if (in != line_end || out_end - put < 2) break;
    *put++ = '\r';
    *put++ = '\n';
    ++in;
  }
  return {static_cast<std::size_t>(in - first), static_cast<std::size_t>(put - out)};
}

}  // namespace

Output Output::standard() {
  return {standard_output, is_character_device(standard_output) ? Mode::immediate : Mode::held};
}

void Output::pass_on(const char* bytes, std::size_t size) {
  if (error_ == 0) error_ = write_all(descriptor_, bytes, size);
}

void Output::write_block() {
  pass_on(block_, bytes_);
  bytes_ = 0;
  characters_ = 0;
}

void Output::write(std::string_view text) {
  if (mode_ == Mode::immediate) {
    char bytes[256];
    while (!text.empty()) {
      const Translated done = translate(text, text.size(), bytes, sizeof bytes);
      pass_on(bytes, done.bytes);
      text.remove_prefix(done.characters);
    }
    return;
  }
  while (!text.empty()) {
    // A full block goes out only when the next character arrives.
    if (characters_ == block_characters) write_block();
    const Translated done = translate(text, block_characters - characters_, block_ + bytes_,
                                      sizeof block_ - bytes_);
    characters_ += done.characters;
    bytes_ += done.bytes;
    text.remove_prefix(done.characters);
  }
}

void Output::drop_held() {
  bytes_ = 0;
  characters_ = 0;
}

int Output::finish() {
  if (bytes_ > 0) write_block();
  return error_;
}

void write_error_line(std::string_view text) {
  char bytes[256];
  const Translated done = translate(text, text.size(), bytes, sizeof bytes);
  write_all(standard_error, bytes, done.bytes);
}

std::size_t Input::refill(void* input, char* buffer, std::size_t capacity) {
  for (;;) {
    const long got = system::read_some(standard_input, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      static_cast<Input*>(input)->error_ = errno;
      return 0;
    }
  }
}

}  // namespace quentravolis::console
