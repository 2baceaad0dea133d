// Test pixel shader: the vertex colour.
float4 main(float4 position : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target { return color; }
