/* The floor: the cheapest process that does the program's job for one input.
 * It reads its standard input once and writes the whole 14.2 MHz transcript
 * with one write. Linked statically, it costs no more than starting a process,
 * one read, one write and the exit; the benchmark measures the program
 * against it. */
#include <unistd.h>

static const char transcript[] =
    "              -= QUENTRAVOLIS =-\r\n"
    "               ver 1.0  8/18/93\r\n"
    "\r\n"
    "This is a program that will design a 2 element beam\r\n"
    "for a given frequency.  The gain is about 6db's\r\n"
    "the front to back ratio is about 10 db's.  The SWR will\r\n"
    "be about 1.8 to 1, so for transistor rigs a tuner is needed\r\n"
    "The only information required is the freq in MHZ..\r\n"
    "\r\n"
    "\r\n"
    "Please enter frequency in MHZ. ->  \r\n"
    "\r\n"
    " -=  Formula 486/freq in MHZ.  =-\r\n"
    "\r\n"
    "Design frequency in MHZ.-------->  14.2\r\n"
    "Wavelength in feet      -------->  65.9\r\n"
    "Length of Driven in feet ------->  33.0\r\n"
    "Length of leg A in feet  ------->  16.5\r\n"
    "Length of leg B in feet  ------->  16.5\r\n"
    "Length of Director in feet ----->  31.3\r\n"
    "Space between Elements in feet ->  8.2\r\n"
    "\r\n"
    "                       feed pt. 70 ohms\r\n"
    "h       Ioo--------------------ooo--------------------ooI       h\r\n"
    "a  ----<I       leg a                     leg b         I>----  a\r\n"
    "n       I                                               I       n\r\n"
    "g       I <-- pole                             pole --> I       g\r\n"
    "e       I                                               I       e\r\n"
    "r  ----<I                    director                   I>----  r\r\n"
    "        Iooo-----------------------------------------oooI \r\n"
    "\r\n"
    "Hangers are made of PVC or Fiber-glass, for higher freqs\r\n"
    "for lower freqs hang the wires between 4 poles or towers\r\n"
    "this beam works very well, but needs a tuner. Oh well!!\r\n"
    "Feed this antenna direct with 52 ohm coax, or\r\n"
    "thru a 1:1 balun..\r\n"
    "Hang this antenna PARALLEL with the ground !!\r\n"
    "\r\n"
    "\r\n"
    "Written in C++ \r\n"
    "by the Quentravolis authors\r\n"
    ;

/* The same size as the program's input buffer, so that both touch the same
 * pages for a short input. */
static char input[16384];

int main(void) {
  if (read(0, input, sizeof input) < 0) return 1;
  return write(1, transcript, sizeof transcript - 1) == (ssize_t)(sizeof transcript - 1) ? 0 : 1;
}
