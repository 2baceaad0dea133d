#pragma once
// The 4x4 matrix functions the renderer shares (inverse, product, transpose,
// comparison) and the small float4 helpers of the render state. Same
// conventions as engine_math.h: row vectors, p' = p x M, translation in row 3,
// and an affine matrix has the fourth column (0, 0, 0, 1).
#include <cstdint>

#include "kernel/engine_math.h"

void MatrixIdentity(KtMatrix* out);
// out = a x b (a applied first); out may be a or b.
void MatrixMultiply(KtMatrix* out, const KtMatrix* a, const KtMatrix* b);
// out may be in.
void MatrixTranspose(KtMatrix* out, const KtMatrix* in);

// Writes the inverse of `in` to `out` (out may be in).
// general: any matrix; an affine one (fourth column (0, 0, 0, 1) within 1e-5)
// takes the cheaper 3x3 path, anything else the full 4x4 cofactors.
// !general: a rigid matrix (rotation and translation only), inverted by
// transposing the rotation; nothing is checked.
// A singular matrix (determinant 0, or too small for its reciprocal to be
// finite) has no inverse: out becomes the identity and the result is false.
bool MatrixInverse(KtMatrix* out, const KtMatrix* in, bool general);

// 0 when every element compares equal as floats (+0 equals -0, a NaN never
// equals anything), 1 otherwise.
int32_t Matrix4x4Differs(const KtMatrix* a, const KtMatrix* b);
int32_t Float4Differs(const KtVector* a, const KtVector* b);

// The row vector v x m: x row0 + y row1 + z row2 + w row3. out may be v.
void Vec4Transform(KtVector* out, const KtVector* v, const KtMatrix* m);
// (-x, -y, -z, w).
void Vec3Negate(KtVector* out, const KtVector* v);
// Per bit: a where the mask bit is 0, b where it is 1.
void Float4Select(KtVector* out, const KtVector* a, const KtVector* b, const uint32_t mask[4]);
// Lane i of out = lane lanes[i] of a when below 4, else lane lanes[i] - 4 of b
// (lanes 0 to 7; out may be a or b).
void Float4Gather(KtVector* out, const KtVector* a, const KtVector* b, const int32_t lanes[4]);

float FloatCos(float x);
float FloatSin(float x);
float FloatExp(float x);
float FloatFloor(float x);
// 0 for x that is not above 0 (NaN included).
float FloatSqrt(float x);
