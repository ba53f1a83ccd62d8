/* What WASI's C library leaves out of <signal.h> and nec2c's main.c asks
   for, given to each of its files with -include. A WebAssembly module
   cannot catch a signal, so registering a handler does nothing. */
#include <signal.h>

struct sigaction { void (*sa_handler)(int); int sa_mask; int sa_flags; };
static inline int sigemptyset(int *set) { *set = 0; return 0; }
static inline int sigaction(int signal, const struct sigaction *action, struct sigaction *old) {
  (void)signal; (void)action; (void)old; return 0;
}

/* What `nec2c -v` prints; Debian's build takes it from its configure. */
#define PACKAGE_STRING "nec2c 1.3"
