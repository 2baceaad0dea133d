// "pixel_shader_postprocess_fxaa.pcg": anti-aliasing of a finished picture by
// its luminance edges, in one pass over the slot-0 texture (linear filter,
// clamped):
//  1. The luminance of the pixel and its four direct neighbours; when their
//     contrast is below a threshold (relative to the brightest, with an
//     absolute floor for dark areas) the pixel is left as it is.
//  2. The diagonal neighbours decide whether the edge runs horizontally or
//     vertically (which of the two second differences across the 3 x 3 block
//     is larger), and the steeper of the two sides across it is the side the
//     edge lies on.
//  3. From the boundary between the pixel and that side, the edge is followed
//     both ways (strides growing with the distance) until the average
//     luminance across it departs from the boundary's by a quarter of the
//     gradient: the two ends of the edge.
//  4. A pixel near an end whose luminance lies on the far side of the
//     boundary's is moved towards the other side by up to half a pixel: the
//     closer the end, the more (a staircase becomes a ramp).
//  5. A lone bright or dark pixel (its luminance far from the 3 x 3 average
//     for the contrast) moves further, up to kSubpixelAmount.
// The result is the picture sampled at the moved coordinate.
#include "kt_shader_common.hlsl"

Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

static const float kContrastRelative = 0.125;
static const float kContrastFloor = 0.0312;
static const float kSubpixelAmount = 0.75;
static const int kSearchSteps = 10;
static const float kSearchStride[kSearchSteps] = {1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0};

float Luma(float3 rgb) { return dot(rgb, float3(0.299, 0.587, 0.114)); }

float LumaAt(float2 uv) { return Luma(_samp0.SampleLevel(_samp0_sampler, uv, 0.0).rgb); }

float4 main(PixelIn i) : SV_Target0 {
  float width, height;
  _samp0.GetDimensions(width, height);
  const float2 texel = float2(1.0 / width, 1.0 / height);
  const float2 uv = i.uv;
  const float4 center = _samp0.SampleLevel(_samp0_sampler, uv, 0.0);

  // 1. Contrast of the cross.
  const float m = Luma(center.rgb);
  const float n = LumaAt(uv + float2(0.0, -texel.y));
  const float s = LumaAt(uv + float2(0.0, texel.y));
  const float w = LumaAt(uv + float2(-texel.x, 0.0));
  const float e = LumaAt(uv + float2(texel.x, 0.0));
  const float lowest = min(m, min(min(n, s), min(w, e)));
  const float highest = max(m, max(max(n, s), max(w, e)));
  const float contrast = highest - lowest;
  if (contrast < max(kContrastFloor, highest * kContrastRelative)) return center;

  // 2. Orientation and side.
  const float nw = LumaAt(uv + float2(-texel.x, -texel.y));
  const float ne = LumaAt(uv + float2(texel.x, -texel.y));
  const float sw = LumaAt(uv + float2(-texel.x, texel.y));
  const float se = LumaAt(uv + float2(texel.x, texel.y));
  const float across_rows = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
  const float across_columns = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
  const bool horizontal = across_rows >= across_columns;
  const float before = horizontal ? n : w;  // the neighbour on the negative side
  const float after = horizontal ? s : e;
  const float gradient_before = abs(before - m);
  const float gradient_after = abs(after - m);
  const bool towards_before = gradient_before >= gradient_after;
  const float side = towards_before ? before : after;
  const float gradient = 0.25 * max(gradient_before, gradient_after);
  const float pixel_step = (towards_before ? -1.0 : 1.0) * (horizontal ? texel.y : texel.x);
  const float2 across = horizontal ? float2(0.0, pixel_step) : float2(pixel_step, 0.0);
  const float2 along = horizontal ? float2(texel.x, 0.0) : float2(0.0, texel.y);

  // 3. The two ends of the edge, searched on the boundary between the pixel and its side.
  const float boundary = 0.5 * (m + side);
  const float2 start = uv + 0.5 * across;
  float2 to_negative = start;
  float2 to_positive = start;
  float delta_negative = 0.0;
  float delta_positive = 0.0;
  bool found_negative = false;
  bool found_positive = false;
  for (int step = 0; step < kSearchSteps; ++step) {
    if (!found_negative) {
      to_negative -= along * kSearchStride[step];
      delta_negative = LumaAt(to_negative) - boundary;
      found_negative = abs(delta_negative) >= gradient;
    }
    if (!found_positive) {
      to_positive += along * kSearchStride[step];
      delta_positive = LumaAt(to_positive) - boundary;
      found_positive = abs(delta_positive) >= gradient;
    }
    if (found_negative && found_positive) break;
  }
  const float distance_negative = horizontal ? uv.x - to_negative.x : uv.y - to_negative.y;
  const float distance_positive = horizontal ? to_positive.x - uv.x : to_positive.y - uv.y;
  const bool negative_closer = distance_negative < distance_positive;
  const float closest = min(distance_negative, distance_positive);
  const float length = distance_negative + distance_positive;

  // 4. Moved only when the closer end departs the other way than the pixel does.
  const float end_delta = negative_closer ? delta_negative : delta_positive;
  const bool pixel_darker = m < boundary;
  const bool moves = (end_delta < 0.0) != pixel_darker;
  const float edge_offset = moves && length > 0.0 ? 0.5 - closest / length : 0.0;

  // 5. Lone pixels.
  const float average = (2.0 * (n + s + w + e) + nw + ne + sw + se) / 12.0;
  const float lone = saturate(abs(average - m) / contrast);
  const float eased = lone * lone * (3.0 - 2.0 * lone);
  const float subpixel_offset = eased * eased * kSubpixelAmount;

  const float offset = max(edge_offset, subpixel_offset);
  return _samp0.SampleLevel(_samp0_sampler, uv + offset * across, 0.0);
}
