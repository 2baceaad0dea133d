// Pixel shader 5: copies a depth picture kept in a colour texture back into
// the depth buffer. The red channel at TEXCOORD0 becomes the pixel's depth; no
// colour is written.
#include "kt_shader_common.hlsl"

Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float main(PixelIn i) : SV_Depth {
  return texture0.Sample(texture0_sampler, i.uv).r;
}
