/* Unit Pricing of the Windows example: the price per piece of an item in stock. */
#include "demo.h"

int UnitPrice(int total, int inStock) {
  /* An item that is not in stock has no price per piece: the division faults here. */
  volatile int pieces = inStock;
  return total / pieces; /* raises here */
}
