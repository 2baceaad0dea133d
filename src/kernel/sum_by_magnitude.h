#pragma once
// A careful double-precision sum: the terms are added largest magnitudes first,
// so that terms of opposite sign cancel before the small ones are added.
#include <cstdint>

// Sums a[0..n-1]. The array is work space: it is reordered and overwritten.
// An empty array sums to 0.
double SumByMagnitude(double* a, uint32_t n);
