#pragma once
// The engine's vertex element format codes (0 to 46) and the codes of vertex
// data in resource files. Families of one data type with 1, 2 or 4 components
// (the two float families also 3): 1-4 float32, 5-8 float16, 9-11 sint8,
// 12-14 sint16, 15-17 sint32, 18-20 snorm8, 21-23 snorm16, 24-26 snorm32,
// 27-29 uint8, 30-32 uint16, 33-35 uint32, 36-38 unorm8, 39-41 unorm16,
// 42-44 unorm32, 45 one 4-byte component, 46 colour (four unorm8).
#include <cstdint>

#include "platform/gpu/gpu_descs.h"

constexpr int32_t kKtVertexFormatCount = 47;

// Bytes of one element; 0 for code 0 and codes past 46.
int32_t KtVertexFormatSize(int32_t format);
int32_t KtVertexFormatComponents(int32_t format);
// A resource file's format code (4 x family + components, 57 and 58 for
// engine codes 45 and 46) as the engine's code; 0 for codes with no engine code.
int32_t KtVertexFileFormatToEngine(int32_t fileFormat);

// The Direct3D (DXGI) format number of a code, as the data and the element
// tables name it; 0 (unknown) for codes with none (16-bit float x3, the 32-bit
// normalised families, 45, and codes outside 1 to 46).
uint32_t KtVertexFormatDxgi(int32_t format);
// The GPU layer's component type and count of a code; false for the codes
// with no DXGI format. Colour (46) is four unorm8 in red, green, blue, alpha order.
bool KtVertexFormatToGpu(int32_t format, platform::GpuVertexType* type, uint8_t* components);
