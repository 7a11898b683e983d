/* qh-bench-bare: the floor of start-up. A C program that prints one line of usage and exits:
   the least any command-line program does before it can answer --help (the dynamic loader
   and the C library only). */
#include <stdio.h>

int main(void) {
  fputs("usage: qh-bench-bare\n", stdout);
  return 0;
}
