#pragma once
// Tables and transforms shared by the HCA decoder and encoder, so both sides
// quantise, scale and window exactly alike.
//
// Per block and channel, band j (below the channel's coded band count) gets
//   resolution r = HcaResolution(level, fraction, scale factor j, j)
//   factor       = kHcaScaleGain[scale factor] x kHcaResolutionStep[r]
// and each subframe codes a value q per band (HcaDecodeCode), spectral = q x factor.
// Synthesis: y = HcaDct4(spectral), then the windowed overlap-add of HcaOverlapAdd.
#include <cstdint>

// G(i) = sqrt(128) x 2^((i - 63) x 53 / 128), i = 0..63.
extern const float kHcaScaleGain[64];
// S(0) = 0; S(r) = 2 / (2r + 1) for r = 1..7; S(r) = 2 / (2^(r - 3) - 1) for r = 8..15.
extern const float kHcaResolutionStep[16];
// Resolution for x = ((level x 256 - fraction + band) >> 8) - ((5 x scale) >> 1) + 1,
// x = 0..56 (x < 0 gives 15, x >= 57 gives 1).
extern const uint8_t kHcaResolutionOfX[57];
// Code width m peeked per resolution: 0, 2, 3, 3, 4, 4, 4, 4, then r - 3.
extern const uint8_t kHcaCodeWidth[16];
// Largest |q| per resolution: 0, 1, 2, 3, 4, 5, 6, 7, then 2^(r - 4) - 1.
extern const int16_t kHcaMaxQuant[16];
// HFR ratio R(d) = 2^(d x 53 / 128) for d = -62..62, 0 for d = -63 and 63; index d + 63.
extern const float kHcaHfrRatio[127];
// Synthesis window: w[127 - n] = sqrt(1 - w[n]^2).
extern const float kHcaWindow[128];
// Intensity split c(n) = (14 - n) / 7 for n = 0..14, 0 for 15.
extern const float kHcaIntensityRatio[16];

inline int32_t HcaResolution(int32_t level, int32_t fraction, int32_t scale_factor, int32_t band) {
  if (scale_factor == 0) return 0;
  const int32_t v = level * 256 - fraction;
  const int32_t x = ((v + band) >> 8) - ((5 * scale_factor) >> 1) + 1;
  if (x < 0) return 15;
  if (x >= 57) return 1;
  return kHcaResolutionOfX[x];
}

// Resolutions 1-7: value and bits consumed for each peeked p (m = code width bits).
struct HcaSmallCode {
  int8_t value;
  uint8_t bits;
};
extern const HcaSmallCode kHcaSmallCodes[8][16];

// Decodes one code of resolution r from the top bits of `window` (the next 32 or
// more bits of the stream, most significant first). Returns q and sets *bits to
// the bits consumed. Resolutions 8-15: value p >> 1, negative when the low bit of
// p is 1; only m - 1 bits are consumed when p >> 1 is 0.
inline int32_t HcaDecodeCode(int32_t r, uint64_t window, int32_t* bits) {
  if (r == 0) {
    *bits = 0;
    return 0;
  }
  const int32_t m = kHcaCodeWidth[r];
  const uint32_t p = uint32_t(window >> (64 - m));
  if (r < 8) {
    const HcaSmallCode code = kHcaSmallCodes[r][p];
    *bits = code.bits;
    return code.value;
  }
  const int32_t magnitude = int32_t(p >> 1);
  *bits = magnitude == 0 ? m - 1 : m;
  return (p & 1) ? -magnitude : magnitude;
}

// Encoder side: the code of value q at resolution r (|q| <= kHcaMaxQuant[r]).
// Sets *bits to its length and returns the bits right-aligned. Zero at
// resolutions 1-7 is the shortest code for 0 in the table above.
uint32_t HcaEncodeCode(int32_t r, int32_t q, int32_t* bits);

// Orthonormal 128-point DCT-IV: out[k] = (1/8) x sum x[n] cos(pi/128 (n + 1/2)(k + 1/2)).
// Its own inverse. `in` and `out` may be the same array.
void HcaDct4(const float* in, float* out);

// One subframe of overlap-add from the transform output y (128 values):
//   out[m]      =  w[m] y[64 + m] + o[m]
//   out[64 + m] = -w[64 + m] y[127 - m] - o[64 + m]
//   o[m] = -w[127 - m] y[63 - m];  o[64 + m] = w[63 - m] y[m]      (m = 0..63)
void HcaOverlapAdd(const float* y, float* overlap, float* out);
