// The 22 built-in vertex declarations: each one's elements, stride and stream,
// their hashes (all different, two of them known values), the accessors, and
// their life between the "Prim" module's soft hooks.
#include "graphics/builtin_vertex_declarations.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "graphics/graphics_install.h"
#include "graphics/vertex_declaration.h"
#include "kernel/module.h"
#include "support/scoped_engine_globals.h"

namespace {

struct Element {
  int32_t usage, offset, format;
};
constexpr int32_t P = kKt2DeclUsagePosition, C = kKt2DeclUsageColor, T = kKt2DeclUsageTexcoord,
                  N = kKt2DeclUsageNormal, S = kKt2DeclUsagePsize;

struct Expected {
  Kt2VertexDeclaration* (*accessor)();
  std::vector<Element> elements;
  uint32_t stride;
};

// The layouts as the drawing code relies on them, written out one by one.
const std::vector<Expected>& Table() {
  static const std::vector<Expected> table = {
      {&GetVertexDeclarationP2, {{P, 0, 2}}, 8},
      {&GetVertexDeclarationP2C, {{P, 0, 2}, {C, 8, 46}}, 12},
      {&GetVertexDeclarationP2CN, {{P, 0, 2}, {C, 8, 46}, {N, 12, 3}}, 24},
      {&GetVertexDeclarationP2CS, {{P, 0, 2}, {C, 8, 46}, {S, 12, 1}}, 16},
      {&GetVertexDeclarationP2CT, {{P, 0, 2}, {C, 8, 46}, {T, 12, 2}}, 20},
      {&GetVertexDeclarationP2CTN, {{P, 0, 2}, {C, 8, 46}, {T, 12, 2}, {N, 20, 3}}, 32},
      {&GetVertexDeclarationP2CTNS, {{P, 0, 2}, {C, 8, 46}, {T, 12, 2}, {N, 20, 3}, {S, 32, 1}}, 36},
      {&GetVertexDeclarationP2CTS, {{P, 0, 2}, {C, 8, 46}, {T, 12, 2}, {S, 20, 1}}, 24},
      {&GetVertexDeclarationP2N, {{P, 0, 2}, {N, 8, 3}}, 20},
      {&GetVertexDeclarationP2S, {{P, 0, 2}, {S, 8, 1}}, 12},
      {&GetVertexDeclarationP2T, {{P, 0, 2}, {T, 8, 2}}, 16},
      {&GetVertexDeclarationP3, {{P, 0, 3}}, 12},
      {&GetVertexDeclarationP3C, {{P, 0, 3}, {C, 12, 46}}, 16},
      {&GetVertexDeclarationP3CN, {{P, 0, 3}, {C, 12, 46}, {N, 16, 3}}, 28},
      {&GetVertexDeclarationP3CS, {{P, 0, 3}, {C, 12, 46}, {S, 16, 1}}, 20},
      {&GetVertexDeclarationP3CT, {{P, 0, 3}, {C, 12, 46}, {T, 16, 2}}, 24},
      {&GetVertexDeclarationP3CTN, {{P, 0, 3}, {C, 12, 46}, {T, 16, 2}, {N, 24, 3}}, 36},
      {&GetVertexDeclarationP3CTNS, {{P, 0, 3}, {C, 12, 46}, {T, 16, 2}, {N, 24, 3}, {S, 36, 1}}, 40},
      {&GetVertexDeclarationP3CTS, {{P, 0, 3}, {C, 12, 46}, {T, 16, 2}, {S, 24, 1}}, 28},
      {&GetVertexDeclarationP3N, {{P, 0, 3}, {N, 12, 3}}, 24},
      {&GetVertexDeclarationP3S, {{P, 0, 3}, {S, 12, 1}}, 16},
      {&GetVertexDeclarationP3T, {{P, 0, 3}, {T, 12, 2}}, 20},
  };
  return table;
}

class BuiltinVertexDeclarations : public testing::Test {
 protected:
  void TearDown() override { ReleaseBuiltinVertexDeclarations(); }
};

TEST_F(BuiltinVertexDeclarations, HaveTheirLayoutsAndDistinctHashes) {
  ASSERT_TRUE(CreateBuiltinVertexDeclarations());
  ASSERT_EQ(Table().size(), size_t(kKtBuiltinVertexDeclarationCount));
  std::set<uint32_t> hashes;
  for (int32_t i = 0; i < kKtBuiltinVertexDeclarationCount; ++i) {
    const Expected& x = Table()[i];
    const Kt2VertexDeclaration* d = x.accessor();
    ASSERT_NE(d, nullptr) << i;
    EXPECT_EQ(d, GetBuiltinVertexDeclaration(i)) << i;
    ASSERT_EQ(d->GetElementCount(), int32_t(x.elements.size())) << i;
    EXPECT_EQ(d->GetElementCapacity(), d->GetElementCount()) << i;
    ASSERT_EQ(d->GetStreamCount(), 1) << i;
    EXPECT_EQ(d->GetStreams()[0].data, nullptr) << i;
    EXPECT_EQ(d->GetStreams()[0].count, 0u) << i;
    EXPECT_EQ(d->GetStreams()[0].stride, x.stride) << i;
    EXPECT_EQ(d->GetStreamMask(), 0u) << i;
    for (size_t e = 0; e < x.elements.size(); ++e) {
      const Kt2VertexElement& got = d->GetElements()[e];
      EXPECT_EQ(got.stream, 0) << i << " " << e;
      EXPECT_EQ(got.usage_index, 0) << i << " " << e;
      EXPECT_EQ(got.usage, x.elements[e].usage) << i << " " << e;
      EXPECT_EQ(got.offset, x.elements[e].offset) << i << " " << e;
      EXPECT_EQ(got.format, x.elements[e].format) << i << " " << e;
    }
    hashes.insert(d->GetHash());
  }
  EXPECT_EQ(hashes.size(), size_t(kKtBuiltinVertexDeclarationCount));
  EXPECT_EQ(GetVertexDeclarationP2()->GetHash(), 0xD76CF2D4u);
  EXPECT_EQ(GetVertexDeclarationP2C()->GetHash(), 0xAA67F089u);
  EXPECT_STREQ(GetBuiltinVertexDeclarationName(17), "P3CTNS");
  EXPECT_EQ(GetBuiltinVertexDeclaration(22), nullptr);
  EXPECT_EQ(GetBuiltinVertexDeclarationName(-1), nullptr);
}

TEST_F(BuiltinVertexDeclarations, LiveBetweenThePrimModulesSoftHooks) {
  ScopedEngineGlobals globals;
  for (const Expected& x : Table()) EXPECT_EQ(x.accessor(), nullptr);
  KtGraphicsInstall();
  const KtModule* prim = KtFindModule("Prim");
  ASSERT_NE(prim, nullptr);
  prim->SoftInit();
  const Kt2VertexDeclaration* first = GetVertexDeclarationP3CT();
  ASSERT_NE(first, nullptr);
  prim->SoftInit();  // once: the same objects
  EXPECT_EQ(GetVertexDeclarationP3CT(), first);
  prim->SoftFinal();
  for (const Expected& x : Table()) EXPECT_EQ(x.accessor(), nullptr);
}

}  // namespace
