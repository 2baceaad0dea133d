// Shared by the built-in shaders: fixed SPIR-V locations for every semantic, so
// that any built-in vertex shader links with any built-in pixel shader that
// reads a subset of its outputs, and the draw code finds a vertex input by its
// semantic. The shader blocks' detail tables give the same numbers as
// registers (the pack tool checks them against the byte code).
#define LOC(n) [[vk::location(n)]]

// Vertex inputs.
#define LOC_IN_POSITION 0
#define LOC_IN_COLOR 1
#define LOC_IN_TEXCOORD0 2
#define LOC_IN_TEXCOORD1 3
#define LOC_IN_NORMAL 4
#define LOC_IN_TANGENT 5
#define LOC_IN_PSIZE 6

// Between the stages: COLOR0 0, TEXCOORDn 1 + n, then the point-sprite values.
#define LOC_COLOR 0
#define LOC_TEXCOORD(n) (1 + (n))
#define LOC_POINT_SIZE 10
#define LOC_POINT_COORD 11  // the pack tool makes a pixel input here the rasteriser's point coordinate
