#include "trial/saiban_ring.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/task.h"
#include "kernel/task_server.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "resource/resource_file.h"
#include "saiban_test_tables.h"
#include "support/log_capture.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_ring_model_task.h"

namespace {

// The engine as the ring sees it: packages by name, and a window thread that
// runs the posted commands at the start of its frames.
class FakeRingHost : public SaibanRingHost {
 public:
  struct Package {
    bool requested = false, loaded = false, failed = false;
  };
  int32_t TextLanguage() override { return language; }
  bool IsStageVisible() override { return stage_visible; }
  bool RequestPackage(const char* name, int32_t category) override {
    requests.push_back({name, category});
    packages[name].requested = true;
    return true;
  }
  bool IsPackageRequested(const char* name) override { return packages[name].requested; }
  bool IsPackageLoaded(const char* name) override { return packages[name].loaded; }
  bool IsPackageFailed(const char* name) override { return packages[name].failed; }
  void ReleasePackage(const char* name) override {
    releases.push_back(name);
    packages[name] = Package{};
  }
  SaibanRingFiles FindRingFiles(const char* /*name*/) override { return files; }
  void Post(const SaibanRingCommand& command) override { queued.push_back(command); }

  struct Request {
    std::string name;
    int32_t category;
  };
  int32_t language = 2;
  bool stage_visible = true;
  std::map<std::string, Package> packages;
  std::vector<Request> requests;
  std::vector<std::string> releases;
  SaibanRingFiles files;
  std::vector<SaibanRingCommand> queued;
  std::vector<SaibanRingCommand::Kind> ran;
};

class SaibanRingTest : public ::testing::Test {
 protected:
  static constexpr const char* kPackage = "model/trial/model_trial_US.ktc";

  void SetUp() override { host_.files = {&model_file_, &shader_file_}; }
  // A ring still loaded leaves its task under the root.
  void TearDown() override { root_.DestroyChildrenNow(); }

  // One window-thread frame: the posted commands, task phase 1, the
  // courtroom's countdown, the deletion pass.
  void WindowFrame() {
    for (const SaibanRingCommand& command : host_.queued) {
      host_.ran.push_back(command.kind);
      if (command.kind == SaibanRingCommand::kRelease) model_dropped_at_ = window_frames_;
      RunSaibanRingCommand(command, &root_);
    }
    host_.queued.clear();
    tasks_.RunPhase1();
    ring_.TickRelease();
    tasks_.DeleteDeadTasks();
    ++window_frames_;
  }
  // A logic frame, then the window frame that follows it.
  void Frame() {
    ring_.Update();
    WindowFrame();
  }
  void FrameUntilReady() {
    for (int32_t i = 0; i < 10 && !ring_.IsReady(); ++i) Frame();
    ASSERT_TRUE(ring_.IsReady());
  }
  void LoadAndShow() {
    ring_.Load();
    Frame();
    host_.packages[kPackage].loaded = true;
    FrameUntilReady();
    ring_.Show();
  }
  SaibanRingModelTask* Task() { return ring_.GetTask(); }
  int32_t CountRan(SaibanRingCommand::Kind kind) const {
    int32_t n = 0;
    for (SaibanRingCommand::Kind k : host_.ran) n += k == kind ? 1 : 0;
    return n;
  }
  // Releases the ring and counts the window frames from the model's drop
  // until the package goes.
  int32_t WindowFramesFromModelToPackageRelease(int32_t window_frames_per_logic_frame) {
    const size_t releases = host_.releases.size();
    ring_.Release();
    for (int32_t i = 0; i < 40 && host_.releases.size() == releases; ++i) {
      ring_.Update();
      if (host_.releases.size() != releases) break;
      for (int32_t w = 0; w < window_frames_per_logic_frame; ++w) WindowFrame();
    }
    EXPECT_TRUE(ring_.IsIdle());
    return window_frames_ - model_dropped_at_;
  }

