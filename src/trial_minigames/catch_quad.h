#pragma once
// The catch games' quads: four corners in virtual-screen pixels of the
// 1920 x 1080 screen (top-left, top-right, bottom-left, bottom-right) drawn
// as a triangle strip with position and texture coordinate, in the calling
// thread's frame memory. Window thread.
#include <cstdint>

struct KtEnv;
struct KtPassNode;
class Kt2Texture;

struct CatchQuad {
  float x[4], y[4];
  float u[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float z = 0.0f;
};

// An axis-aligned box from (x0, y0) to (x1, y1) over the whole texture.
CatchQuad CatchBox(float x0, float y0, float x1, float y1, float z = 0.0f);

// The render state every catch draw starts from: the virtual screen, the
// default draw callback, no depth test or write, the position-and-texcoord
// layout. The caller pushes and pops the state around it.
void CatchBeginDraw(KtEnv* env);
// Texture `slot` clamped and filtered linearly (null unbinds).
void CatchSetTexture(KtEnv* env, int32_t slot, const void* texture);
// "_kt_color" of the current state.
void CatchSetColor(KtEnv* env, float r, float g, float b, float a);
// Blending source x source alpha + destination x (1 - source alpha), colour
// and alpha alike.
void CatchSetAlphaBlend(KtEnv* env);
// Records the quad with the current state at `node`; false when the frame
// memory or the node refused it.
bool CatchDrawQuad(KtEnv* env, KtPassNode* node, float sort_key, const CatchQuad& quad);
