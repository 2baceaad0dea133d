#pragma once
// Real roots of polynomials of degree two to four, coefficients from the
// highest power down. Each solver writes its roots into the caller's array
// (2, 3 or 4 floats) and returns how many it wrote; entries past the count
// are left alone. Roots closer than 1e-5 are merged into one.
#include <cstdint>

int32_t SolveQuadratic(float* roots, float a, float b, float c);
int32_t SolveCubic(float* roots, float a, float b, float c, float d);
// Double-precision arithmetic, float roots.
int32_t SolveQuartic(float* roots, double a, double b, double c, double d, double e);
// Newton steps on a x^3 + b x^2 + c x + d from x0; 1 and the root written
// once |f(x)| < 1e-6, 0 when the steps run out (or none are allowed).
int32_t PolishCubicRoot(float* root, float x0, float a, float b, float c, float d, int32_t iterations);