  KtTaskServer tasks_;
  KtTask root_{&tasks_, "TaskRoot"};
  Kt2ResourceFile model_file_;
  Kt2ResourceFile shader_file_;
  FakeRingHost host_;
  SaibanRing ring_{host_};
  int32_t window_frames_ = 0;
  int32_t model_dropped_at_ = -1;
};

TEST_F(SaibanRingTest, LoadsTheLanguagesPackageMakesItsTaskAndBuildsTheModelOnceLoaded) {
  ring_.Load();
  EXPECT_EQ(ring_.GetState(), SaibanRing::kLoadRequested);
  Frame();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].name, kPackage);
  EXPECT_EQ(host_.requests[0].category, 3);
  ASSERT_NE(Task(), nullptr);
  EXPECT_STREQ(Task()->GetName(), "SaibanRingModelTask");
  EXPECT_EQ(Task()->GetParent(), &root_);
  EXPECT_EQ(Task()->GetModel(), nullptr);
  Frame();
  Frame();
  EXPECT_EQ(ring_.GetState(), SaibanRing::kLoading);
  EXPECT_FALSE(ring_.IsReady());

  host_.packages[kPackage].loaded = true;
  Frame();
  EXPECT_TRUE(ring_.IsReady());
  ASSERT_NE(Task()->GetModel(), nullptr);
  const GameModelResource* resource = Task()->GetResource();
  EXPECT_EQ(resource->GetFile(GameModelResource::kModelSlot), &model_file_);
  EXPECT_EQ(resource->GetFile(GameModelResource::kShaderSlot), &shader_file_);
  EXPECT_EQ(Task()->GetModel()->GetParent(), Task());
  // Not shown yet: the model stays hidden.
  EXPECT_EQ(Task()->GetModel()->GetFlags() & GameModelObject::kFlagShown, 0u);
  EXPECT_FALSE(ring_.HasFailed());
}

TEST_F(SaibanRingTest, ShownItTurnsAboutTheVerticalAxisAndWrapsWithoutAJump) {
  LoadAndShow();
  Frame();
  GameModelObject* model = Task()->GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->GetFlags() & GameModelObject::kFlagShown, 0u);
  const GameModelObject::Transform& t = model->GetTransform();
  EXPECT_FLOAT_EQ(t.position[1], 1.5f);
  EXPECT_FLOAT_EQ(t.scale[0], 1.5f);
  EXPECT_FLOAT_EQ(t.scale[2], 1.5f);
  EXPECT_FLOAT_EQ(t.rotation[1], ring_.GetAngle() * 3.1415927f / 180.0f);
  EXPECT_FLOAT_EQ(model->GetColor().w, 1.0f);

  // Turn until the angle wraps: every step is the turn speed, also across 360.
  float previous = ring_.GetAngle();
  bool wrapped = false;
  for (int32_t i = 0; i < 7300 && !wrapped; ++i) {
    ring_.Update();
    const float angle = ring_.GetAngle();
    ASSERT_GE(angle, 0.0f);
    ASSERT_LT(angle, 360.0f);
    float step = angle - previous;
    if (step < 0.0f) {
      wrapped = true;
      step += 360.0f;
    }
    ASSERT_NEAR(step, SaibanRing::kTurnSpeed, 1e-3f);
    previous = angle;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_LT(ring_.GetAngle(), 1.0f);
}

TEST_F(SaibanRingTest, ParametersArePostedOnlyWhenTheyChange) {
  ring_.Load();
  Frame();
  host_.packages[kPackage].loaded = true;
  FrameUntilReady();
  // Ready but not shown: one block, then nothing while nothing changes.
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(CountRan(SaibanRingCommand::kParams), 1);
  ring_.Show();
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(CountRan(SaibanRingCommand::kParams), 6);
}

