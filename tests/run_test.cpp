// Whole runs of the built program that the transcript suite cannot express:
// an argument, a pipe watched while the program waits, a reader that has
// gone (SIGPIPE), a pseudo-terminal on either side, the processor time of a
// wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const program = QUENTRAVOLIS_BINARY;

// A recorded transcript: a case of the whole-run suite, or a screen.
std::string golden(const char* name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_all(int descriptor) {
  std::string got;
  char chunk[4096];
  for (long n; (n = read(descriptor, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  return got;
}

std::string read_file(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  std::string got = read_all(descriptor);
  close(descriptor);
  return got;
}

struct Finished {
  int status;  // as waitpid gives it
  std::string out;
  std::string err;
};

// Starts the program with the given descriptors as its standard streams; a
// negative one is closed.
pid_t start(int in, int out, int err, const char* argument = nullptr) {
  // Input sent to a program that has ended already fails the test instead
  // of ending it.
  signal(SIGPIPE, SIG_IGN);
  const pid_t child = fork();
  if (child == 0) {
    if (in >= 0) {
      dup2(in, 0);
    } else {
      close(0);
    }
    if (out >= 0) {
      dup2(out, 1);
    } else {
      close(1);
    }
    dup2(err, 2);
    signal(SIGPIPE, SIG_DFL);
    execl(program, program, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/quentravolis-run-XXXXXX";
    descriptor_ = mkstemp(name);
    path_ = name;
  }
  ~TempFile() {
    close(descriptor_);
    unlink(path_.c_str());
  }
  int descriptor() const { return descriptor_; }
  const std::string& path() const { return path_; }
  void fill(const std::string& text) {
    EXPECT_EQ(write(descriptor_, text.data(), text.size()), static_cast<long>(text.size()));
    lseek(descriptor_, 0, SEEK_SET);
  }

 private:
  int descriptor_;
  std::string path_;
};

// Standard input and both outputs on files, as a script would run it.
Finished run_on_files(const std::string& input, const char* argument = nullptr) {
  TempFile in, out, err;
  in.fill(input);
  int status = 0;
  waitpid(start(in.descriptor(), out.descriptor(), err.descriptor(), argument), &status, 0);
  return {status, read_file(out.path()), read_file(err.path())};
}

int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The program has no options: an argument changes nothing. (Every other
// run on files and pipes is a case of tests/transcripts.)
TEST(Run, AnArgumentChangesNothing) {
  const Finished run = run_on_files("14.2\n", "--help");
  EXPECT_EQ(exit_status(run.status), 0);
  EXPECT_EQ(run.out, golden("cases/typical.out"));
  EXPECT_EQ(run.err, "");
}

TEST(Run, BrokenPipeEndsTheProcessByTheSignal) {
  TempFile in, err;
  in.fill("14.2\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  int status = 0;
  waitpid(start(in.descriptor(), out[1], err.descriptor()), &status, 0);
  close(out[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

bool readable_within(int descriptor, int milliseconds) {
  pollfd wait{descriptor, POLLIN, 0};
  return poll(&wait, 1, milliseconds) > 0;
}

// On a pipe nothing is written before the number has been read.
TEST(Run, PipeHoldsOutputUntilInputArrives) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  TempFile err;
  const pid_t child = start(in[0], out[1], err.descriptor());
  close(in[0]);
  close(out[1]);
  EXPECT_FALSE(readable_within(out[0], 300));
  ASSERT_EQ(write(in[1], "14.2\n", 5), 5);
  close(in[1]);
  EXPECT_EQ(read_all(out[0]), golden("cases/typical.out"));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(exit_status(status), 0);
}

// Reads from the terminal's master side until `ending` has arrived.
std::string read_until(int master, const std::string& ending) {
  std::string got;
  char chunk[4096];
  while (got.size() < ending.size() || got.compare(got.size() - ending.size(), ending.size(), ending) != 0) {
    if (!readable_within(master, 5000)) break;
    const long n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// What is left on the master side once the program has ended: the read
// fails when the last byte has been taken.
std::string read_rest(int master) {
  std::string got;
  char chunk[4096];
  for (long n; readable_within(master, 1000) && (n = read(master, chunk, sizeof chunk)) > 0;)
    got.append(chunk, static_cast<std::size_t>(n));
  return got;
}

// A pseudo-terminal in raw mode, so that the bytes on the screen side (the
// master) are the program's own and what is sent there arrives unchanged.
struct Terminal {
  int master = -1;
  int slave = -1;
};

Terminal open_terminal() {
  Terminal t;
  t.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return t;
  t.slave = open(ptsname(t.master), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(t.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(t.slave, TCSANOW, &raw);
  return t;
}

// On a terminal the prompt stands complete before any input is sent, a
// fault of the figures leaves the dialogue up to the heading on the screen,
// and a number the reader cannot hold leaves only the prompt: its fault is
// reported before the heading.
TEST(Run, TerminalShowsThePromptBeforeInput) {
  const std::string typical = golden("cases/typical.out");
  const std::string prompt = "Please enter frequency in MHZ. ->  ";
  const std::string up_to_prompt = typical.substr(0, typical.find(prompt) + prompt.size());
  struct Case {
    const char* input;
    std::string screen;
    const char* error;
  };
  for (const Case& c : {Case{"14.2\n", typical, ""},
                        Case{"0\n", golden("screen_0.txt"), "Floating point error: Divide by 0.\r\n"},
                        Case{"2e4932\n", up_to_prompt, "Floating point error: Overflow.\r\n"}}) {
    const auto [master, slave] = open_terminal();
    ASSERT_GE(slave, 0);
    TempFile err;
    const pid_t child = start(slave, slave, err.descriptor());
    close(slave);

    const std::string before = read_until(master, prompt);
    EXPECT_EQ(before, up_to_prompt) << c.input;
    const auto length = static_cast<long>(std::strlen(c.input));
    ASSERT_EQ(write(master, c.input, static_cast<std::size_t>(length)), length);
    int status = 0;
    waitpid(child, &status, 0);
    // The program has ended: what it wrote is all on the master side now.
    const std::string after = read_rest(master);
    EXPECT_EQ(before + after, c.screen) << c.input;
    EXPECT_EQ(read_file(err.path()), c.error) << c.input;
    close(master);
  }
}

// How standard output is written follows what standard output is, whatever
// standard input is: from a file onto a terminal the dialogue up to the
// heading stands on the screen before the fault, and from a terminal into a
// file a faulty run leaves the file empty.
TEST(Run, OutputKindAloneDecidesHowItIsWritten) {
  const std::string fault = "Floating point error: Divide by 0.\r\n";
  {
    const auto [master, slave] = open_terminal();
    ASSERT_GE(slave, 0);
    TempFile in, err;
    in.fill("0\n");
    int status = 0;
    waitpid(start(in.descriptor(), slave, err.descriptor()), &status, 0);
    close(slave);
    EXPECT_EQ(exit_status(status), 1);
    EXPECT_EQ(read_rest(master), golden("screen_0.txt")) << "input from a file, output on a terminal";
    EXPECT_EQ(read_file(err.path()), fault);
    close(master);
  }
  {
    const auto [master, slave] = open_terminal();
    ASSERT_GE(slave, 0);
    TempFile out, err;
    const pid_t child = start(slave, out.descriptor(), err.descriptor());
    close(slave);
    ASSERT_EQ(write(master, "0\n", 2), 2);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(exit_status(status), 1);
    EXPECT_EQ(read_file(out.path()), "") << "input from a terminal, output into a file";
    EXPECT_EQ(read_file(err.path()), fault);
    close(master);
  }
}

// The processor time a finished child used, in milliseconds.
long cpu_milliseconds(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// A non-blocking standard input, as a program that started this one may
// leave it, says "not yet" until the number arrives; the run sleeps until
// then, rather than asking again and again. The waiting run may cost a
// little more than one whose input is there at once, but nothing near the
// time it waited.
TEST(Run, InputNotReadyYetIsWaitedForAsleep) {
  constexpr long held_milliseconds = 500;
  long cost[2] = {};  // input there at once, input held back
  for (const long held : {0L, held_milliseconds}) {
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
    if (held == 0) {
      ASSERT_EQ(write(in[1], "14.2\n", 5), 5);
    }
    TempFile out, err;
    const pid_t child = start(in[0], out.descriptor(), err.descriptor());
    close(in[0]);
    if (held > 0) {
      usleep(static_cast<useconds_t>(held * 1000));
      EXPECT_EQ(write(in[1], "14.2\n", 5), 5) << "the program did not wait for its input";
    }
    close(in[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    EXPECT_EQ(exit_status(status), 0);
    EXPECT_EQ(read_file(out.path()), golden("cases/typical.out"));
    EXPECT_EQ(read_file(err.path()), "");
    cost[held > 0] = cpu_milliseconds(usage);
  }
  EXPECT_LT(cost[1], cost[0] + held_milliseconds / 5)
      << "processor time: " << cost[0] << " ms with the input there at once, " << cost[1] << " ms waiting "
      << held_milliseconds << " ms for it";
}

// Input that cannot be read is a failure, not an empty input: the run ends
// with the read error, as a write error does, and writes nothing it held.
TEST(Run, ReadErrorEndsTheRun) {
  struct Case {
    const char* input;  // a path, or nullptr for standard input closed
    const char* error;
  };
  for (const Case& c : {Case{"/", "Read error: Is a directory.\r\n"},
                        Case{nullptr, "Read error: Bad file descriptor.\r\n"}}) {
    const char* const name = c.input ? c.input : "closed";
    const int in = c.input ? open(c.input, O_RDONLY) : -1;
    TempFile out, err;
    int status = 0;
    waitpid(start(in, out.descriptor(), err.descriptor()), &status, 0);
    if (in >= 0) close(in);
    EXPECT_EQ(exit_status(status), 1) << name;
    EXPECT_EQ(read_file(out.path()), "") << name;
    EXPECT_EQ(read_file(err.path()), c.error) << name;
  }
}

}  // namespace
