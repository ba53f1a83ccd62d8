/* The bare read loop: reads its standard input to the end through a buffer
 * of the program's size and does nothing else. Reading a number behind a
 * gigabyte of blank lines is measured against it. */
#include <unistd.h>

static char input[16384];

int main(void) {
  ssize_t got;
  while ((got = read(0, input, sizeof input)) > 0) continue;
  return got < 0;
}
