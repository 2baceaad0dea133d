#include "graphics/vertex_format.h"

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
