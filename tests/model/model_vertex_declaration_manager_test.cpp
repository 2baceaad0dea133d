// The vertex declaration manager: shader inputs matched to vertex elements
// (skinned elements from the skinning output, texture coordinates through the
// samplers and UV sets, normal-map tangents), shared declarations and their
// references, and the stream-output skinning declaration.
#include "model/model_vertex_declaration_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/vertex_declaration.h"
#include "model/model_shaders.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"
#include "writers/srd_shader_writer.h"
#include "writers/srd_vertex_writer.h"

namespace {

// Items keep pointers into their images: both live as long as the fixture.
template <class T>
struct Item {
  std::vector<uint8_t> image;
  std::unique_ptr<T> item = std::make_unique<T>();
};

using Elements = std::vector<SrdVertexElement>;

class ModelVertexDeclarationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kt2ModelVertexDeclarationManager::Create();
    manager_ = Kt2ModelVertexDeclarationManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override { Kt2ModelVertexDeclarationManager::Destroy(); }

  const Kt2VertexBuffer* Buffer(const Elements& elements, std::vector<SrdVertexStream> streams, uint32_t count = 3) {
    SrdVertexBuffer vb;
    vb.name = "vb" + std::to_string(buffers_.size());
    vb.vertex_count = count;
    vb.elements = elements;
    vb.streams = streams;
    uint32_t size = 0;
    for (const SrdVertexStream& s : streams) size = std::max<uint32_t>(size, s.offset + s.stride * count);
    vb.vertex_data.assign(size, 0);
    vb.data_base = SrdBase::kInfo;
    auto& b = buffers_.emplace_back();
    std::string error;
    EXPECT_TRUE(WriteSrdVertexImage(vb, &b.image, &error)) << error;
    EXPECT_TRUE(b.item->Setup(b.image.data(), b.image.size()));
    return b.item.get();
  }

  template <class T>
  const T* Shader(uint32_t tag, std::vector<SrdShaderElement> inputs, std::vector<SrdShaderTexture> textures = {}) {
    SrdShader shader;
    shader.tag = tag;
    shader.name = "shader" + std::to_string(shaders_.size());
    // A SPIR-V header alone: the tables are what is read; no device makes it here.
    shader.byte_code = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    shader.inputs = inputs;
    shader.textures = textures;
    auto& s = shaders_.emplace_back();
    s.item = std::make_unique<T>();
    std::string error;
    EXPECT_TRUE(WriteSrdShaderImage(shader, &s.image, &error)) << error;
    EXPECT_TRUE(s.item->Setup(s.image.data(), s.image.size()));
    return static_cast<const T*>(s.item.get());
  }
  const Kt2VertexShader* Vs(std::vector<SrdShaderElement> inputs) {
    return Shader<Kt2VertexShader>(kKt2TagVertexShader, std::move(inputs));
  }

  // The declaration's elements as "stream:usage.index@offset/format".
  static std::string Text(const Kt2VertexDeclaration* decl) {
    std::string text;
    for (int32_t i = 0; decl && i < decl->GetElementCount(); ++i) {
      const Kt2VertexElement& e = decl->GetElements()[i];
      text += (text.empty() ? "" : " ") + std::to_string(e.stream) + ":" + std::to_string(e.usage) + "." +
              std::to_string(e.usage_index) + "@" + std::to_string(e.offset) + "/" + std::to_string(e.format);
    }
    return text;
  }

  Kt2ModelVertexDeclarationManager* manager_ = nullptr;
  std::vector<Item<Kt2VertexBuffer>> buffers_;
  struct ShaderItem {
    std::vector<uint8_t> image;
    std::unique_ptr<Kt2Shader> item;
  };
  std::vector<ShaderItem> shaders_;
};

// Shader-side usage codes: 1 position, 2 normal, 4 texcoord, 5 tangent, 8 blend weight, 9 blend indices.
SrdShaderElement In(uint8_t usage, uint8_t index = 0) { return {usage, index, 0, 0xf, 0xf, 1}; }
// Vertex elements: name, offset, stream, usage, usage index, file format (3: three floats, 2: two floats).
SrdVertexElement E(uint8_t usage, uint8_t offset, uint8_t stream = 0, uint8_t index = 0, std::string name = "",
                   uint8_t format = 3) {
  return {name, offset, stream, usage, index, format, 0};
}

