// A compute shader: the stage check's third execution model.
RWStructuredBuffer<uint> values : register(u0);

[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  values[id.x] = id.x * 3;
}