TEST_F(SaibanRingTest, TheModelHidesWithTheStageAndWithAZeroAlphaOrScale) {
  LoadAndShow();
  struct Case {
    const char* name;
    bool stage_visible;
    float alpha, scale;
    bool shown;
  };
  const Case cases[] = {
      {"shown on a visible stage", true, 1.0f, 1.5f, true},
      {"the stage hidden", false, 1.0f, 1.5f, false},
      {"the stage back", true, 1.0f, 1.5f, true},
      {"alpha 0", true, 0.0f, 1.5f, false},
      {"scale 0", true, 1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    host_.stage_visible = c.stage_visible;
    ring_.SetColour(1.0f, 1.0f, 1.0f, c.alpha);
    ring_.SetScale(c.scale);
    Frame();
    ASSERT_NE(Task()->GetModel(), nullptr);
    EXPECT_EQ((Task()->GetModel()->GetFlags() & GameModelObject::kFlagShown) != 0, c.shown) << c.name;
  }
}

TEST_F(SaibanRingTest, APackageWithoutTheShaderStillBuildsTheRing) {
  host_.files.shader = nullptr;
  LoadAndShow();
  Frame();
  ASSERT_NE(Task()->GetModel(), nullptr);
  EXPECT_EQ(Task()->GetResource()->GetFile(GameModelResource::kModelSlot), &model_file_);
  EXPECT_EQ(Task()->GetResource()->GetFile(GameModelResource::kShaderSlot), nullptr);
  EXPECT_NE(Task()->GetModel()->GetFlags() & GameModelObject::kFlagShown, 0u);
}

TEST_F(SaibanRingTest, CallsOutOfTheirStateChangeNothing) {
  ring_.Release();
  EXPECT_TRUE(ring_.IsIdle());
  ring_.Load();
  Frame();
  ring_.Load();
  ring_.Release();
  EXPECT_EQ(ring_.GetState(), SaibanRing::kLoading);
  host_.packages[kPackage].loaded = true;
  FrameUntilReady();
  ring_.Load();
  EXPECT_TRUE(ring_.IsReady());
  EXPECT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(CountRan(SaibanRingCommand::kCreateTask), 1);
}

TEST_F(SaibanRingTest, ThePackageGoesFiveWindowFramesAfterTheModelEveryTrial) {
  // The logic thread sees the countdown's end at its next frame: with a
  // faster window thread a frame more may pass, never fewer than five.
  struct Case {
    const char* name;
    int32_t window_frames_per_logic_frame;
    int32_t window_frames;
  };
  const Case cases[] = {{"one window frame a logic frame", 1, 5}, {"a faster window thread", 3, 6},
                        {"a second trial", 1, 5}};
  for (const Case& c : cases) {
    LoadAndShow();
    Frame();
    ASSERT_NE(Task(), nullptr) << c.name;
    EXPECT_EQ(WindowFramesFromModelToPackageRelease(c.window_frames_per_logic_frame), c.window_frames) << c.name;
    ASSERT_EQ(host_.releases.back(), kPackage) << c.name;
    EXPECT_EQ(Task(), nullptr) << c.name;
    EXPECT_EQ(ring_.IsShown(), 0) << c.name;
    EXPECT_EQ(ring_.GetPackageName()[0], '\0') << c.name;
  }
  // The killed tasks are freed by the deletion passes.
  WindowFrame();
  WindowFrame();
  EXPECT_EQ(root_.GetFirstChild(), nullptr);
}

TEST_F(SaibanRingTest, APackageThatCannotLoadLeavesTheRingReadyWithNothingToShow) {
  ring_.Load();
  Frame();
  host_.packages[kPackage].failed = true;
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [this] { Frame(); });
  EXPECT_NE(log.find("is not loaded"), std::string::npos) << log;
  EXPECT_TRUE(ring_.IsReady());
  EXPECT_TRUE(ring_.HasFailed());
  EXPECT_EQ(Task()->GetModel(), nullptr);
  // Its failed request is still given back at the end.
  EXPECT_EQ(WindowFramesFromModelToPackageRelease(1), SaibanRing::kReleaseFrames);
  EXPECT_EQ(host_.releases, std::vector<std::string>{kPackage});
}

TEST(SaibanRingDefaultHostTest, WithoutPackagesTheRingIsReadyAtOnceAndReleasesAfterTheCountdown) {
  SaibanRingHost host;  // refuses every request, runs commands at once without a task
  SaibanRing ring(host);
  ring.Load();
  ring.Update();
  EXPECT_TRUE(ring.IsReady());
  EXPECT_TRUE(ring.HasFailed());
  EXPECT_STREQ(ring.GetPackageName(), "model/trial/model_trial_OTHER.ktc");
  ring.Release();
  ring.Update();
  for (int32_t i = 0; i < SaibanRing::kReleaseFrames; ++i) {
    EXPECT_FALSE(ring.IsIdle());
    ring.TickRelease();
    ring.Update();
  }
  EXPECT_TRUE(ring.IsIdle());
}

TEST(SaibanRingInCourtTest, TheCourtroomStepsTheRingAndCountsItsReleaseDownInTheWindowFrame) {
  q7test::CourtTables files;
  SaibanCourtWorld world;
  SaibanManager* court = SaibanManager::Create(files.Images(), world);
  ASSERT_NE(court, nullptr);
  SaibanRingHost host;
  court->SetRing(std::make_unique<SaibanRing>(host));
  SaibanRing* ring = court->GetRing();
  ASSERT_NE(ring, nullptr);
  SaibanViewLook look;
  ring->Load();
  court->Update(SaibanLookInput{}, look);
  ASSERT_TRUE(ring->IsReady());
  ring->Release();
  court->Update(SaibanLookInput{}, look);
  for (int32_t i = 0; i < SaibanRing::kReleaseFrames; ++i) {
    court->Update(SaibanLookInput{}, look);  // the logic frames alone never end the release
    EXPECT_FALSE(ring->IsIdle());
  }
  for (int32_t i = 0; i < SaibanRing::kReleaseFrames; ++i) court->PrepareFrame();
  court->Update(SaibanLookInput{}, look);
  EXPECT_TRUE(ring->IsIdle());
  SaibanManager::Destroy();
}

}  // namespace
