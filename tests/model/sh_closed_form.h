#pragma once
// The real spherical harmonics of bands 0-3 written out, a reference the
// tests check the engine's basis and probe evaluation against.
#include <cmath>

// The real spherical harmonics of bands 0-3 written out (with the
// Condon-Shortley phase), indexed by k = l(l + 1) + m.
inline double ShClosedForm(int k, double theta, double phi) {
  const double ct = std::cos(theta), st = std::sin(theta);
  switch (k) {
    case 0: return 0.28209479177387814;
    case 1: return -0.4886025119029199 * st * std::sin(phi);
    case 2: return 0.4886025119029199 * ct;
    case 3: return -0.4886025119029199 * st * std::cos(phi);
    case 4: return 0.5462742152960396 * st * st * std::sin(2 * phi);
    case 5: return -1.0925484305920792 * st * ct * std::sin(phi);
    case 6: return 0.31539156525252005 * (3 * ct * ct - 1);
    case 7: return -1.0925484305920792 * st * ct * std::cos(phi);
    case 8: return 0.5462742152960396 * st * st * std::cos(2 * phi);
    case 9: return -0.5900435899266435 * st * st * st * std::sin(3 * phi);
    case 10: return 1.445305721320277 * ct * st * st * std::sin(2 * phi);
    case 11: return -0.4570457994644658 * st * (5 * ct * ct - 1) * std::sin(phi);
    case 12: return 0.3731763325901154 * (5 * ct * ct * ct - 3 * ct);
    case 13: return -0.4570457994644658 * st * (5 * ct * ct - 1) * std::cos(phi);
    case 14: return 1.445305721320277 * ct * st * st * std::cos(2 * phi);
    case 15: return -0.5900435899266435 * st * st * st * std::cos(3 * phi);
  }
  return 0;
}
