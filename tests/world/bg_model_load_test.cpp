// The stage's load machine over real packages on disk: which file a stage
// name loads (the language's first), the states a load, a swap and an
// unload run through (as --trace-world lists them), what a request in each
// state does, preloads taken over or released, the finished query while
// anything is under way or queued, names that do not fit, a package that
// cannot load and one that takes long (logged at 30 seconds of the stage's
// clock, never a hang), and what is posted to the model slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "files/file_server.h"
#include "files/package_manager.h"
#include "kernel/time_source.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/package_fixture.h"
#include "support/temp_folder.h"
#include "world/stage/bg_model.h"
#include "world/stage/world_trace.h"
#include "writers/ktc_writer.h"
#include "writers/stx_writer.h"

namespace {

// The trace lines, kept whole.
class TraceLines final : public WorldTraceSink {
 public:
  void TraceWorld(const char* line) override { lines.emplace_back(line); }
  // The states traced for `name` since the last Take, as "1 2 3".
  std::string Take(const char* name) {
    std::string states;
    const std::string head = std::string("stage: ") + name + " state ";
    for (const std::string& line : lines) {
      if (line.rfind(head, 0) != 0) continue;
      if (!states.empty()) states += ' ';
      states += line.substr(head.size());
    }
    lines.clear();
    return states;
  }
  std::vector<std::string> lines;
};

// What the machine posts to the model slots.
class RecordingSlots final : public BgModelStageSlots {
 public:
  void ApplyResources(const BgModelResources& resources) override {
    applies.push_back(resources.apply);
    BgModelStageSlots::ApplyResources(resources);
  }
  bool IsStageModelReady() override { return model_ready; }
  void SetVisible(int32_t visible) override { visibles.push_back(visible); }
  void SetPostProcessApplied(int32_t on) override { post_process.push_back(on); }
  std::vector<int32_t> applies, visibles, post_process;
  bool model_ready = true;
};

class SteppedClock final : public KtTimeSource {
 public:
  uint64_t NowMicroseconds() const override { return now; }
  uint64_t now = 1'000'000;
};

class BgModelLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    packages_ = PackageManager::GetInstance();
    Write("model/bg/QUAY_us.KTC", "quay in English");
    Write("model/bg/QUAY.KTC", "quay");
    Write("model/bg/DOCK.KTC", "dock", true);
    Write("model/bg/YARD.KTC", "yard");
    q7test::WriteFile(folder_.path() / "model/bg/BROKEN.KTC", q7test::Bytes(40, 0x5a));  // no package
    server_ = q7test::NewFileServer(folder_);
    SetWorldTraceSink(&trace_);
    stage_ = BgModel::CreateInstance();
    stage_->SetLanguageWord("us");
    stage_->SetStageSlots(&slots_);
    stage_->SetTimeSource(&clock_);
  }
  void TearDown() override {
    SetWorldTraceSink(nullptr);
    BgModel::DestroyInstance();
    for (int32_t i = packages_->GetRecordCount() - 1; i >= 0; --i) {
      if (const char* name = packages_->GetRecordName(i)) packages_->Release(std::string(name).c_str());
    }
    Frames([&] { return packages_->GetRecordCount() == 0; }, false);
    delete server_;
  }
  // A package of one small file, and with `extras` a text table (text 7
  // "Gulls") and a post-process preset.
  void Write(const std::string& path, const std::string& text, bool extras = false) {
    KtcNode root;
    root.directory = true;
    root.children.push_back(q7test::KtcFile("note.txt", q7test::Bytes(text.begin(), text.end())));
    if (extras) {
      std::vector<uint8_t> table;
      std::string error;
      ASSERT_TRUE(StxWrite({{7, u"Gulls"}}, StxWriterOptions{}, &table, &error)) << error;
      root.children.push_back(q7test::KtcFile("text.stx", table));
      root.children.push_back(q7test::KtcFile("post_process.ppp", q7test::Bytes(64, 0x11)));
    }
    q7test::Bytes image;
    std::string error;
    ASSERT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
    q7test::WriteFile(folder_.path() / path, image);
  }
  // One game frame: the packages and files on the window side, the stage's step.
  void Frame(bool stage = true) {
    packages_->Update();
    for (int32_t i = 0; i < 4; ++i) UpdateFileServer();
    if (stage && BgModel::Peek() != nullptr) stage_->Update();
  }
  bool Frames(const std::function<bool()>& done, bool stage = true) {
    return q7test::FramesUntil(done, [&] { Frame(stage); }, 3000);
  }
  // Frames until the machine rests; false when it never did.
  bool Settle() {
    return Frames([&] { return stage_->IsLoadFinished() != 0; });
  }
  bool Requested(const char* name) { return packages_->IsRequested(name); }

  q7test::TempFolder folder_{"q7_bg_model_load"};
  KtFileServer* server_ = nullptr;
  PackageManager* packages_ = nullptr;
  TraceLines trace_;
  RecordingSlots slots_;
  SteppedClock clock_;
  BgModel* stage_ = nullptr;
};

