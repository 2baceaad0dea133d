// The monitor manager: one instance, its own target "Monitor" or a given one,
// and the copy into it through the textured draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/render_target.h"
#include "model_components/model_screen_passes.h"
#include "resource/texture.h"
#include "support/small_graphic_server.h"

namespace {

struct RecordingCopier : Op::ModelMonitorCopier {
  bool DrawTextureToTarget(KtRenderTarget* target, const Kt2Texture* source, int32_t argument, float value) override {
    ++calls;
    last_target = target;
    last_source = source;
    last_argument = argument;
    last_value = value;
    return issue;
  }
  bool issue = true;
  int calls = 0;
  KtRenderTarget* last_target = nullptr;
  const Kt2Texture* last_source = nullptr;
  int32_t last_argument = 0;
  float last_value = 0;
};

TEST(ModelMonitorManager, CreateMakesTheMonitorTargetOnce) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelMonitorManager", platform::GpuBackendKind::kNull);
  Op::ModelMonitorManager* manager = Op::ModelMonitorManager::Create(320, 180);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Op::ModelMonitorManager::GetInstance(), manager);
  EXPECT_EQ(Op::ModelMonitorManager::Create(64, 64), manager);  // the existing one
  ASSERT_NE(manager->GetRenderTarget(), nullptr);
  EXPECT_STREQ(manager->GetRenderTarget()->GetName(), "Monitor");
  EXPECT_EQ(manager->GetRenderTarget()->GetWidth(), 320);
  EXPECT_EQ(manager->GetRenderTarget()->GetHeight(), 180);
  EXPECT_NE(manager->GetTargetInUse(), nullptr);  // the texture item the monitors bind
  EXPECT_TRUE(manager->IsActive());
  Op::ModelMonitorManager::Destroy();
  EXPECT_EQ(Op::ModelMonitorManager::GetInstance(), nullptr);

  // A given target is shown, not owned; the destructor forgets the instance.
  {
    Op::ModelMonitorManager* given = Op::ModelMonitorManager::CreateWithTarget(nullptr);
    EXPECT_FALSE(given->IsActive());
    delete given;
    EXPECT_EQ(Op::ModelMonitorManager::GetInstance(), nullptr);
  }
  Op::ModelMonitorManager other;
  Op::ModelMonitorManager::SetInstance(&other);
  EXPECT_EQ(Op::ModelMonitorManager::CreateWithTarget(nullptr), &other);
  Op::ModelMonitorManager::SetInstance(nullptr);
}

TEST(ModelMonitorManager, CopyIssuesOnlyFromAnotherSourceIntoAnActiveTarget) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelMonitorManager", platform::GpuBackendKind::kNull);
  Op::ModelMonitorManager* manager = Op::ModelMonitorManager::Create(64, 64);
  ASSERT_NE(manager, nullptr);
  const Kt2Texture other_texture;
  const Kt2Texture* source = &other_texture;
  const Kt2Texture* itself = manager->GetTargetInUse();
  const struct {
    const char* what;
    int32_t enabled;
    const Kt2Texture* source;
    bool issue;
    int32_t result;
  } cases[] = {
      {"another source", 1, source, true, 1},    {"the draw not issued", 1, source, false, 0},
      {"disabled", 0, source, true, 0},          {"no source", 1, nullptr, true, 0},
      {"its own texture", 1, itself, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCopier copier;
    copier.issue = c.issue;
    manager->enabled = c.enabled;
    EXPECT_EQ(manager->Copy(copier, c.source, 3, 0.75f), c.result);
    const bool asked = c.enabled != 0 && c.source == source;
    EXPECT_EQ(copier.calls, asked ? 1 : 0);
    if (asked) {
      EXPECT_EQ(copier.last_target, manager->GetRenderTarget());
      EXPECT_EQ(copier.last_argument, 3);
      EXPECT_FLOAT_EQ(copier.last_value, 0.75f);
      EXPECT_EQ(manager->IsDrawnThisFrame(), c.result);
    }
  }
  Op::ModelMonitorManager::Destroy();
}

}  // namespace
