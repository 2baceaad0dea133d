#include "kernel/sum_by_magnitude.h"

#include <cmath>
#include <utility>

double SumByMagnitude(double* a, uint32_t n) {
  if (n == 0) return 0.0;
  // Selection sort by magnitude, smallest first; of equal magnitudes the earlier one stays first.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t smallest = i;
    for (uint32_t j = i + 1; j < n; ++j) {
      if (std::fabs(a[j]) < std::fabs(a[smallest])) smallest = j;
    }
    if (smallest != i) std::swap(a[i], a[smallest]);
  }
  // Fold the largest into the next largest, then move the sum down to keep the order.
  for (uint32_t i = n - 1; i >= 1; --i) {
    a[i - 1] = a[i] + a[i - 1];
    for (uint32_t j = i - 1; j >= 1 && std::fabs(a[j - 1]) >= std::fabs(a[j]); --j) std::swap(a[j - 1], a[j]);
  }
  return a[0];
}
