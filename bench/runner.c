/* Starts programs in turn, each on the same input with standard output on a
 * regular file, and reports for each the median wall time of a whole run
 * (spawn to reaped) and its peak resident set size, as wait4 reports it.
 * Runs are interleaved, A B A B ..., so that a drift of the machine hits
 * every program alike.
 *
 *   runner ROUNDS INPUT OUTPUT_PREFIX PROGRAM...
 *
 * The last run's output of program i is left in OUTPUT_PREFIX.i; a run that
 * does not exit with status 0 is an error. Prints one line per program:
 *   <program> median_us=<m> min_us=<a> max_us=<b> peak_rss_kb=<k> */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static void redirect(const char* input, const char* output) {
  const int in = open(input, O_RDONLY);
  const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
  close(in);
  close(out);
}

/* VmHWM in kB from /proc/<pid>/status, or -1. */
static long high_water_kb(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (!status) return -1;
  long kb = -1;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  }
  fclose(status);
  return kb;
}

/* One run under ptrace, stopped at its exit to read its peak; -1 on failure. */
static long traced_peak_kb(char* program, const char* input, const char* output) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    redirect(input, output);
    char* child_argv[] = {program, NULL};
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) _exit(125);
    execve(program, child_argv, environ);
    _exit(127);
  }
  int status;
  long kb = -1;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1; /* stopped after exec */
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  ptrace(PTRACE_CONT, pid, NULL, NULL);
  for (;;) {
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? kb : -1;
    if (WIFSIGNALED(status)) return -1;
    int deliver = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      kb = high_water_kb(pid);
    } else {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, NULL, (void*)(long)deliver);
  }
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s ROUNDS INPUT OUTPUT_PREFIX PROGRAM...\n", argv[0]);
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const char* input = argv[2];
  const char* prefix = argv[3];
  const int programs = argc - 4;
  if (rounds < 1) return 2;
  double* times = calloc((size_t)rounds * (size_t)programs, sizeof *times);
  long* peak = calloc((size_t)programs, sizeof *peak);
  char (*outputs)[4096] = calloc((size_t)programs, sizeof *outputs);
  if (!times || !peak || !outputs) return 2;
  for (int p = 0; p < programs; ++p) snprintf(outputs[p], sizeof outputs[p], "%s.%d", prefix, p);

  for (int r = 0; r < rounds; ++r) {
    for (int p = 0; p < programs; ++p) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, outputs[p], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      char* child_argv[] = {argv[4 + p], NULL};
      pid_t pid;
      const double start = now_us();
      const int failed = posix_spawn(&pid, argv[4 + p], &actions, NULL, child_argv, environ);
      posix_spawn_file_actions_destroy(&actions);
      if (failed) {
        fprintf(stderr, "runner: cannot start %s: %s\n", argv[4 + p], strerror(failed));
        return 1;
      }
      int status;
      if (waitpid(pid, &status, 0) != pid) return 1;
      times[p * rounds + r] = now_us() - start;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "runner: %s did not exit with status 0 (wait status %d)\n", argv[4 + p], status);
        return 1;
      }
    }
  }
  for (int p = 0; p < programs; ++p) {
    for (int r = 0; r < 3; ++r) {
      const long kb = traced_peak_kb(argv[4 + p], input, outputs[p]);
      if (kb < 0) {
        fprintf(stderr, "runner: cannot measure the peak of %s under ptrace\n", argv[4 + p]);
        return 1;
      }
      if (kb > peak[p]) peak[p] = kb;
    }
  }
  for (int p = 0; p < programs; ++p) {
    double* t = times + p * rounds;
    qsort(t, (size_t)rounds, sizeof *t, by_value);
    const double median = rounds % 2 ? t[rounds / 2] : (t[rounds / 2 - 1] + t[rounds / 2]) / 2;
    printf("%s median_us=%.1f min_us=%.1f max_us=%.1f peak_rss_kb=%ld\n", argv[4 + p], median, t[0],
           t[rounds - 1], peak[p]);
  }
  return 0;
}
