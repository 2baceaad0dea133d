// Test compute shader: writes the vertices of a draw (position, colour, uv; nine
// floats each) into a vertex buffer, from a structured buffer of corners and a
// raw buffer holding the colour.
StructuredBuffer<float4> corners : register(t0);
ByteAddressBuffer color : register(t1);
RWByteAddressBuffer vertices : register(u0);
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint n, stride;
  corners.GetDimensions(n, stride);
  if (id.x >= n) return;
  const uint at = id.x * 36;
  const float4 p = corners[id.x];
  vertices.Store3(at, asuint(p.xyz));
  vertices.Store4(at + 12, color.Load4(0));
  vertices.Store2(at + 28, asuint(float2(0, 0)));
}
