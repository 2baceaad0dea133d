#include "graphics/vertex_format.h"

#include <cstddef>

namespace {

struct Family {
  int32_t first;  // engine code of its one-component format
  int32_t component_bytes;
  bool three;  // has a three-component format
};

// In code order; the file codes number the same families 4 apiece.
constexpr Family kFamilies[] = {{1, 4, true},   {5, 2, true},   {9, 1, false},  {12, 2, false}, {15, 4, false},
                                {18, 1, false}, {21, 2, false}, {24, 4, false}, {27, 1, false}, {30, 2, false},
                                {33, 4, false}, {36, 1, false}, {39, 2, false}, {42, 4, false}};

// DXGI format numbers by engine code (0: none).
constexpr uint32_t kDxgi[kKtVertexFormatCount] = {
    0,                    // 0
    41, 16, 6, 2,         // float32 x1 .. x4
    54, 34, 0, 10,        // float16 x1, x2, (x3 none), x4
    64, 52, 32,           // sint8
    59, 38, 14,           // sint16
    43, 18, 4,            // sint32
    63, 51, 31,           // snorm8
    58, 37, 13,           // snorm16
    0, 0, 0,              // snorm32
    62, 50, 30,           // uint8
    57, 36, 12,           // uint16
    42, 17, 3,            // uint32
    61, 49, 28,           // unorm8
    56, 35, 11,           // unorm16
    0, 0, 0,              // unorm32
    0,                    // 45
    28,                   // 46 colour
};

// The GPU layer's type of each family, in family order (false: none).
struct GpuFamily {
  platform::GpuVertexType type;
  bool exists;
};
constexpr GpuFamily kGpuFamilies[] = {
    {platform::GpuVertexType::kFloat32, true}, {platform::GpuVertexType::kFloat16, true},
    {platform::GpuVertexType::kSint8, true},   {platform::GpuVertexType::kSint16, true},
    {platform::GpuVertexType::kSint32, true},  {platform::GpuVertexType::kSnorm8, true},
    {platform::GpuVertexType::kSnorm16, true}, {platform::GpuVertexType::kFloat32, false},
    {platform::GpuVertexType::kUint8, true},   {platform::GpuVertexType::kUint16, true},
    {platform::GpuVertexType::kUint32, true},  {platform::GpuVertexType::kUnorm8, true},
    {platform::GpuVertexType::kUnorm16, true}, {platform::GpuVertexType::kFloat32, false},
};

// Components of the n-th code of a family (n from 0).
int32_t ComponentsAt(const Family& f, int32_t n) {
  if (f.three) return n + 1;
  return n == 2 ? 4 : n + 1;
}

}  // namespace

int32_t KtVertexFormatComponents(int32_t format) {
  if (format == 45) return 1;
  if (format == 46) return 4;
  for (const Family& f : kFamilies) {
    const int32_t width = f.three ? 4 : 3;
    if (format >= f.first && format < f.first + width) return ComponentsAt(f, format - f.first);
  }
  return 0;
}

int32_t KtVertexFormatSize(int32_t format) {
  if (format == 45 || format == 46) return 4;
  for (const Family& f : kFamilies) {
    const int32_t width = f.three ? 4 : 3;
    if (format >= f.first && format < f.first + width) return ComponentsAt(f, format - f.first) * f.component_bytes;
  }
  return 0;
}

int32_t KtVertexFileFormatToEngine(int32_t fileFormat) {
  if (fileFormat == 57) return 45;
  if (fileFormat == 58) return 46;
  if (fileFormat < 1 || fileFormat > 56) return 0;
  const Family& f = kFamilies[(fileFormat - 1) / 4];
  const int32_t components = (fileFormat - 1) % 4 + 1;
  if (f.three) return f.first + components - 1;
  if (components == 3) return 0;
  return f.first + (components == 4 ? 2 : components - 1);
}

uint32_t KtVertexFormatDxgi(int32_t format) {
  return format >= 0 && format < kKtVertexFormatCount ? kDxgi[format] : 0;
}

bool KtVertexFormatToGpu(int32_t format, platform::GpuVertexType* type, uint8_t* components) {
  if (KtVertexFormatDxgi(format) == 0) return false;
  if (format == 46) {
    *type = platform::GpuVertexType::kUnorm8;
    *components = 4;
    return true;
  }
  for (size_t i = 0; i < sizeof(kFamilies) / sizeof(kFamilies[0]); ++i) {
    const Family& f = kFamilies[i];
    const int32_t width = f.three ? 4 : 3;
    if (format < f.first || format >= f.first + width) continue;
    if (!kGpuFamilies[i].exists) return false;
    *type = kGpuFamilies[i].type;
    *components = uint8_t(ComponentsAt(f, format - f.first));
    return true;
  }
  return false;
}