TEST_F(ModelVertexDeclarationManagerTest, IdenticalLayoutsShareOneDeclarationUntilTheLastRelease) {
  const Elements layout = {E(1, 0), E(2, 12), E(4, 24, 0, 0, "", 2)};
  const Kt2VertexBuffer* a = Buffer(layout, {{0, 32}});
  const Kt2VertexBuffer* b = Buffer(layout, {{0, 32}});
  const Kt2VertexShader* vs = Vs({In(1), In(2), In(4)});
  Kt2ModelStreamSource streams[8];
  int32_t count = 0;
  MvDecl* first = manager_->GetDeclaration(a, 0, vs, nullptr, nullptr, 0, nullptr, streams, &count);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(streams[0].buffer, a);
  EXPECT_EQ(streams[0].stream, 0);
  MvDecl* second = manager_->GetDeclaration(b, 0, vs, nullptr, nullptr, 0, nullptr, streams, &count);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->refs, 2);
  EXPECT_EQ(manager_->GetCachedCount(), 1u);
  EXPECT_EQ(first->GetStreams()[0].stride, 32u);
  EXPECT_EQ(first->GetStreams()[0].count, 3u);
  // Another stride is another declaration.
  const Kt2VertexBuffer* wide = Buffer(layout, {{0, 36}});
  MvDecl* third = manager_->GetDeclaration(wide, 0, vs, nullptr, nullptr, 0, nullptr, streams, &count);
  EXPECT_NE(third, first);
  EXPECT_EQ(manager_->GetCachedCount(), 2u);
  manager_->Release(third);
  manager_->Release(first);
  EXPECT_EQ(manager_->GetCachedCount(), 1u);
  manager_->Release(second);
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
  manager_->Release(nullptr);
}

