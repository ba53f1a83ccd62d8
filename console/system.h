// The console layer's calls into the operating system. One file per
// platform (console_posix.cpp, console_windows.cpp) defines these, and
// is_character_device and prepare_standard_streams of console.h.
#pragma once

#include <cstddef>

namespace quentravolis::console::system {

// One write of up to `size` bytes: the count written, or -1 with errno set.
long write_some(int descriptor, const char* bytes, std::size_t size);

// One read of up to `size` bytes: the count read (0 at the end of the
// input), or -1 with errno set. Input that is not ready yet is waited for.
long read_some(int descriptor, char* bytes, std::size_t size);

}  // namespace quentravolis::console::system
