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
  out.write(std::string(300, '-') + "\n\n");
  EXPECT_EQ(pipe.drain(), std::string(300, '-') + "\r\n\r\n");
}

// The first failure is kept and reported at the end; nothing after it is
// attempted.
TEST(Output, KeepsTheFirstWriteError) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Output out(full, Output::Mode::held);
  out.write("14.2\n");
  EXPECT_EQ(out.finish(), ENOSPC);
  close(full);

  Output closed(-1, Output::Mode::immediate);
  closed.write("x");
  EXPECT_EQ(closed.finish(), EBADF);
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
