// The model picture `q7tool model render` makes, drawn the game's way: a
// model of three trees (a red, a green and a blue box side by side) drawn
// in place with no job server (as before the tool had draw workers), then
// through its draw jobs on the draw workers of a job
// server whose workers have the environments the game server gives them
// (Kt2ModelRenderWorkers): in the stage's draw batch with its runs spread over
// the workers, and with each tree's draw a job of its own, which the workers
// record. Every way gives the same picture to the byte. Skipped when no
// Vulkan device starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/job_server.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "resource/resource_file.h"
#include "support/model_picture.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_model_draw_jobs_render_test {

namespace {

constexpr int32_t kWidth = 96, kHeight = 48;

const char* const kThreeTrees = R"(material red color 0.85 0.2 0.15
material green color 0.2 0.7 0.3
material blue color 0.2 0.4 0.85
mesh a box 0.8 0.8 0.8 material red
mesh b box 0.8 0.8 0.8 material green
mesh c box 0.8 0.8 0.8 material blue
tree left
node a translate -1.1 0 0 mesh a
tree middle
node b mesh b
tree right
node c translate 1.1 0 0 mesh c
)";

class ModelDrawJobsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The render service carries each draw job's state to the worker that runs it.
    if (!engine_.Start("ModelDrawJobsRender", platform::GpuBackendKind::kVulkan, {.vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
  }
  void TearDown() override {
    workers_.Stop();
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }

  std::vector<uint8_t> Render(Kt2Model& model, bool batch, int32_t runs) {
    Kt2ModelRenderView view;
    view.width = kWidth;
    view.height = kHeight;
    view.has_eye = view.has_target = true;
    const float eye[3] = {0.0f, 1.2f, -3.2f}, target[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) view.eye[k] = eye[k], view.target[k] = target[k];
    view.batch = batch;
    view.draw_runs = runs;
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
    EXPECT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
    return rgba;
  }

  int32_t WorkersRecorded() const {
    int32_t n = 0;
    for (int32_t i = 0; i < kKtGraphicWorkerCount; ++i) n += workers_.GetRecordedCount(i);
    return n;
  }

  q7test::RenderEngine engine_;
  Kt2ModelRenderWorkers workers_;
};

TEST_F(ModelDrawJobsRenderTest, TheDrawWorkersPictureIsTheDrawingThreadsPicture) {
  ASSERT_EQ(KtJobServer::GetInstance(), nullptr) << "a job server of another test is still running";
  SrdImages images;
  Kt2ResourceFile file;
  ASSERT_NO_FATAL_FAILURE(q7test::LoadModelDescription(kThreeTrees, nullptr, &images, &file));
  Kt2ModelMeshDraw drawer;
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
  ASSERT_EQ(model.GetSceneTreeCount(), 3u);
  ASSERT_NE(model.GetOptions() & Kt2Model::kOptionDrawJobs, 0u);
  model.SetMeshDrawer(&drawer);
  model.Rebuild();

  const std::vector<uint8_t> here = Render(model, true, 0);
  EXPECT_EQ(drawer.GetDrawCount(), 3u);
  // Each box's centre in its own colour: red left, green in the middle, blue right.
  for (const auto& [x, channel] : {std::pair{kWidth / 5, 0}, {kWidth / 2, 1}, {kWidth * 4 / 5, 2}}) {
    const uint8_t* p = &here[(size_t(kHeight / 2) * kWidth + size_t(x)) * 4];
    for (int c = 0; c < 3; ++c) {
      if (c != channel) {
        EXPECT_GT(p[channel], p[c] + 40) << "x " << x << " channel " << channel;
      }
    }
  }

  std::string error;
  ASSERT_TRUE(workers_.Start(2, &error)) << error;
  // The batch's three runs: this thread's and one for each draw worker.
  const std::vector<uint8_t> batched = Render(model, true, 3);
  EXPECT_EQ(std::memcmp(batched.data(), here.data(), here.size()), 0) << "the batch's picture differs";
  // Each tree's draw a job of its own: the workers record every draw.
  const std::vector<uint8_t> jobs = Render(model, false, 0);
  EXPECT_GE(WorkersRecorded(), 3);
  EXPECT_EQ(std::memcmp(jobs.data(), here.data(), here.size()), 0) << "the workers' picture differs";
  EXPECT_EQ(drawer.GetDrawCount(), 9u);
}

}  // namespace

}  // namespace kt2_model_draw_jobs_render_test
