#include "console/console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quentravolis::console {
namespace {

class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe(ends_), 0);
    fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  int writer() const { return ends_[1]; }
  std::string drain() {
    std::string got;
    char chunk[4096];
    for (long n; (n = read(ends_[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int ends_[2] = {-1, -1};
};

// 512 characters, a line break counting as one; a full block waits for the
// character after it.
TEST(HeldOutput, WritesWholeBlocksOnlyWhenTheNextCharacterArrives) {
  Pipe pipe;
  Output out(pipe.writer(), Output::Mode::held);
  const std::string line(63, 'x');
  for (int i = 0; i < 8; ++i) out.write(line + "\n");  // exactly 512 characters
  EXPECT_EQ(pipe.drain(), "");
  out.write("y");
  const std::string block = pipe.drain();
  EXPECT_EQ(block.size(), 8u * 65u);
  EXPECT_EQ(block.substr(0, 65), line + "\r\n");
  out.write("\n");
  EXPECT_EQ(pipe.drain(), "");
  EXPECT_EQ(out.finish(), 0);
  EXPECT_EQ(pipe.drain(), "y\r\n");
}

TEST(HeldOutput, DroppedOutputIsNeverWritten) {
  Pipe pipe;
  Output out(pipe.writer(), Output::Mode::held);
  out.write("introduction\n");
  out.drop_held();
  EXPECT_EQ(out.finish(), 0);
  EXPECT_EQ(pipe.drain(), "");
}

TEST(ImmediateOutput, PassesEachWriteOnAtOnce) {
  Pipe pipe;
  Output out(pipe.writer(), Output::Mode::immediate);
  out.write("Please enter frequency in MHZ. ->  ");
  EXPECT_EQ(pipe.drain(), "Please enter frequency in MHZ. ->  ");
}

// Immediate output goes through a buffer of 256 bytes: a line of 255
// characters leaves room for the CR of its line break but not the LF.
TEST(ImmediateOutput, WritesLinesLongerThanItsBuffer) {
  for (const std::size_t length : {254u, 255u, 256u, 257u, 300u, 511u, 512u, 513u}) {
    Pipe pipe;
    Output out(pipe.writer(), Output::Mode::immediate);
    const std::string line(length, '-');
    out.write(line + "\n\n");
    EXPECT_EQ(pipe.drain(), line + "\r\n\r\n") << length << " characters";
  }
}

// The first failure is kept and reported at the end, and nothing after it
// is attempted: not even when the descriptor could take it by then.
TEST(Output, KeepsTheFirstWriteError) {
  struct Row {
    const char* name;
    const char* path;  // what the descriptor is open on, or nullptr: closed
    Output::Mode mode;
    bool pipe_afterwards;  // a pipe put on the same number before a second write
    int error;
  };
  const Row rows[] = {
      {"full device", "/dev/full", Output::Mode::held, false, ENOSPC},
      {"closed", nullptr, Output::Mode::immediate, false, EBADF},
      {"closed, then a pipe", nullptr, Output::Mode::immediate, true, EBADF},
  };
  for (const Row& row : rows) {
    Pipe pipe;
    // A descriptor number that is free, unless the row opens something on it.
    const int descriptor = open(row.path ? row.path : "/dev/null", O_WRONLY);
    ASSERT_GE(descriptor, 0) << row.name;
    if (!row.path) close(descriptor);
    Output out(descriptor, row.mode);
    out.write("14.2\n");
    if (row.pipe_afterwards) {
      ASSERT_EQ(dup2(pipe.writer(), descriptor), descriptor) << row.name;
      out.write("second\n");
    }
    EXPECT_EQ(out.finish(), row.error) << row.name;
    if (row.path || row.pipe_afterwards) close(descriptor);
    EXPECT_EQ(pipe.drain(), "") << row.name;
  }
}

TEST(Console, TellsCharacterDevicesFromFiles) {
  const int null_device = open("/dev/null", O_WRONLY);
  EXPECT_TRUE(is_character_device(null_device));
  close(null_device);
  Pipe pipe;
  EXPECT_FALSE(is_character_device(pipe.writer()));
}

}  // namespace
}  // namespace quentravolis::console
