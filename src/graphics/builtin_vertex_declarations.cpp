#include "graphics/builtin_vertex_declarations.h"

#include <new>

#include "graphics/vertex_declaration.h"
#include "kernel/log.h"

namespace {

// The name spells the layout: P2/P3 position floats, then C colour, T texture
// coordinate, N normal, S point size. Each letter is one element at the next
// offset; the stride is the sum.
struct Part {
  char letter;
  int32_t usage;
  int32_t format;  // vertex element format code
  int32_t size;
};
constexpr Part kParts[] = {
    {'C', kKt2DeclUsageColor, 46, 4},
    {'T', kKt2DeclUsageTexcoord, 2, 8},
    {'N', kKt2DeclUsageNormal, 3, 12},
    {'S', kKt2DeclUsagePsize, 1, 4},
};

constexpr const char* kNames[kKtBuiltinVertexDeclarationCount] = {
    "P2",  "P2C",  "P2CN",  "P2CS",  "P2CT",  "P2CTN",  "P2CTNS",  "P2CTS",  "P2N", "P2S", "P2T",
    "P3",  "P3C",  "P3CN",  "P3CS",  "P3CT",  "P3CTN",  "P3CTNS",  "P3CTS",  "P3N", "P3S", "P3T",
};

Kt2VertexDeclaration* g_declarations[kKtBuiltinVertexDeclarationCount] = {};

// The declaration a name spells; null (with a log line) when it cannot be made.
Kt2VertexDeclaration* Build(const char* name) {
  struct Element {
    int32_t usage, offset, format;
  };
  Element elements[5];
  int32_t count = 0;
  const int32_t position_floats = name[1] - '0';
  elements[count++] = {kKt2DeclUsagePosition, 0, position_floats};  // codes 2 and 3: two and three floats
  int32_t stride = 4 * position_floats;
  for (const char* c = name + 2; *c != '\0'; ++c) {
    for (const Part& part : kParts) {
      if (part.letter != *c) continue;
      elements[count++] = {part.usage, stride, part.format};
      stride += part.size;
    }
  }
  auto* declaration = new (std::nothrow) Kt2VertexDeclaration(count, 1);
  if (declaration == nullptr) return nullptr;
  declaration->SetStream(0, nullptr, uint32_t(stride), 0);
  for (int32_t i = 0; i < count; ++i)
    declaration->AddElement(0, elements[i].usage, 0, elements[i].offset, elements[i].format);
  if (declaration->Finish() == 0) {
    delete declaration;
    return nullptr;
  }
  return declaration;
}

}  // namespace

bool CreateBuiltinVertexDeclarations() {
  bool made = true;
  for (int32_t i = 0; i < kKtBuiltinVertexDeclarationCount; ++i) {
    if (g_declarations[i] != nullptr) continue;
    g_declarations[i] = Build(kNames[i]);
    if (g_declarations[i] == nullptr) {
      KtLog(KtLogLevel::kError, "built-in vertex declaration %s could not be made", kNames[i]);
      made = false;
    }
  }
  return made;
}

void ReleaseBuiltinVertexDeclarations() {
  for (Kt2VertexDeclaration*& declaration : g_declarations) {
    delete declaration;
    declaration = nullptr;
  }
}

Kt2VertexDeclaration* GetBuiltinVertexDeclaration(int32_t index) {
  return index >= 0 && index < kKtBuiltinVertexDeclarationCount ? g_declarations[index] : nullptr;
}

const char* GetBuiltinVertexDeclarationName(int32_t index) {
  return index >= 0 && index < kKtBuiltinVertexDeclarationCount ? kNames[index] : nullptr;
}

Kt2VertexDeclaration* GetVertexDeclarationP2() { return g_declarations[0]; }
Kt2VertexDeclaration* GetVertexDeclarationP2C() { return g_declarations[1]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CN() { return g_declarations[2]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CS() { return g_declarations[3]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CT() { return g_declarations[4]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CTN() { return g_declarations[5]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CTNS() { return g_declarations[6]; }
Kt2VertexDeclaration* GetVertexDeclarationP2CTS() { return g_declarations[7]; }
Kt2VertexDeclaration* GetVertexDeclarationP2N() { return g_declarations[8]; }
Kt2VertexDeclaration* GetVertexDeclarationP2S() { return g_declarations[9]; }
Kt2VertexDeclaration* GetVertexDeclarationP2T() { return g_declarations[10]; }
Kt2VertexDeclaration* GetVertexDeclarationP3() { return g_declarations[11]; }
Kt2VertexDeclaration* GetVertexDeclarationP3C() { return g_declarations[12]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CN() { return g_declarations[13]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CS() { return g_declarations[14]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CT() { return g_declarations[15]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CTN() { return g_declarations[16]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CTNS() { return g_declarations[17]; }
Kt2VertexDeclaration* GetVertexDeclarationP3CTS() { return g_declarations[18]; }
Kt2VertexDeclaration* GetVertexDeclarationP3N() { return g_declarations[19]; }
Kt2VertexDeclaration* GetVertexDeclarationP3S() { return g_declarations[20]; }
Kt2VertexDeclaration* GetVertexDeclarationP3T() { return g_declarations[21]; }
