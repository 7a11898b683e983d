/* The Windows example's units, as C functions. */
#pragma once

int UnitPrice(int total, int inStock);
void PrintReport(void);
