#pragma once
// The timing curves of the animated postprocess effects. A track moves from a
// start value to an end value over `duration` frames; its curve word holds the
// curve in the low byte (1 smooth step, 2 sine ease, 3 smoother step, 4 a step
// at half the duration, anything else linear) and the repeat mode in bits
// 8-15 (1 loop, 2 ping-pong, anything else play once). A duration of 0 keeps
// the start value. The frame reached is elapsed x speed, so a negative speed
// runs a play-once track backwards from its end.
#include <cstdint>

enum : uint32_t {
  kAnimeCurveLinear = 0,
  kAnimeCurveSmooth = 1,
  kAnimeCurveSine = 2,
  kAnimeCurveSmoother = 3,
  kAnimeCurveStep = 4,
  kAnimeRepeatOnce = 0 << 8,
  kAnimeRepeatLoop = 1 << 8,
  kAnimeRepeatPingPong = 2 << 8,
};

// Frame index 0..duration reached after `elapsed` frames at `speed`, rounded to
// the nearest frame. A duration of 0 reads frame 0; a speed that is not a
// number reads frame 0.
uint32_t AnimeCurveFrame(uint32_t duration, int32_t elapsed, float speed, uint32_t curve);

// `from_to` holds the start value then the end value.
float AnimeLerpFloat(const float* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed);
// Rounded to the nearest integer between the two.
uint32_t AnimeLerpInt(const uint32_t* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed);
// `count` values at once: `values` holds the `count` start values, then the
// `count` end values; the results go to `out`.
void AnimeLerpFloats(const float* values, int32_t count, uint32_t curve, uint32_t duration, int32_t elapsed,
                     float speed, float* out);
// Packed RGBA8 colours, each byte from its own start byte, truncated.
uint32_t AnimeLerpColor(const uint32_t* from_to, uint32_t curve, uint32_t duration, int32_t elapsed, float speed);

// Pixel offsets of the effects are given for the 1920-wide virtual screen; this
// is the factor that makes them render pixels: the calling thread's screen
// width / 1920 (on a thread without a render state, the display's width, and 1
// without a display).
float GetScreenScale();
