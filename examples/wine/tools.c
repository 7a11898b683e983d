/* Library Tools of the Windows example: figures over an order report, in a DLL of its own
   (Tools.dll, the project Tools.dpr). Asked for the average of no totals, it divides by zero:
   an exception raised inside the DLL, two calls deep, that the program does not handle. */
#define TOOLS_BUILDING
#include "tools.h"

static int Share(int sum, int count) {
  volatile int parts = count;
  return sum / parts; /* raises here */
}

int Average(const int* totals, int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += totals[i];
  return Share(sum, count); /* a frame of the trace */
}