// The draw jobs of several workers ask for declarations at once: each thread
// takes and gives back the declarations of two layouts, one of them also held
// throughout; every reference is counted and the cache keeps only the held one.
TEST_F(ModelVertexDeclarationManagerTest, WorkersShareAndReleaseDeclarationsAtOnce) {
  const Elements layout = {E(1, 0), E(2, 12), E(4, 24, 0, 0, "", 2)};
  const Kt2VertexBuffer* narrow = Buffer(layout, {{0, 32}});
  const Kt2VertexBuffer* wide = Buffer(layout, {{0, 36}});
  const Kt2VertexShader* vs = Vs({In(1), In(2), In(4)});
  Kt2ModelStreamSource held_streams[8];
  int32_t held_count = 0;
  MvDecl* held = manager_->GetDeclaration(narrow, 0, vs, nullptr, nullptr, 0, nullptr, held_streams, &held_count);
  ASSERT_NE(held, nullptr);
  constexpr int32_t kThreads = 4, kRounds = 400;
  std::atomic<int32_t> wrong{0};
  std::vector<std::thread> workers;
  for (int32_t t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int32_t round = 0; round < kRounds; ++round) {
        const bool use_wide = (round + t) % 2 == 1;
        Kt2ModelStreamSource streams[8];
        int32_t count = 0;
        MvDecl* decl =
            manager_->GetDeclaration(use_wide ? wide : narrow, 0, vs, nullptr, nullptr, 0, nullptr, streams, &count);
        if (decl == nullptr || (!use_wide && decl != held) || (use_wide && decl == held)) ++wrong;
        manager_->Release(decl);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(held->refs, 1);
  EXPECT_EQ(manager_->GetCachedCount(), 1u);
  manager_->Release(held);
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
}

TEST_F(ModelVertexDeclarationManagerTest, InputsAreMatchedToElements) {
  struct Case {
    const char* what;
    std::vector<SrdShaderElement> inputs;
    std::string expected;  // "stream:usage.index@offset/format"
  };
  // Position in stream 0; colour in stream 2; two texture sets in stream 2.
  const Kt2VertexBuffer* vb =
      Buffer({E(1, 0), E(3, 0, 2, 0, "", 58), E(4, 4, 2, 0, "uv0", 2), E(4, 12, 2, 1, "uv1", 2)},
             {{0, 12}, {36, 4}, {48, 20}});
  std::vector<Case> cases = {
      {"position only", {In(1)}, "0:1.0@0/"},
      // Stream 2 is the second slot: streams are renumbered in ascending order.
      {"position and colour", {In(1), In(3)}, "0:1.0@0/ 1:3.0@0/"},
      {"second texture set by index", {In(4, 1)}, "0:4.1@12/"},
      // An input with no element is left out; semantic code 0 writes usage 0.
      {"no such element", {In(1), In(2)}, "0:1.0@0/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kt2ModelStreamSource streams[8];
    int32_t count = 0;
    MvDecl* decl = manager_->GetDeclaration(vb, 0, Vs(c.inputs), nullptr, nullptr, 0, nullptr, streams, &count);
    ASSERT_NE(decl, nullptr);
    // The formats are the buffer's: compare all but the format digits.
    std::string text = Text(decl), stripped;
    for (size_t i = 0; i < text.size(); ++i) {
      stripped += text[i];
      if (text[i] == '/')
        while (i + 1 < text.size() && text[i + 1] != ' ') ++i;
    }
    EXPECT_EQ(stripped, c.expected);
    manager_->Release(decl);
  }
}

TEST_F(ModelVertexDeclarationManagerTest, SkinnedPositionsComeFromTheSkinningOutput) {
  // Stream 0: position, normal; stream 1: texture coordinates; stream 2: weights and indices.
  const Kt2VertexBuffer* vb = Buffer({E(1, 0), E(2, 16), E(4, 0, 1, 0, "", 2), E(7, 0, 2), E(8, 16, 2)},
                                     {{0, 32}, {96, 8}, {120, 32}});
  const Kt2VertexBuffer* skinned = Buffer({E(1, 0, 0, 0, "", 4), E(2, 16, 0, 0, "", 4)}, {{0, 32}});
  Kt2ModelStreamSource streams[8];
  int32_t count = 0;
  MvDecl* decl = manager_->GetDeclaration(vb, 2, Vs({In(1), In(2), In(4)}), nullptr, nullptr, 0, skinned, streams,
                                          &count);
  ASSERT_NE(decl, nullptr);
  ASSERT_EQ(decl->GetElementCount(), 3);
  EXPECT_EQ(decl->GetElements()[0].stream, 0);  // position: the skinning output
  EXPECT_EQ(decl->GetElements()[1].stream, 0);  // normal too
  EXPECT_EQ(decl->GetElements()[2].stream, 1);  // texture coordinates: the mesh's stream 1 in slot 1
  EXPECT_EQ(decl->GetStreamCount(), 2);
  EXPECT_EQ(decl->GetStreams()[0].stride, 32u);
  EXPECT_EQ(decl->GetStreams()[1].stride, 8u);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(streams[0].buffer, vb);
  EXPECT_EQ(streams[0].stream, 1);
  manager_->Release(decl);
  // Not skinned: the same inputs read the mesh's own position.
  decl = manager_->GetDeclaration(vb, 0, Vs({In(1), In(2), In(4)}), nullptr, nullptr, 0, skinned, streams, &count);
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(count, 2);
  manager_->Release(decl);
}

TEST_F(ModelVertexDeclarationManagerTest, NormalMapTangentsFollowTheNormalMapsTextureSet) {
  const Kt2VertexBuffer* vb = Buffer({E(1, 0), E(4, 12, 0, 0, "main", 2), E(4, 20, 0, 1, "detail", 2),
                                      E(5, 28, 0, 0, "main"), E(5, 40, 0, 1, "detail")},
                                     {{0, 52}});
  const Kt2VertexShader* vs = Vs({In(1), In(4, 1), In(5, 0)});
  SrdShaderTexture normal_map;
  normal_map.name = "NORMALMAP";
  normal_map.binding = "KTHINT_NORMALMAP_TEXCOORD1";
  SrdShaderTexture color;
  color.name = "COLORMAP0";
  color.binding = "KTHINT_COLORMAP0_TEXCOORD1";
  const Kt2ModelUvSet uv_sets[] = {{"NORMALMAP", "detail"}, {"COLORMAP0", "main"}};
  struct Case {
    const char* what;
    SrdShaderTexture sampler;
    uint8_t texcoord_offset, tangent_offset;
  };
  const Case cases[] = {
      {"the normal map reads set 1: its tangent", normal_map, 20, 40},
      // Any other sampler: the texture set its pair names, the tangent with index 0.
      {"a colour map", color, 12, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* ps = Shader<Kt2PixelShader>(kKt2TagPixelShader, {}, {c.sampler});
    MvDecl* decl = manager_->GetDeclaration(vb, 0, vs, ps, uv_sets, 2, nullptr, nullptr, nullptr);
    ASSERT_NE(decl, nullptr);
    ASSERT_EQ(decl->GetElementCount(), 3);
    EXPECT_EQ(decl->GetElements()[1].usage, kKt2DeclUsageTexcoord);
    EXPECT_EQ(decl->GetElements()[1].usage_index, 1);
    EXPECT_EQ(decl->GetElements()[1].offset, c.texcoord_offset);
    EXPECT_EQ(decl->GetElements()[2].usage, kKt2DeclUsageTangent);
    EXPECT_EQ(decl->GetElements()[2].offset, c.tangent_offset);
    manager_->Release(decl);
  }
}

TEST_F(ModelVertexDeclarationManagerTest, SemanticCodesMapToUsages) {
  struct Case {
    int32_t code, searched, declared;
  };
  const Case cases[] = {{0, 0, 0},  {1, 1, 1},  {6, 6, 6},  {7, 0, 0},  {8, 7, 7},   {9, 8, 8},  {10, 0, 9},
                        {11, 0, 10}, {12, 0, 0}, {14, 0, 0}, {15, 0, 11}, {16, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Kt2ModelVertexDeclarationManager::SearchedUsage(c.code), c.searched) << c.code;
    EXPECT_EQ(Kt2ModelVertexDeclarationManager::DeclaredUsage(c.code), c.declared) << c.code;
  }
  EXPECT_EQ(Kt2ModelVertexDeclarationManager::SamplerTexcoordIndex("KTHINT_COLORMAP0_TEXCOORD0"), 0);
  EXPECT_EQ(Kt2ModelVertexDeclarationManager::SamplerTexcoordIndex("KTHINT_NORMALMAP_TEXCOORD1"), 1);
  EXPECT_EQ(Kt2ModelVertexDeclarationManager::SamplerTexcoordIndex("TEXTURE3"), 0);
  EXPECT_EQ(Kt2ModelVertexDeclarationManager::SamplerTexcoordIndex(nullptr), 0);
}

TEST_F(ModelVertexDeclarationManagerTest, SkinningDeclarationNamesItsLayoutAndNarrowsFormats) {
  // Position, normal, two tangents, a user element (skipped), weights, indices.
  const Kt2VertexBuffer* vb = Buffer(
      {E(1, 0), E(2, 12), E(5, 24), E(5, 36, 0, 1), E(9, 48), E(7, 0, 1, 0, "", 4), E(8, 16, 1, 0, "", 4)},
      {{0, 60}, {180, 32}});
  Kt2VertexShader* vs = reinterpret_cast<Kt2VertexShader*>(1);
  KtD3DResourceGeometryShader* gs = reinterpret_cast<KtD3DResourceGeometryShader*>(1);
  Kt2ModelStreamSource streams[8];
  int32_t count = 0;
  MvDecl* decl = manager_->GetSkinningDeclaration(vb, 2, &vs, &gs, streams, &count);
  ASSERT_NE(decl, nullptr);
  // Before the shaders are made the lookups give null (the layout "pntt" is known).
  EXPECT_EQ(vs, nullptr);
  EXPECT_EQ(gs, nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetLayoutIndex(2, "pntt"), 11);
  ASSERT_EQ(decl->GetElementCount(), 6);
  EXPECT_EQ(decl->GetElements()[3].usage, kKt2DeclUsageTangent);
  EXPECT_EQ(decl->GetElements()[3].usage_index, 1);
  EXPECT_EQ(decl->GetElements()[4].usage, kKt2DeclUsageBlendweight);
  EXPECT_EQ(decl->GetElements()[4].stream, 1);
  EXPECT_EQ(decl->GetElements()[5].usage, kKt2DeclUsageBlendindices);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(decl->GetStreams()[1].stride, 32u);
  manager_->Release(decl);
  EXPECT_EQ(manager_->GetCachedCount(), 0u);
}

}  // namespace
