/* Unit Report and the program's start: prints an order report. The last order line names an
   item that is out of stock, and pricing it raises an exception that nothing handles. */
#include <stdio.h>

#include "demo.h"

struct Order {
  const char* item;
  int total;
  int inStock;
};

void PrintReport(void) {
  static const struct Order orders[] = {{"Quills", 120, 12}, {"Ink", 45, 9}, {"Parchment", 80, 0}};
  for (unsigned i = 0; i < sizeof orders / sizeof orders[0]; ++i) {
    printf("  %-10s %4d per piece\n", orders[i].item, UnitPrice(orders[i].total, orders[i].inStock));
    fflush(stdout);
  }
}

int main(void) {
  printf("Order report\n");
  PrintReport();
  return 0;
}
