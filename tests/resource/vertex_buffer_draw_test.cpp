// A "$VTX" item drawn through the resource layer's hooks on the null GPU:
// streams of kind 1 bind the item's vertex buffers with their strides, an index
// source of kind 1 draws from the index buffer of the record's level (built
// into a list for quads), and draws past what the item holds draw nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"
#include "srd_test_support.h"
#include "support/render_engine.h"
#include "writers/srd_vertex_writer.h"

namespace {

// 8 vertices: positions (four floats) in stream 0, texture coordinates (two
// floats) in stream 1 (the inputs of built-in vertex shader 5); two levels of
// 16-bit indices, 6 and 12 long.
SrdVertexBuffer Mesh() {
  SrdVertexBuffer vb;
  vb.name = "crate_mesh";
  vb.vertex_count = 8;
  vb.primitive = 4;
  vb.elements = {{"", 0, 0, 1, 0, 4, 0}, {"", 0, 1, 4, 0, 2, 0}};
  vb.streams = {{0, 16}, {128, 8}};
  vb.vertex_data.assign(128 + 64, 0);
  vb.index_lists = {{SrdIndexBytes16({0, 1, 2, 2, 3, 0}), {}},
                    {SrdIndexBytes16({0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), {}}};
  return vb;
}

class VertexBufferDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("VertexBufferDraw", platform::GpuBackendKind::kNull,
                              {.graphics = false, .vertex_declarations = false}));
    SrdWriter writer;
    std::string error;
    ASSERT_TRUE(AddSrdVertexBuffer(&writer, Mesh(), &error)) << error;
    images_ = q7test::Finish(writer);
    ASSERT_TRUE(q7test::LoadImages(file_.get(), images_, Kt2ResourceFactory::GetInstance()));
    mesh_ = file_->FindVertexBuffer("crate_mesh");
    ASSERT_NE(mesh_, nullptr);
    decl_.reset(mesh_->CreateVertexDeclaration());
    ASSERT_NE(decl_, nullptr);
    device_ = engine_.server()->GetDevice();
    env_.BeginFrame();
    env_.SetRenderTarget(0, engine_.server()->GetRenderColorTarget());
    env_.SetVertexDeclaration(decl_.get());
    env_.SetVertexShader(GetBuiltinVertexShader(5));
    env_.SetPixelShader(GetBuiltinPixelShader(3));
    // Both streams from the item, as model code writes them.
    KtVertexStream** streams = env_.current_state()->GetWritableStreams();
    ASSERT_NE(streams, nullptr);
    for (uint8_t i = 0; i < 2; ++i) {
      auto* stream = static_cast<KtVertexStream*>(packet_.Alloc(sizeof(KtVertexStream)));
      *stream = KtVertexStream{mesh_, 8, 0, 1, i};
      streams[i] = stream;
    }
    KtDrawGetExecutor().Begin(device_, device_->GetImmediateContext(), &packet_);
  }
  void TearDown() override {
    KtDrawGetExecutor().End();
    env_.EndFrame();
    decl_.reset();
    file_.reset();
    engine_.Stop();
  }

  // Applies and draws one record; the immediate context's calls, without its name.
  std::vector<std::string> DrawRecord(const KtDrawRecord& record, int32_t* issued) {
    env_.PushState();
    auto* copy = static_cast<KtDrawRecord*>(packet_.Alloc(sizeof(KtDrawRecord)));
    *copy = record;
    env_.current_state()->GetWritableDraws()[0] = copy;
    KtDrawCommand* command = env_.AddDrawCommand(env_.GetPassNode(kKtPassRender), 0.0f, 0);
    env_.PopState();
    device_->ClearCallRecord();
    KtDrawExecutor& executor = KtDrawGetExecutor();
    executor.ForgetLastPipeline();
    executor.Apply(command->pipeline);
    *issued = executor.Draw(command->pipeline);
    std::vector<std::string> calls;
    if (first_record_.empty()) first_record_ = device_->GetCallRecord();
    for (const std::string& line : device_->GetCallRecord())
      if (line.rfind("immediate.", 0) == 0) calls.push_back(line.substr(10));
    return calls;
  }
  static std::vector<std::string> WithPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  q7test::RenderEngine engine_;
  SrdImages images_;
  std::unique_ptr<Kt2ResourceFile> file_ = std::make_unique<Kt2ResourceFile>();
  Kt2VertexBuffer* mesh_ = nullptr;
  std::unique_ptr<Kt2VertexDeclaration> decl_;
  platform::GpuDevice* device_ = nullptr;
  std::vector<std::string> first_record_;  // every call of the first draw, the device's included
  KtDynamicPacketServer pool_{1 << 22};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
};

