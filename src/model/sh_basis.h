#pragma once
// Real spherical harmonics up to band 3 and the light-probe basis table: the
// 16 basis values of each of 8 x 8 directions, in which probe lighting is
// evaluated into its 8 x 8 texture.
#include <cstdint>

constexpr int32_t kKtShPolarSteps = 8;
constexpr int32_t kKtShAzimuthSteps = 8;
constexpr int32_t kKtShCoefficients = 16;  // bands 0-3
constexpr int32_t kKtShBasisTableSize = kKtShPolarSteps * kKtShAzimuthSteps * kKtShCoefficients;

// K(l, m): the normalisation of band l, order m.
float ShNormalization(int32_t l, int32_t m);
// P(l, m, x): the associated Legendre polynomial (with the Condon-Shortley phase), 0 <= m <= l.
float AssociatedLegendre(int32_t l, int32_t m, float x);
// Y(l, m, theta, phi): the real spherical harmonic, -l <= m <= l.
float ShBasis(int32_t l, int32_t m, float theta, float phi);

// The "Light Probe" module's soft-init hook: fills the table. Entry
// ((i * 8) + j) * 16 + k holds coefficient k (band l, order k - l(l + 1)) for
// polar angle i * pi / 7 and azimuth j * pi / 4 - pi.
void BuildShBasisTable();
// The table of the process (zero until built).
const float* KtGetShBasisTable();
