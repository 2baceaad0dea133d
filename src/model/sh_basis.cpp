#include "model/sh_basis.h"

#include <cmath>
#include <cstdlib>

namespace {

float g_basis_table[kKtShBasisTableSize];

float Factorial(int32_t n) {
  float result = 1.0f;
  for (int32_t i = 2; i <= n; ++i) result *= static_cast<float>(i);
  return result;
}

}  // namespace

float ShNormalization(int32_t l, int32_t m) {
  const int32_t am = std::abs(m);
  return std::sqrt(static_cast<float>(2 * l + 1) * Factorial(l - am) / (Factorial(l + am) * 12.566371f));
}

float AssociatedLegendre(int32_t l, int32_t m, float x) {
  const float somx2 = std::sqrt((1.0f - x) * (1.0f + x));
  float pmm = 1.0f;
  for (int32_t i = 1; i <= m; ++i) pmm *= -static_cast<float>(2 * i - 1) * somx2;
  if (l == m) return pmm;
  float pmmp1 = x * static_cast<float>(2 * m + 1) * pmm;
  if (l == m + 1) return pmmp1;
  // Upward recurrence in the band: (n - m) P(n) = x (2n - 1) P(n - 1) - (n + m - 1) P(n - 2).
  float pll = 0.0f;
  for (int32_t n = m + 2; n <= l; ++n) {
    pll = (x * static_cast<float>(2 * n - 1) * pmmp1 - static_cast<float>(n + m - 1) * pmm) / static_cast<float>(n - m);
    pmm = pmmp1;
    pmmp1 = pll;
  }
  return pll;
}

float ShBasis(int32_t l, int32_t m, float theta, float phi) {
  constexpr float kSqrt2 = 1.4142135f;
  const float cos_theta = std::cos(theta);
  if (m == 0) return ShNormalization(l, 0) * AssociatedLegendre(l, 0, cos_theta);
  if (m > 0)
    return kSqrt2 * ShNormalization(l, m) * std::cos(static_cast<float>(m) * phi) * AssociatedLegendre(l, m, cos_theta);
  return kSqrt2 * ShNormalization(l, -m) * std::sin(static_cast<float>(-m) * phi) *
         AssociatedLegendre(l, -m, cos_theta);
}

void BuildShBasisTable() {
  for (int32_t i = 0; i < kKtShPolarSteps; ++i) {
    const float theta = static_cast<float>(i) * 3.1415927f / 7.0f;
    for (int32_t j = 0; j < kKtShAzimuthSteps; ++j) {
      const float phi = static_cast<float>(j) * 6.2831855f * 0.125f - 3.1415927f;
      for (int32_t k = 0; k < kKtShCoefficients; ++k) {
        const auto l = static_cast<int32_t>(std::sqrt(static_cast<float>(k)) + 0.0001f);
        const int32_t m = k - l * (l + 1);
        g_basis_table[(i * kKtShAzimuthSteps + j) * kKtShCoefficients + k] = ShBasis(l, m, theta, phi);
      }
    }
  }
}

const float* KtGetShBasisTable() { return g_basis_table; }
