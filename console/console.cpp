#include "console.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quentravolis::console {
namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

#ifdef _WIN32
// Windows has no SIGPIPE. The C library reports a pipe whose reader has gone
// as EINVAL; it is a broken pipe, and the write error says so.
long write_some(int descriptor, const char* bytes, std::size_t size) {
  const unsigned chunk = size > 0x4000'0000u ? 0x4000'0000u : static_cast<unsigned>(size);
  const int written = _write(descriptor, bytes, chunk);
  if (written < 0 && errno == EINVAL) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) errno = EPIPE;
  }
  return written;
}
long read_some(int descriptor, char* bytes, std::size_t size) {
  const unsigned chunk = size > 0x4000'0000u ? 0x4000'0000u : static_cast<unsigned>(size);
  return _read(descriptor, bytes, chunk);
}
#else
long write_some(int descriptor, const char* bytes, std::size_t size) {
  return ::write(descriptor, bytes, size);
}
long read_some(int descriptor, char* bytes, std::size_t size) {
  return ::read(descriptor, bytes, size);
}
#endif

// Writes every byte, through short writes and interruptions. Returns 0 or
// the error number of the failure.
int write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const long written = write_some(descriptor, bytes, size);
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

bool is_character_device(int descriptor) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
#else
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode);
#endif
}

std::size_t read_standard_input(void* /*context*/, char* buffer, std::size_t capacity) {
  for (;;) {
    const long got = read_some(standard_input, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

void prepare_standard_streams() {
#ifdef _WIN32
  _setmode(standard_input, _O_BINARY);
  _setmode(standard_output, _O_BINARY);
  _setmode(standard_error, _O_BINARY);
#endif
}

}  // namespace quentravolis::console
