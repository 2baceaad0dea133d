#pragma once
// The camera and screen blocks of a render state. A state points at them and
// shares them with its copies until one of those changes them (each copy then
// takes its own, see KtEnv::GetWritableCamera). The camera block holds the
// view and projection inputs and the matrices and culling terms derived from
// them; the state's flags say which derived values are out of date, and the
// KtEnv::Update* functions rebuild them only when a reader asks.
#include <cstdint>

#include "kernel/engine_math.h"

enum : int32_t {
  kKtCameraView = 0,
  kKtCameraInverseView = 1,
  kKtCameraProjection = 2,
  kKtCameraInverseProjection = 3,
  kKtCameraViewProjection = 4,  // view x projection
  kKtCameraInverseViewProjection = 5,
  kKtCameraMatrixCount = 6,
};

// Defaults of a reset state.
constexpr float kKtDefaultFieldOfView = 60.0f;  // degrees, horizontal
constexpr float kKtDefaultNear = 0.1f;
constexpr float kKtDefaultFar = 65535.0f;

// Culling terms of the view frustum, in view space (the eye at the origin,
// looking along +z); see KtFrustumTermsSphereVisible for how they are read.
//  [0] cos d, [1] -cos d, [2] cos e, [3] -cos e: x (planes 0, 1) and y
//      (planes 2, 3) coefficients of the left, right, bottom and top planes;
//  [4] sin d, [5] sin d, [6] sin e, [7] sin e: their z coefficients;
//  [8..10] the unit vector along (tan d, tan e, 1), the corner edge; [11] 0;
//  [12] near; [13] near / [10], the eye's distance to a near-plane corner;
//  [14], [15] unused.
// d is half the horizontal field of view, e the vertical half angle of the
// screen. The far plane is not part of them.
constexpr int32_t kKtFrustumTermCount = 16;

struct KtCameraBlock {
  KtMatrix matrices[kKtCameraMatrixCount];
  float frustum_terms[kKtFrustumTermCount];
  float field_of_view;  // degrees, horizontal
  float near_z;
  float far_z;
  float aspect_x;  // multiplied with the screen block's aspect scales
  float aspect_y;
  float reserved[3];
};
static_assert(sizeof(KtCameraBlock) % 16 == 0, "camera blocks are frame-memory blocks");

struct KtScreenBlock {
  float target_width;  // of the colour or depth target last bound in slot 0 or 4
  float target_height;
  float aspect_x;       // 1
  float aspect_y;       // the target's height-to-width ratio
  float virtual_width;  // the 2D layout space
  float virtual_height;
  float virtual_half_width;
  float virtual_half_height;
  float screen_width;  // the render size of the screen constants
  float screen_height;
  float screen_half_width;
  float screen_half_height;
};
static_assert(sizeof(KtScreenBlock) % 16 == 0, "screen blocks are frame-memory blocks");

// Identity matrices, zero terms, the default field of view, near and far, scales 1.
void KtCameraBlockReset(KtCameraBlock* block);
// Virtual and screen sizes width x height, no target yet (target size 0),
// aspect scales 1 and height / width (1 for an empty size).
void KtScreenBlockReset(KtScreenBlock* block, float width, float height);

// Writes terms [0] to [13] for a field of view (degrees, horizontal), a near
// distance and a screen of width x height; [14] and [15] are left alone.
void KtComputeFrustumTerms(float* terms, float field_of_view, float near_z, float screen_width, float screen_height);

// Whether a view-space sphere can be seen: its far side reaches the near
// distance (centre z + radius >= [12]) and it is not wholly outside one of the
// four side planes ([i] x (x for i = 0, 1; y for i = 2, 3) + [i + 4] z + radius >= 0).
bool KtFrustumTermsSphereVisible(const float* terms, const KtVector& center, float radius);
