// The console layer on Windows: the standard streams in binary mode, so that
// a line break reaches a file as CR LF and never CR CR LF, and the
// character-device test through GetFileType.
#include "console/console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace quentravolis::console {
namespace {

TEST(Console, PutsTheStandardStreamsInBinaryMode) {
  for (const int descriptor : {0, 1, 2}) _setmode(descriptor, _O_TEXT);
  prepare_standard_streams();
  // _setmode returns the mode it replaces.
  for (const int descriptor : {0, 1, 2}) EXPECT_EQ(_setmode(descriptor, _O_BINARY), _O_BINARY) << descriptor;
}

TEST(Console, TellsCharacterDevicesFromFilesAndPipes) {
  const int null_device = _open("NUL", _O_WRONLY | _O_BINARY);
  ASSERT_GE(null_device, 0);
  EXPECT_TRUE(is_character_device(null_device));
  _close(null_device);

  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  EXPECT_FALSE(is_character_device(ends[1]));
  _close(ends[0]);
  _close(ends[1]);

  char name[L_tmpnam];
  ASSERT_NE(std::tmpnam(name), nullptr);
  const int file = _open(name, _O_CREAT | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(is_character_device(file));
  _close(file);

  EXPECT_FALSE(is_character_device(-1));
}

// Held output goes out through _write as it is, a line break as CR LF.
TEST(HeldOutput, ReachesAFileByteForByte) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  Output out(ends[1], Output::Mode::held);
  out.write("14.2\n\n");
  EXPECT_EQ(out.finish(), 0);
  _close(ends[1]);
  char got[16];
  const int size = _read(ends[0], got, sizeof got);
  _close(ends[0]);
  EXPECT_EQ(std::string(got, size > 0 ? static_cast<std::size_t>(size) : 0), "14.2\r\n\r\n");
}

TEST(Output, KeepsTheErrorOfAClosedDescriptor) {
  Output closed(-1, Output::Mode::immediate);
  closed.write("x");
  EXPECT_EQ(closed.finish(), EBADF);
}

// Standard input that cannot be read is no empty input: the read's error is
// kept for the report. Here standard input is a pipe's writing end.
TEST(Input, KeepsTheErrorOfAFailedRead) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  const int saved = _dup(0);
  ASSERT_EQ(_dup2(ends[1], 0), 0);
  Input in;
  const int got = in.source().peek();
  const int error = in.error();
  _dup2(saved, 0);
  _close(saved);
  _close(ends[0]);
  _close(ends[1]);
  EXPECT_EQ(got, CharSource::end);
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace quentravolis::console