TEST_F(BgModelLoadTest, TheLanguagesFileComesFirstThenThePlainOneAndNamesMustFit) {
  const struct {
    const char* stage;
    const char* package;  // "" refused
  } cases[] = {
      {"QUAY", "model/bg/QUAY_us.KTC"},
      {"DOCK", "model/bg/DOCK.KTC"},
      {"NOWHERE", "model/bg/NOWHERE.KTC"},  // the plain name, even without a file
      {"", ""},
  };
  char name[BgModel::kNameSize];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    EXPECT_EQ(stage_->MakePackageName(c.stage, name), c.package[0] != '\0');
    EXPECT_STREQ(name, c.package);
  }
  // "model/bg/" and ".KTC" around 114 bytes fill the 128 with the terminator; one more does not fit.
  EXPECT_TRUE(stage_->MakePackageName(std::string(114, 'L').c_str(), name));
  EXPECT_FALSE(stage_->MakePackageName(std::string(115, 'L').c_str(), name));
  // The language's file is the one loaded.
  ASSERT_EQ(stage_->Load("QUAY"), 1);
  ASSERT_TRUE(Settle());
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/QUAY_us.KTC");
  EXPECT_TRUE(Requested("model/bg/QUAY_us.KTC"));
  EXPECT_FALSE(Requested("model/bg/QUAY.KTC"));
  EXPECT_STREQ(stage_->GetStageName(), "QUAY");
  EXPECT_FALSE(stage_->HasLoadFailed());

  // Over 128 bytes with the terminator: refused, nothing changes, and a
  // stage name that cannot make one is a failed load for its waiters.
  const std::string long_package = "model/bg/" + std::string(115, 'P') + ".KTC";
  ASSERT_EQ(long_package.size(), 128u);
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_EQ(stage_->RequestLoad(long_package.c_str()), 0);
    EXPECT_EQ(stage_->RequestPreload(long_package.c_str()), 0);
    EXPECT_EQ(stage_->Load(std::string(200, 'S').c_str()), 0);
  });
  EXPECT_NE(log.find("is over 127 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("is too long for a package name"), std::string::npos) << log;
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadLoaded);
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/QUAY_us.KTC");
  EXPECT_TRUE(stage_->HasLoadFailed());
  EXPECT_NE(std::string(stage_->GetLoadError()).find("too long"), std::string::npos);
}

TEST_F(BgModelLoadTest, ALoadRunsOneToSevenASwapReleasesFirstAndAnUnloadRunsEightToEleven) {
  // A fresh stage: nothing loaded, finished, hidden.
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadNone);
  EXPECT_EQ(stage_->IsLoadFinished(), 1);
  ASSERT_EQ(stage_->Load("DOCK"), 1);
  EXPECT_EQ(stage_->IsLoadFinished(), 0) << "a load requested is under way";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(trace_.Take("model/bg/DOCK.KTC"), "1 2 3 4 5 6 7");
  EXPECT_EQ(slots_.applies, std::vector<int32_t>({1}));

  // The swap: the stage shown is released first, then the new one loads; at
  // no frame in between is the load finished.
  ASSERT_EQ(stage_->Load("YARD"), 1);
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadClearStart);
  EXPECT_EQ(stage_->GetQueuedState(), BgModel::kLoadRequested);
  EXPECT_STREQ(stage_->GetStageName(), "YARD");
  // The states in which the load counted as finished: none before the end.
  std::string finished_in;
  for (int frame = 0; frame < 3000 && std::string(stage_->GetCurrentName()) != "model/bg/YARD.KTC"; ++frame) {
    Frame();
    if (stage_->IsLoadFinished() != 0) finished_in += std::to_string(stage_->GetLoadState()) + " ";
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(finished_in, "") << "finished mid-swap";
  const std::vector<std::string> lines = trace_.lines;
  EXPECT_EQ(trace_.Take("model/bg/DOCK.KTC"), "8 9 10 11");
  trace_.lines = lines;
  EXPECT_EQ(trace_.Take("model/bg/YARD.KTC"), "1 2 3 4 5 6 7");
  EXPECT_EQ(slots_.applies, std::vector<int32_t>({1, 0, 1}));
  EXPECT_FALSE(Requested("model/bg/DOCK.KTC")) << "released by the swap";
  EXPECT_TRUE(Requested("model/bg/YARD.KTC"));
  EXPECT_STREQ(stage_->GetReleasedName(), "model/bg/DOCK.KTC");

  // The unload: 8 to 11, nothing current, its package given back.
  stage_->Unload();
  EXPECT_EQ(stage_->IsLoadFinished(), 0) << "a release queued";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(trace_.Take("model/bg/YARD.KTC"), "8 9 10 11");
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadUnloaded);
  EXPECT_STREQ(stage_->GetCurrentName(), "");
  EXPECT_STREQ(stage_->GetStageName(), "");
  EXPECT_TRUE(Frames([&] { return !Requested("model/bg/YARD.KTC"); }));
  stage_->Unload();
  EXPECT_EQ(stage_->GetQueuedState(), 0) << "nothing to release";
}

