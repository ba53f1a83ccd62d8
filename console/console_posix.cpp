#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"
#include "console/system.h"

namespace quentravolis::console::system {

long write_some(int descriptor, const char* bytes, std::size_t size) { return ::write(descriptor, bytes, size); }

// A non-blocking standard input (left so by whatever started the program)
// says "not yet" rather than waiting; the program waits all the same.
long read_some(int descriptor, char* bytes, std::size_t size) {
  for (;;) {
    const long got = ::read(descriptor, bytes, size);
    if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return got;
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace quentravolis::console::system

namespace quentravolis::console {

bool is_character_device(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode);
}

void prepare_standard_streams() {}

}  // namespace quentravolis::console
