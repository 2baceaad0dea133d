// Colour picking on lavapipe: three flat quads drawn in their picking colours
// into the offscreen target by the manager's pass (task phase 3 with pass 11,
// each in a child node of "Offscreen" as pickable models record themselves),
// with the built-in constant-colour shaders, then read back through the
// manager's CPU-readable copies. Picks inside, on the last pixel of an edge
// and on the first pixel past it, in the overlap (the later quad wins), in
// empty space and at the screen's corner; and the whole target compared with
// the expected map, so that no colour shows up anywhere else. The picture
// itself is checked pixel by pixel, so it needs no golden. Skipped when no
// Vulkan device starts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/draw_entries.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/offscreen_manager.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "support/render_engine.h"
#include "support/single_view_draw_host.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace offscreen_pick_render_test {

namespace {

constexpr int32_t kSize = OffscreenManager::kSize;
using Rgb = std::array<uint8_t, 3>;

// A quad in pixels of the target (inclusive), drawn in its picking colour.
struct Quad {
  int32_t left, top, right, bottom;
  Rgb color;
};
// Drawn in this order without depth: C covers part of B.
const Quad kQuads[] = {
    {0, 0, 63, 63, {0x10, 0x20, 0x30}},         // A: the top-left corner
    {128, 128, 191, 191, {0xC8, 0x08, 0x50}},   // B
    {160, 160, 223, 223, {0x02, 0xF0, 0x81}},   // C, over B's bottom-right quarter
};
constexpr Rgb kEmpty{0, 0, 0};  // the pass's opaque black clear

// What the picture should hold at (x, y): the last quad that covers it.
Rgb Expected(int32_t x, int32_t y) {
  Rgb color = kEmpty;
  for (const Quad& q : kQuads)
    if (x >= q.left && x <= q.right && y >= q.top && y <= q.bottom) color = q.color;
  return color;
}

// Task phase 3 for the offscreen pass: each quad records itself into a child
// node of the current one with vertex shader 4 (the constant _kt_color) and
// pixel shader 0 (the vertex colour).
class QuadHost : public q7test::SingleViewDrawHost {
 public:
  explicit QuadHost(KtEnv* env) : env_(env), declaration_(1, 1) {
    declaration_.SetStream(0, nullptr, 16, 4);
    declaration_.AddElement(0, kKt2DeclUsagePosition, 0, 0, 4);
    declaration_.Finish();
    // Pixel edges in clip space: x right, y up.
    for (const Quad& q : kQuads) {
      const float x0 = float(q.left) / 128.0f - 1.0f, x1 = float(q.right + 1) / 128.0f - 1.0f;
      const float y0 = 1.0f - float(q.top) / 128.0f, y1 = 1.0f - float(q.bottom + 1) / 128.0f;
      vertices_.push_back({x0, y0, 0.5f, 1.0f, x1, y0, 0.5f, 1.0f, x0, y1, 0.5f, 1.0f, x1, y1, 0.5f, 1.0f});
    }
  }
  void RunPhase3(int32_t pass) override {
    ASSERT_EQ(pass, OffscreenManager::kPass);
    const int32_t color = KtShaderParameterManager::GetInstance()->GetIndex("_kt_color");
    KtPassNode* parent = env_->state()->pass_node;
    for (size_t i = 0; i < std::size(kQuads); ++i) {
      env_->PushState();
      KtPassNode* child = env_->CreateNode(parent, "DrawOffscreen", 0, parent->sort_mode);
      env_->SetPassNode(child);
      env_->SetDepthTest(0, 0);
      env_->SetDepthWrite(0);
      env_->SetCullMode(0);
      env_->SetVertexShader(GetBuiltinVertexShader(4));
      env_->SetPixelShader(GetBuiltinPixelShader(0));
      const Rgb& c = kQuads[i].color;
      env_->current_state()->SetConstantFloat4(color, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
      env_->SetVertexDeclaration(&declaration_);
      env_->SetVertexStream(0, vertices_[i].data(), 16, 4);
      env_->SetPrimitive(0, 5, 0, 4);  // triangle strip
      env_->AddDrawCommand(child, 0.0f, 0);
      env_->PopState();
    }
  }

 private:
  KtEnv* env_;
  Kt2VertexDeclaration declaration_;
  std::vector<std::array<float, 16>> vertices_;
};

class OffscreenPickRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("OffscreenPickRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    manager_ = std::make_unique<OffscreenManager>(nullptr);
    ASSERT_TRUE(manager_->IsUsable());
  }
  void TearDown() override {
    manager_.reset();
    engine_.Stop();
  }