TEST_F(BgModelLoadTest, WhatARequestDoesInEachState) {
  // States 1 and 2 refuse; the reload of the stage shown is refused and cancels the preload.
  ASSERT_EQ(stage_->Load("DOCK"), 1);
  EXPECT_EQ(stage_->Load("YARD"), 0) << "state 1 refuses";
  Frame();
  ASSERT_EQ(stage_->GetLoadState(), BgModel::kLoadWaitPackage);
  EXPECT_EQ(stage_->Load("YARD"), 0) << "state 2 refuses";
  ASSERT_TRUE(Settle());
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/DOCK.KTC");
  ASSERT_EQ(stage_->Preload("YARD"), 1);
  EXPECT_EQ(stage_->Load("DOCK"), 0) << "already loaded";
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadLoaded);
  EXPECT_STREQ(stage_->GetPreloadName(), "") << "the reload cancels the preload";
  EXPECT_FALSE(Requested("model/bg/YARD.KTC"));
  trace_.lines.clear();

  // During a release a request waits for its end.
  stage_->Unload();
  Frame();
  ASSERT_GE(stage_->GetLoadState(), BgModel::kLoadClearStart);
  EXPECT_EQ(stage_->Load("YARD"), 1);
  EXPECT_EQ(stage_->GetQueuedState(), BgModel::kLoadRequested);
  ASSERT_TRUE(Settle());
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/YARD.KTC");

  // A request while the model is still being made restarts the machine,
  // which finds a stage current and rests at once: the new name is not loaded.
  stage_->Unload();
  ASSERT_TRUE(Settle());
  slots_.model_ready = false;
  ASSERT_EQ(stage_->Load("DOCK"), 1);
  ASSERT_TRUE(Frames([&] { return stage_->GetLoadState() == BgModel::kLoadWaitModel; }));
  EXPECT_EQ(stage_->Load("QUAY"), 1);
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadRequested);
  Frame();
  EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadLoaded);
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/DOCK.KTC");
  slots_.model_ready = true;
}

TEST_F(BgModelLoadTest, APreloadIsTakenOverByItsLoadOrReleasedByAnother) {
  const struct {
    const char* name;
    const char* load;
    bool taken_over;
  } cases[] = {{"the same stage: requested once, taken over", "DOCK", true},
               {"another stage: the preload's package released", "YARD", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(stage_->Preload("DOCK"), 1);
    EXPECT_EQ(stage_->Preload("DOCK"), 0) << "preloaded already";
    EXPECT_STREQ(stage_->GetPreloadName(), "model/bg/DOCK.KTC");
    EXPECT_TRUE(Requested("model/bg/DOCK.KTC"));
    ASSERT_TRUE(Frames([&] { return stage_->IsPreloadFinished() != 0; }));
    ASSERT_EQ(stage_->Load(c.load), 1);
    ASSERT_TRUE(Settle());
    EXPECT_STREQ(stage_->GetPreloadName(), "");
    EXPECT_EQ(stage_->IsPreloadFinished(), 1);
    EXPECT_EQ(Requested("model/bg/DOCK.KTC"), c.taken_over);
    // The unload gives the current package back: one release, so one request.
    stage_->Unload();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Frames([&] { return !Requested("model/bg/DOCK.KTC") && !Requested("model/bg/YARD.KTC"); }));
  }
  // Cancelled: released and forgotten; a stage without data has nothing to preload.
  ASSERT_EQ(stage_->Preload("QUAY"), 1);
  stage_->CancelPreload();
  EXPECT_STREQ(stage_->GetPreloadName(), "");
  EXPECT_FALSE(Requested("model/bg/QUAY_us.KTC"));
  EXPECT_EQ(stage_->Preload("NOWHERE"), 0);
  EXPECT_EQ(stage_->IsPreloadFinished(), 1);
}

