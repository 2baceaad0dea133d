#pragma once
// Vector, matrix and quaternion helpers of the engine, on single-precision floats.
//
// Conventions every caller relies on:
// - Vectors are row vectors multiplied on the left (v' = v x M); the translation
//   sits in row 3; A x B applies A first, then B.
// - Left-handed: a look-at matrix maps the view direction to +z; projection
//   depth runs from 0 at the near plane to 1 at the far plane.
// - Quaternions are (x, y, z, w) with w the scalar part.
// - Angles are radians, except the field of view of MatrixPerspectiveFov (degrees).
// - Euler orders: 0 XYZ, 1 XZY, 2 YXZ, 3 YZX, 4 ZXY, 5 ZYX. Order A, B, C is the
//   rotation R_A x R_B x R_C (A applied first). Angles always come as (x, y, z).
//
// Axis rotations (c = cos a, s = sin a), by rows:
//   X: (1, 0, 0) (0, c, s) (0, -s, c)
//   Y: (c, 0, -s) (0, 1, 0) (s, 0, c)
//   Z: (c, s, 0) (-s, c, 0) (0, 0, 1)
#include <cstdint>

struct alignas(16) KtVector {
  float x, y, z, w;
};

// Rows of four floats.
struct alignas(16) KtMatrix {
  float m[4][4];
};

using KtQuaternion = KtVector;

enum : int32_t {
  kKtEulerXYZ = 0,
  kKtEulerXZY = 1,
  kKtEulerYXZ = 2,
  kKtEulerYZX = 3,
  kKtEulerZXY = 4,
  kKtEulerZYX = 5,
};

// out = in x R_axis; out may be in.
void MatrixRotateX(KtMatrix* out, const KtMatrix* in, float sine, float cosine);
void MatrixRotateY(KtMatrix* out, const KtMatrix* in, float sine, float cosine);
void MatrixRotateZ(KtMatrix* out, const KtMatrix* in, float sine, float cosine);
// out = in x R_first x R_second x R_third; an unknown order leaves out untouched.
void MatrixRotateEuler(KtMatrix* out, const KtMatrix* in, const KtVector* angles, int32_t order);
// The unit quaternion of R_first x R_second x R_third; an unknown order leaves out untouched.
void EulerToQuaternion(KtQuaternion* out, const KtVector* angles, int32_t order);
// Angles (x, y, z, 0) of a rotation matrix; an unknown order sets only out->w.
void MatrixToEuler(KtVector* out, const KtMatrix* m, int32_t order);

// Hamilton product a (x) b: as matrices, b is applied first. out may be a or b.
void QuaternionMultiply(KtQuaternion* out, const KtQuaternion* a, const KtQuaternion* b);
// q is used as given, not normalised.
void QuaternionToMatrix(KtMatrix* out, const KtQuaternion* q);
void QuaternionFromMatrix(KtQuaternion* out, const KtMatrix* m);
// q (x) v (x) conj(q); for a unit q that is v.xyz x QuaternionToMatrix(q), with w kept.
void QuaternionTransformVector(KtVector* out, const KtVector* v, const KtQuaternion* q);
// An axis shorter than 1e-6 gives the identity.
void QuaternionFromAxisAngle(KtQuaternion* out, float x, float y, float z, float angle);
// The rotation by the angle of that sine and cosine about the unit axis k, by
// rows: row_i = (1 - cosine) k_i k + cosine e_i + sine (k x e_i) (rows w 0),
// the translation row (0, 0, 0, 1). About x it is MatrixRotateX's rotation.
// The axis is used as given (a collision KtTransform has the same rows).
void AxisAngleRotation(KtMatrix* out, const KtVector* axis, float sine, float cosine);

// out = (x, y, z) / length with v.w kept. A zero vector gives (0, 0, 0, v.w) and false.
bool Vec3Normalize(KtVector* out, const KtVector* v);
// Pitch in x, yaw in y (0 looks down +z), z = w = 0. False and zeros for a zero direction.
bool DirectionToAngles(KtVector* out, const KtVector* direction);
float HermiteInterpolate(float p0, float m0, float p1, float m1, float t);

void MatrixLookAt(KtMatrix* out, const KtVector* eye, const KtVector* target, const KtVector* up);
void MatrixPerspectiveFov(KtMatrix* out, float fov_degrees, float x_divisor, float y_divisor, float near_z,
                          float far_z);

// Writes count + 1 entries of sine and cosine (times scale) for the angles
// start, start + step, ..., end, where step = (end - start) / count.
void SinCosTable(float* sine_out, float* cosine_out, float start, float end, int32_t count, float scale);
