#pragma once

#include "graphics/camera_block.h"

// Conversions between the 2D layout units (the virtual screen, 1920 x 1080 in
// this game), real screen pixels (the render size) and clip space. They read
// the screen block of the calling thread's current render state, so they work
// on the window thread and the draw workers. On a thread without an
// environment or state they use the graphic server's display size for both
// screens (the margins are specified so; the others then scale by 1).
//
// Single-precision throughout, no clamping, no rounding. Virtual (0, 0) is the
// top-left corner of clip space (-1, +1) and the virtual screen's size its
// bottom-right corner (+1, -1): y grows downwards in virtual units, upwards in clip space.

float VirtualToRealX(float x);
float VirtualToRealY(float y);
float RealToVirtualX(float x);
float RealToVirtualY(float y);
float GetVirtualToRealScaleX();
float GetVirtualToRealScaleY();
float GetRealToVirtualScaleX();
float GetRealToVirtualScaleY();

float VirtualToClipX(float x);
float VirtualToClipY(float y);
// Both at once; returns the clip y.
float ScreenToClip(float x, float y, float* clipX, float* clipY);
// The same with a given screen block, for callers converting many points.
float ScreenToClip(const KtScreenBlock& screen, float x, float y, float* clipX, float* clipY);

// A copy of the screen block the conversions above use on this thread.
KtScreenBlock KtGetCurrentScreenBlock();

// The title-safe margins (4.5 % of the width, 4 % of the height, per side) and
// the borders (9 % of the size), in real pixels and in virtual units.
float GetScreenSafeMarginX();
float GetScreenSafeMarginY();
float GetVirtualSafeMarginX();
float GetVirtualSafeMarginY();
float GetScreenBorderX();
float GetScreenBorderY();
float GetVirtualBorderX();
float GetVirtualBorderY();