TEST_F(BgModelLoadTest, AStageWithoutDataIsEmptyAndLoadedAtOnceAndABrokenPackageIsAFailedLoad) {
  ASSERT_EQ(stage_->Load("NOWHERE"), 1);
  EXPECT_EQ(stage_->IsLoadFinished(), 1);
  EXPECT_EQ(trace_.Take("model/bg/NOWHERE.KTC"), "1 2 3 4 5 6 7");
  EXPECT_STREQ(stage_->GetStageName(), "NOWHERE");
  EXPECT_FALSE(stage_->HasLoadFailed());
  EXPECT_EQ(packages_->GetRecordCount(), 0) << "nothing requested";

  stage_->Unload();
  ASSERT_TRUE(Settle());
  std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
    ASSERT_EQ(stage_->Load("BROKEN"), 1);
    ASSERT_TRUE(Frames([&] { return stage_->HasLoadFailed(); }));
  });
  EXPECT_NE(log.find("the stage package model/bg/BROKEN.KTC cannot be loaded"), std::string::npos) << log;
  EXPECT_EQ(stage_->IsLoadFinished(), 1) << "the machine rests, with no stage";
  EXPECT_STREQ(stage_->GetCurrentName(), "");
  EXPECT_STREQ(stage_->GetStageName(), "BROKEN") << "named for the waiters";
  EXPECT_NE(std::find(trace_.lines.begin(), trace_.lines.end(), "stage: model/bg/BROKEN.KTC failed"), trace_.lines.end());
  EXPECT_EQ(trace_.Take("model/bg/BROKEN.KTC"), "1 2 7");
  EXPECT_EQ(stage_->Load("DOCK"), 1) << "the next request clears the failure";
  EXPECT_FALSE(stage_->HasLoadFailed());
  ASSERT_TRUE(Settle());
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/DOCK.KTC");
}

TEST_F(BgModelLoadTest, APackageThatDoesNotLoadIsLoggedAfterThirtySecondsAndStillWaitedFor) {
  ASSERT_EQ(stage_->Load("DOCK"), 1);
  stage_->Update();
  stage_->Update();
  ASSERT_EQ(stage_->GetLoadState(), BgModel::kLoadWaitPackage);
  // The package manager is not stepped: the package does not arrive.
  const struct {
    uint64_t after;  // microseconds since the wait began
    bool logged;
  } steps[] = {{0, false}, {29'999'999, false}, {30'000'000, true}, {90'000'000, false}};
  const uint64_t start = clock_.now;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.after);
    clock_.now = start + s.after;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { stage_->Update(); });
    EXPECT_EQ(log.find("model/bg/DOCK.KTC has not loaded after 30 seconds") != std::string::npos, s.logged) << log;
    EXPECT_EQ(stage_->GetLoadState(), BgModel::kLoadWaitPackage);
    EXPECT_EQ(stage_->IsLoadFinished(), 0);
  }
  // Once it comes the load goes on.
  ASSERT_TRUE(Settle());
  EXPECT_STREQ(stage_->GetCurrentName(), "model/bg/DOCK.KTC");
}

TEST_F(BgModelLoadTest, TheStagesTextTableAndPresetAreThereWhileItIsLoaded) {
  const struct {
    const char* stage;
    bool extras;
  } cases[] = {{"DOCK", true}, {"YARD", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    ASSERT_EQ(stage_->Load(c.stage), 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(stage_->GetTextTable() != nullptr, c.extras);
    EXPECT_EQ(stage_->GetPostProcessData() != nullptr, c.extras);
    if (c.extras) {
      EXPECT_EQ(std::u16string(stage_->GetTextTable()->GetText(7)), u"Gulls");
    }
    stage_->Unload();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(stage_->GetTextTable(), nullptr);
    EXPECT_EQ(stage_->GetPostProcessData(), nullptr);
  }
}

TEST_F(BgModelLoadTest, VisibilityAndThePostProcessSwitchArePostedToTheSlots) {
  EXPECT_EQ(stage_->IsVisible(), 0) << "a fresh stage is hidden";
  stage_->SetVisible(0);
  stage_->SetVisible(1);
  stage_->SetVisible(1);
  stage_->SetVisible(0);
  EXPECT_EQ(slots_.visibles, std::vector<int32_t>({1, 0})) << "only changes are posted";
  stage_->SetPostProcessEnabled(1);
  stage_->SetPostProcessEnabled(0);
  EXPECT_EQ(slots_.post_process, std::vector<int32_t>({1, 0}));
  EXPECT_EQ(stage_->GetStageObject(30), nullptr);
  EXPECT_EQ(stage_->GetStageObject(-1), nullptr);
}

}  // namespace
