// The program's own thin layer over the standard streams.
//
// Line breaks are written as CR LF on every platform. Standard output is
// passed on at once when it is a character device, so that a prompt stands
// on the screen before input is awaited; on a file or a pipe it is held in
// blocks of 512 characters (a line break counting as one).
#pragma once

#include <cstddef>
#include <string_view>

#include "console/char_source.h"

namespace quentravolis::console {

inline constexpr std::size_t block_characters = 512;

class Output {
 public:
  enum class Mode : bool { immediate, held };

  // Standard output, its mode taken from what the descriptor is.
  static Output standard();
  Output(int descriptor, Mode mode) : descriptor_(descriptor), mode_(mode) {}

  void write(std::string_view text);
  // Forgets what is held, as a run ended by a fault must not write it.
  void drop_held();
  // Writes out what is held. Returns the error number of the first failed
  // write of the whole run, or 0.
  int finish();

 private:
  void pass_on(const char* bytes, std::size_t size);
  void write_block();

  int descriptor_;
  Mode mode_;
  int error_ = 0;
  std::size_t characters_ = 0;  // held, a line break counting as one
  std::size_t bytes_ = 0;
  char block_[2 * block_characters];
};

// Standard error: nothing is held. The line is written in one piece.
void write_error_line(std::string_view text);

// Whether a descriptor is a character device (a terminal, /dev/null, ...).
bool is_character_device(int descriptor);

// Standard input for the number reader, through a buffer of its own. Input
// that is not ready yet is waited for; a read that fails ends the input and
// is kept, so that the run reports it instead of reading an empty input.
class Input {
 public:
  Input() : source_(refill, this, buffer_, sizeof buffer_) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The characters of standard input; nothing is read before the first look.
  CharSource& source() { return source_; }
  // The error number of the read that failed, or 0.
  int error() const { return error_; }

 private:
  static std::size_t refill(void* input, char* buffer, std::size_t capacity);

  int error_ = 0;
  char buffer_[16384];  // what one read may take
  CharSource source_;
};

// Puts the standard streams in the state the program needs (binary mode
// where the platform would translate line breaks itself).
void prepare_standard_streams();

}  // namespace quentravolis::console