TEST_F(VertexBufferDrawTest, ResourceStreamsAndIndexLevelsBindTheItemsBuffers) {
  struct Case {
    const char* name;
    uint8_t type;
    uint32_t first, count;
    uint8_t format, level;
    std::vector<std::string> draw;  // index buffer, topology and draw; empty: nothing drawn
  } const cases[] = {
      {"level 0", 4, 0, 6, 0, 0,
       {"IASetIndexBuffer crate_mesh uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 6 0 0"}},
      {"level 1 from 6", 4, 6, 6, 0, 1,
       {"IASetIndexBuffer crate_mesh uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 6 6 0"}},
      // Past the last level: the last one.
      {"level 7", 4, 0, 12, 0, 7,
       {"IASetIndexBuffer crate_mesh uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 12 0 0"}},
      // Unset: level 0, which holds only 6 indices.
      {"past level 0", 4, 0, 12, 0, 0xFF, {}},
      // 32-bit indices read twice the bytes: 12 16-bit indices hold 6.
      {"wide past the data", 4, 0, 12, 1, 1, {}},
      // Quads build their list from the level's data in frame memory.
      {"quads of level 1", 7, 0, 8, 0, 1,
       {"IASetIndexBuffer", "IASetPrimitiveTopology triangle_list", "DrawIndexed 12 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t issued = -1;
    const std::vector<std::string> calls =
        DrawRecord(KtDrawRecord{mesh_, c.first, c.count, c.type, c.format, 1, c.level, {}}, &issued);
    // The item's two vertex buffers with their own strides, and a layout of its elements.
    EXPECT_EQ(WithPrefix(calls, "IASetVertexBuffers"),
              (std::vector<std::string>{"IASetVertexBuffers 0 1 crate_mesh/16/0",
                                        "IASetVertexBuffers 1 1 crate_mesh/8/0"}));
    EXPECT_EQ(WithPrefix(calls, "IASetInputLayout null"), std::vector<std::string>{});
    EXPECT_EQ(issued, c.draw.empty() ? 0 : 1);
    std::vector<std::string> draw;
    for (const std::string& call : calls)
      if (call.rfind("IASetIndexBuffer", 0) == 0 || call.rfind("IASetPrimitiveTopology", 0) == 0 ||
          call.rfind("Draw", 0) == 0)
        draw.push_back(call);
    // The quads' list is a temporary buffer of the executor's, named by the backend.
    if (c.type == 7 && !draw.empty()) draw[0] = draw[0].substr(0, draw[0].find(' '));
    EXPECT_EQ(draw, c.draw);
  }
  // The layout was made from the item's elements at the first apply: four
  // floats from slot 0, two from slot 1.
  const std::vector<std::string> layouts = WithPrefix(first_record_, "CreateInputLayout");
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_NE(layouts[0].find(" Position0:float32x4@0+0 Texcoord0:float32x2@1+0"), std::string::npos) << layouts[0];
}

TEST_F(VertexBufferDrawTest, APlainDrawStopsAtTheItemsVertices) {
  int32_t issued = -1;
  DrawRecord(KtDrawRecord{nullptr, 0, 8, 4, 0xFF, 0, 0xFF, {}}, &issued);
  EXPECT_EQ(issued, 1);
  const std::vector<std::string> calls = DrawRecord(KtDrawRecord{nullptr, 2, 8, 4, 0xFF, 0, 0xFF, {}}, &issued);
  EXPECT_EQ(issued, 0);
  EXPECT_EQ(WithPrefix(calls, "Draw"), std::vector<std::string>{});
}

}  // namespace