  // One window frame: the pass recorded and executed, then the copy and the read.
  void Frame() {
    env_.BeginFrame();
    manager_->DrawPass(&env_, &host_);
    const KtDrawCommandList lists[1] = {env_.commands()};
    KtEnv::GatherCommands(env_.root(), lists, 1);
    KtDrawExecutor& executor = KtDrawGetExecutor();
    executor.Begin(engine_.server()->GetDevice(), engine_.server()->GetImmediateContext(), &packet_);
    KtEnv::ExecuteNodes(env_.root());
    executor.End();
    env_.EndFrame();
    manager_->CopyTarget();
    manager_->ReadResult();
  }
  // The colour picked at a virtual-screen position, as bytes; alpha must be 1.
  Rgb Pick(float x, float y) {
    manager_->RequestPick(x, y);
    manager_->RequestUpdate(1);
    Frame();
    float color[4] = {}, position[2] = {};
    EXPECT_TRUE(manager_->GetPickResult(color, position));
    EXPECT_EQ(color[3], 1.0f) << "no read-back at (" << x << ", " << y << ")";
    EXPECT_EQ(position[0], x);
    EXPECT_EQ(position[1], y);
    return {uint8_t(std::lround(color[0] * 255)), uint8_t(std::lround(color[1] * 255)),
            uint8_t(std::lround(color[2] * 255))};
  }

  KtDynamicPacketServer pool_{1 << 22};
  KtDynamicPacket packet_{"main", 0x20000};
  KtEnv env_{"main", &packet_};
  QuadHost host_{&env_};
  q7test::RenderEngine engine_;
  std::unique_ptr<OffscreenManager> manager_;
};

// The virtual-screen position of a target pixel's centre.
float ScreenX(int32_t column) { return (float(column) + 0.5f) * 1920.0f / kSize; }
float ScreenY(int32_t row) { return (float(row) + 0.5f) * 1080.0f / kSize; }

TEST_F(OffscreenPickRenderTest, ObjectsAreFoundAtTheirPixelsAndNowhereElse) {
  manager_->SetActive(1);
  for (int i = 0; i < OffscreenManager::kWarmUpFrames; ++i) Frame();

  struct Case {
    const char* what;
    int32_t column, row;
  };
  const Case cases[] = {
      {"inside A", 32, 32},        {"A's right edge", 63, 10},  {"past A's right edge", 64, 10},
      {"A's bottom edge", 10, 63}, {"past A's bottom", 10, 64}, {"inside B", 140, 140},
      {"B's top-left pixel", 128, 128}, {"before B", 127, 128},  {"B beside C", 191, 150},
      {"overlap: C wins", 170, 170},    {"C only", 223, 223},    {"past C", 224, 223},
      {"empty middle", 100, 100},
  };
  for (const Case& c : cases) {
    const Rgb want = Expected(c.column, c.row);
    EXPECT_EQ(Pick(ScreenX(c.column), ScreenY(c.row)), want) << c.what;
  }
  // The screen's corners and a position left of it (column 0, row 4: A).
  EXPECT_EQ(Pick(1919.9f, 1079.9f), kEmpty);
  EXPECT_EQ(Pick(-5.0f, 20.0f), kQuads[0].color);
  EXPECT_EQ(Pick(0.0f, 0.0f), kQuads[0].color);

  // The whole picture: each colour exactly where its quad is.
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(engine_.server()->ReadBackTarget(manager_->GetTarget(0), &rgba, &width, &height));
  ASSERT_EQ(width, kSize);
  ASSERT_EQ(height, kSize);
  int32_t wrong = 0;
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      if (Rgb{p[0], p[1], p[2]} != Expected(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
  EXPECT_EQ(wrong, 0);

  // Inactive: no copy, and the answer is colour 0, alpha included.
  manager_->SetActive(0);
  manager_->RequestPick(ScreenX(32), ScreenY(32));
  Frame();
  float color[4] = {1, 1, 1, 1};
  manager_->GetPickResult(color, nullptr);
  EXPECT_EQ(color[0] + color[1] + color[2] + color[3], 0.0f);
}

}  // namespace

}  // namespace offscreen_pick_render_test
