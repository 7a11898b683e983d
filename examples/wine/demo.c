/* Unit Report and the program's start: prints an order report. The last order line names an
   item that is out of stock, and pricing it raises an exception that nothing handles. With the
   argument "summary" it prints the average order of the well-stocked items instead, from
   library Tools (Tools.dll): none is well stocked, and the average of no totals raises an
   exception inside the DLL. */
#include <stdio.h>
#include <string.h>

#include "demo.h"
#include "tools.h"

struct Order {
  const char* item;
  int total;
  int inStock;
};

static const struct Order orders[] = {{"Quills", 120, 12}, {"Ink", 45, 9}, {"Parchment", 80, 0}};
enum { kOrderCount = sizeof orders / sizeof orders[0], kWellStocked = 20 };

void PrintReport(void) {
  for (unsigned i = 0; i < kOrderCount; ++i) {
    printf("  %-10s %4d per piece\n", orders[i].item, UnitPrice(orders[i].total, orders[i].inStock));
    fflush(stdout);
  }
}

static void PrintSummary(void) {
  int totals[kOrderCount];
  int count = 0;
  for (unsigned i = 0; i < kOrderCount; ++i)
    if (orders[i].inStock >= kWellStocked) totals[count++] = orders[i].total;
  int average = Average(totals, count); /* a frame of the trace */
  printf("  Average order of the well-stocked items: %d\n", average);
}

int main(int argc, char** argv) {
  printf("Order report\n");
  if (argc > 1 && strcmp(argv[1], "summary") == 0)
    PrintSummary(); /* a frame of the trace */
  else
    PrintReport();
  return 0;
}
