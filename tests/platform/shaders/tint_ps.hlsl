// Test pixel shader: one colour from a constant buffer.
cbuffer Tint : register(b0) { float4 tint; };
float4 main(float4 position : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target { return tint; }
