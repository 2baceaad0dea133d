// The game's flat and alpha-cut pixel shaders (0-4, 7-9, 11-13). Switches:
//   COLOR=<name>  the float4 constant written out (its name is the shader's)
//   OPAQUE        alpha forced to 1
//   WHITE         (1, 1, 1, 1), no constant at all
//   ALPHA_CUT     discarded where the texture's alpha at TEXCOORD0 is below 0.5
//   MODULATE      with ALPHA_CUT: texture x colour instead of the colour alone
#include "kt_shader_common.hlsl"

#if defined(COLOR)
float4 COLOR;
#endif
#if defined(ALPHA_CUT)
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);
#endif

struct PixelIn {
  float4 position : SV_Position;
#if defined(ALPHA_CUT)
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
#endif
};

float4 main(PixelIn i) : SV_Target0 {
#if defined(WHITE)
  return float4(1.0, 1.0, 1.0, 1.0);
#else
  float4 c = COLOR;
#  if defined(OPAQUE)
  c.a = 1.0;
#  endif
#  if defined(ALPHA_CUT)
  const float4 t = texture0.Sample(texture0_sampler, i.uv);
  if (t.a < 0.5) discard;
#    if defined(MODULATE)
  c = t * c;
#    endif
#  endif
  return c;
#endif
}
