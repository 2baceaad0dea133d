// The touch filter's holder over a stage: the switch posted to the window
// thread only when it changes, the stage model's flag cleared when the
// window thread runs the switch (not at the call), the settings of the last
// stage taken, and the transform (scale, rotation, offset) handed over
// every frame while the filter is on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "postprocess/postprocess_touch_filter.h"
#include "graphics/render_target.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"

namespace {

// A window thread that runs its posted work when the test says, and a stage
// model that keeps what it was given.
class FakeLinks final : public TouchFilterLinks {
 public:
  void PostToWindowThread(std::function<void()> work) override {
    ++posts;
    queue.push_back(std::move(work));
  }
  void RunWindowThread() {
    for (auto& work : queue) work();
    queue.clear();
  }
  bool HasStageModel() const override { return model; }
  void SetStageFilter(const TouchFilterModelFields& f) override {
    flag = 1;
    fields = f;
  }
  void ClearStageFilterFlag() override { flag = 0; }

  std::vector<std::function<void()>> queue;
  int32_t posts = 0;
  bool model = true;
  int32_t flag = 0;
  TouchFilterModelFields fields;
};

class TouchFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder_ = TouchFilterTextures::GetInstance();
    holder_->SetLinks(links_);
    holder_->Reset();
  }
  void TearDown() override {
    holder_->Reset();
    static TouchFilterLinks none;
    holder_->SetLinks(none);
  }

  static TouchFilterRecord Record(int32_t texture, float strength) {
    TouchFilterRecord r;
    r.enabled = 1;
    r.texture = texture;
    r.strength = strength;
    return r;
  }

  FakeLinks links_;
  TouchFilterTextures* holder_ = nullptr;
};

TEST_F(TouchFilterTest, TwoStagesInARowSwitchOnceAndKeepTheSecondsSettings) {
  const TouchFilterRecord first = Record(1, 0.25f), second = Record(3, 0.75f);
  holder_->SetupFromStage(&first);
  EXPECT_EQ(holder_->IsEnabled(), 1);
  EXPECT_EQ(holder_->IsApplied(), 0) << "applied on the window thread";
  links_.RunWindowThread();
  EXPECT_EQ(holder_->IsApplied(), 1);
  holder_->SetupFromStage(&second);
  links_.RunWindowThread();
  EXPECT_EQ(links_.posts, 1);
  EXPECT_EQ(holder_->GetTexture(), 3);
  EXPECT_FLOAT_EQ(holder_->GetStrength(), 0.75f);
  holder_->Update();
  EXPECT_EQ(links_.flag, 1);
  EXPECT_EQ(links_.fields.texture, 3);
  EXPECT_FLOAT_EQ(links_.fields.strength, 0.75f);
  EXPECT_FLOAT_EQ(links_.fields.second, 0.5f);
  EXPECT_EQ(links_.fields.mode, 0);
  EXPECT_EQ(links_.fields.second_flag, 1);
}

TEST_F(TouchFilterTest, ReleasingTheStageClearsTheModelsFlagOnTheWindowThread) {
  const TouchFilterRecord record = Record(0, 1.0f);
  holder_->SetupFromStage(&record);
  links_.RunWindowThread();
  holder_->Update();
  ASSERT_EQ(links_.flag, 1);
  holder_->SetEnabled(0);
  EXPECT_EQ(links_.posts, 2);
  EXPECT_EQ(links_.flag, 1) << "not at the call";
  EXPECT_EQ(holder_->IsApplied(), 1);
  links_.RunWindowThread();
  EXPECT_EQ(links_.flag, 0);
  EXPECT_EQ(holder_->IsApplied(), 0);
  // Off stays off: nothing more is posted, nothing handed over.
  holder_->SetEnabled(0);
  const TouchFilterRecord off{};
  holder_->SetupFromStage(&off);
  holder_->SetupFromStage(nullptr);
  holder_->Update();
  EXPECT_EQ(links_.posts, 2);
  EXPECT_EQ(links_.flag, 0);
}

TEST_F(TouchFilterTest, TheTransformScalesRotatesThenOffsets) {
  struct Case {
    const char* what;
    float sx, sy, angle_z, ox, oy;
    float point[2];     // a point of the image
    float expected[2];  // where the transform takes it
  };
  const Case cases[] = {
      {"identity", 1, 1, 0, 0, 0, {3, 4}, {3, 4}},
      {"scale then offset", 2, 3, 0, 10, 20, {1, 1}, {12, 23}},
      // A quarter turn about z takes x to y (row vectors: (1, 0) x Z(90) = (0, 1)).
      {"scale, quarter turn, offset", 2, 1, 90, 5, 0, {1, 0}, {5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchFilterRecord r = Record(0, 1.0f);
    r.scale_x = c.sx;
    r.scale_y = c.sy;
    r.angle_z = c.angle_z;
    r.offset_x = c.ox;
    r.offset_y = c.oy;
    holder_->SetupFromStage(&r);
    float m[4][4];
    holder_->ComputeTransform(m);
    const float v[4] = {c.point[0], c.point[1], 0.0f, 1.0f};
    float out[2] = {};
    for (int32_t col = 0; col < 2; ++col) {
      for (int32_t row = 0; row < 4; ++row) out[col] += v[row] * m[row][col];
    }
    EXPECT_NEAR(out[0], c.expected[0], 1e-4f);
    EXPECT_NEAR(out[1], c.expected[1], 1e-4f);
  }
}

TEST_F(TouchFilterTest, NothingIsHandedOverWithoutAStageModel) {
  links_.model = false;
  const TouchFilterRecord record = Record(2, 1.0f);
  holder_->SetupFromStage(&record);
  links_.RunWindowThread();
  holder_->Update();
  EXPECT_EQ(links_.flag, 0);
  holder_->SetEnabled(0);
  links_.RunWindowThread();  // no model whose flag to clear
  EXPECT_EQ(holder_->IsApplied(), 0);
}

}  // namespace

namespace {

// The holder's target follows the display: one colour target "TouchFilter" of
// the graphic server's display size, kept by a second call, none without a
// graphic server.
TEST(TouchFilterTargetTest, TheDisplaySizeTargetIsMadeOnceAndGivenBack) {
  TouchFilterTextures* holder = TouchFilterTextures::GetInstance();
  holder->ReleaseTarget();
  {
    ScopedEngineGlobals globals{/*clear=*/true};
    EXPECT_FALSE(holder->CreateTarget());  // no graphic server
    EXPECT_EQ(holder->GetCurrentTarget(), nullptr);
  }
  ScopedEngineGlobals globals{/*clear=*/true};
  q7test::RenderEngine engine;
  ASSERT_TRUE(engine.Start("TouchFilterTarget", platform::GpuBackendKind::kNull,
                           {.shaders = false, .vertex_declarations = false, .engine_server = true}));
  ASSERT_TRUE(holder->CreateTarget());
  KtRenderTarget* target = holder->GetCurrentTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->GetName(), "TouchFilter");
  EXPECT_EQ(target->GetKind(), kKtRenderTargetKindColor);
  EXPECT_EQ(target->GetWidth(), engine.server()->GetDisplayWidth());
  EXPECT_EQ(target->GetHeight(), engine.server()->GetDisplayHeight());
  EXPECT_NE(target->GetTexture(), nullptr);
  ASSERT_TRUE(holder->CreateTarget());
  EXPECT_EQ(holder->GetCurrentTarget(), target);
  holder->ReleaseTarget();
  EXPECT_EQ(holder->GetCurrentTarget(), nullptr);
  engine.Stop();
}

}  // namespace
