#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/console.h"
#include "console/system.h"

namespace quentravolis::console::system {
namespace {

// _read and _write take an unsigned count and return an int.
constexpr std::size_t largest_transfer = 0x4000'0000;
unsigned transfer_size(std::size_t size) {
  return static_cast<unsigned>(size < largest_transfer ? size : largest_transfer);
}

}  // namespace

// Windows has no SIGPIPE. The C library reports a pipe whose reader has gone
// as EINVAL; it is a broken pipe, and the write error says so.
long write_some(int descriptor, const char* bytes, std::size_t size) {
  const int written = _write(descriptor, bytes, transfer_size(size));
  if (written < 0 && errno == EINVAL) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) errno = EPIPE;
  }
  return written;
}

// Standard input here always waits for its data; a pipe whose writer has
// gone reads as the end of the input.
long read_some(int descriptor, char* bytes, std::size_t size) {
  return _read(descriptor, bytes, transfer_size(size));
}

}  // namespace quentravolis::console::system

namespace quentravolis::console {

bool is_character_device(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
}

// Binary mode, so that a line break reaches a file as CR LF and never as
// CR CR LF.
void prepare_standard_streams() {
  for (const int descriptor : {0, 1, 2}) _setmode(descriptor, _O_BINARY);
}

}  // namespace quentravolis::console
