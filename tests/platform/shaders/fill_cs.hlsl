// Test compute shader: element i of the buffer becomes i * i + base.
cbuffer Base : register(b0) { uint base; };
RWByteAddressBuffer output : register(u0);
[numthreads(4, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) { output.Store(id.x * 4, id.x * id.x + base); }
