#include "kernel/matrix_functions.h"

#include <cmath>
#include <cstring>

namespace {

// The fourth column within this of (0, 0, 0, 1) counts as affine.
constexpr float kAffineTolerance = 1e-5f;
// A determinant this small against the product of the row lengths (the
// largest it can be) means rows that depend on each other up to rounding.
constexpr double kSingularRatio = 1e-10;

double RowLengthProduct(const double (*m)[4], int32_t size) {
  double product = 1.0;
  for (int32_t r = 0; r < size; ++r) {
    double sum = 0.0;
    for (int32_t c = 0; c < size; ++c) sum += m[r][c] * m[r][c];
    product *= std::sqrt(sum);
  }
  return product;
}

bool Invertible(double det, double row_lengths) {
  // Written so that a NaN determinant counts as singular.
  return std::fabs(det) > kSingularRatio * row_lengths && std::isfinite(1.0 / det);
}

bool AllFinite(const double (*m)[4]) {
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c)
      if (!std::isfinite(static_cast<float>(m[r][c]))) return false;
  return true;
}

void Store(KtMatrix* out, const double (*m)[4]) {
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(m[r][c]);
}

// Upper 3x3 by cofactors; the fourth row is -t x (inverse 3x3).
bool InverseAffine(KtMatrix* out, const double (*a)[4]) {
  double r[4][4] = {};
  r[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  r[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  r[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  r[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  r[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  r[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  r[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  r[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  r[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  const double det = a[0][0] * r[0][0] + a[0][1] * r[1][0] + a[0][2] * r[2][0];
  if (!Invertible(det, RowLengthProduct(a, 3))) return false;
  const double k = 1.0 / det;
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) r[i][j] *= k;
  for (int32_t j = 0; j < 3; ++j) r[3][j] = -(a[3][0] * r[0][j] + a[3][1] * r[1][j] + a[3][2] * r[2][j]);
  r[3][3] = 1.0;
  if (!AllFinite(r)) return false;
  Store(out, r);
  return true;
}

// Full 4x4 inverse: the adjugate over the determinant, from 2x2 minors of the
// top and bottom row pairs.
bool InverseFull(KtMatrix* out, const double (*a)[4]) {
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (!Invertible(det, RowLengthProduct(a, 4))) return false;
  const double k = 1.0 / det;
  double r[4][4];
  r[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  r[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  r[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  r[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
  r[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  r[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  r[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  r[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
  r[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  r[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  r[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  r[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
  r[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  r[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  r[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  r[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  if (!AllFinite(r)) return false;
  Store(out, r);
  return true;
}

// Rows 0-2 are the columns of the rotation; row 3 = (fourth column, last
// element 1) - t x (those rows): the negated translation turned back.
void InverseRigid(KtMatrix* out, const KtMatrix* in) {
  KtMatrix r;
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) r.m[i][j] = in->m[j][i];
    r.m[i][3] = 0.0f;
  }
  const float t[3] = {in->m[3][0], in->m[3][1], in->m[3][2]};
  for (int32_t j = 0; j < 4; ++j) {
    const float base = j < 3 ? in->m[j][3] : 1.0f;
    r.m[3][j] = base - (t[0] * r.m[0][j] + t[1] * r.m[1][j] + t[2] * r.m[2][j]);
  }
  *out = r;
}

}  // namespace

void MatrixIdentity(KtMatrix* out) {
  *out = KtMatrix{
      {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void MatrixMultiply(KtMatrix* out, const KtMatrix* a, const KtMatrix* b) {
  KtMatrix r;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
}

void MatrixTranspose(KtMatrix* out, const KtMatrix* in) {
  KtMatrix r;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) r.m[i][j] = in->m[j][i];
  *out = r;
}

bool MatrixInverse(KtMatrix* out, const KtMatrix* in, bool general) {
  if (!general) {
    InverseRigid(out, in);
    return true;
  }
  double a[4][4];
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) a[r][c] = in->m[r][c];
  const bool affine = std::fabs(in->m[0][3]) < kAffineTolerance && std::fabs(in->m[1][3]) < kAffineTolerance &&
                      std::fabs(in->m[2][3]) < kAffineTolerance && std::fabs(in->m[3][3] - 1.0f) < kAffineTolerance;
  if (affine ? InverseAffine(out, a) : InverseFull(out, a)) return true;
  MatrixIdentity(out);
  return false;
}

int32_t Matrix4x4Differs(const KtMatrix* a, const KtMatrix* b) {
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c)
      if (!(a->m[r][c] == b->m[r][c])) return 1;
  return 0;
}

int32_t Float4Differs(const KtVector* a, const KtVector* b) {
  return (a->x == b->x && a->y == b->y && a->z == b->z && a->w == b->w) ? 0 : 1;
}

void Vec4Transform(KtVector* out, const KtVector* v, const KtMatrix* m) {
  const KtVector p = *v;
  float r[4];
  for (int32_t j = 0; j < 4; ++j) r[j] = p.x * m->m[0][j] + p.y * m->m[1][j] + p.z * m->m[2][j] + p.w * m->m[3][j];
  *out = KtVector{r[0], r[1], r[2], r[3]};
}

void Vec3Negate(KtVector* out, const KtVector* v) { *out = KtVector{-v->x, -v->y, -v->z, v->w}; }

void Float4Select(KtVector* out, const KtVector* a, const KtVector* b, const uint32_t mask[4]) {
  uint32_t ua[4], ub[4];
  std::memcpy(ua, a, sizeof(ua));
  std::memcpy(ub, b, sizeof(ub));
  for (int32_t i = 0; i < 4; ++i) ua[i] = (ua[i] & ~mask[i]) | (ub[i] & mask[i]);
  std::memcpy(out, ua, sizeof(ua));
}

void Float4Gather(KtVector* out, const KtVector* a, const KtVector* b, const int32_t lanes[4]) {
  float fa[4], fb[4], r[4];
  std::memcpy(fa, a, sizeof(fa));
  std::memcpy(fb, b, sizeof(fb));
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t lane = lanes[i] & 7;
    r[i] = lane < 4 ? fa[lane] : fb[lane - 4];
  }
  std::memcpy(out, r, sizeof(r));
}

float FloatCos(float x) { return std::cos(x); }
float FloatSin(float x) { return std::sin(x); }
float FloatExp(float x) { return std::exp(x); }
float FloatFloor(float x) { return std::floor(x); }
float FloatSqrt(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }
