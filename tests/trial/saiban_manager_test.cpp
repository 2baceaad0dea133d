#include "trial/saiban_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "saiban_test_tables.h"

namespace {

using q7test::CameraRow;
using q7test::CameraTable;
using q7test::CourtTables;

class RecordingLook : public SaibanViewLook {
 public:
  void SetDepthOfField(int32_t view, bool on) override { calls.push_back({view, on}); }
  std::vector<std::pair<int32_t, bool>> calls;
};

class RecordingPart : public SaibanCourtPart {
 public:
  RecordingPart(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Update() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class SaibanManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { SaibanManager::Destroy(); }
  SaibanManager* Make() {
    files_.camera = CameraTable({{.id = 0, .frame = 10.0f, .dof = 1}, {.id = 1, .frame = 10.0f}});
    return SaibanManager::Create(files_.Images(), world_);
  }

  CourtTables files_;
  SaibanCourtWorld world_;
  RecordingLook look_;
};

TEST_F(SaibanManagerTest, IsMadeOnceWithItsTablesAndSpeedFactors) {
  EXPECT_EQ(SaibanManager::GetInstance(), nullptr);
  SaibanManager* first = Make();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SaibanManager::GetInstance(), first);
  CourtTables other;
  SaibanCourtWorld other_world;
  EXPECT_EQ(SaibanManager::Create(other.Images(), other_world), first);
  EXPECT_EQ(SaibanManager::Create(), first);
  EXPECT_EQ(first->GetTables().GetCameraRowCount(), 2);
  EXPECT_FLOAT_EQ(first->GetConcentrationTimeScale(), 0.1f);
  EXPECT_FLOAT_EQ(first->GetFastForwardTimeScale(), 2.0f);
  EXPECT_EQ(first->GetCamera(3), nullptr);
  EXPECT_EQ(first->GetCamera(-1), nullptr);
}

TEST_F(SaibanManagerTest, TheDepthOfFieldRequestPostsToTheThreeViewsOnlyWhenItChanges) {
  SaibanManager* court = Make();
  court->SetStage(1);
  const std::vector<std::pair<int32_t, bool>> on = {{0, true}, {1, true}, {2, true}};
  const std::vector<std::pair<int32_t, bool>> off = {{0, false}, {1, false}, {2, false}};
  struct Step {
    const char* name;
    int32_t pattern;  // -1: the stage goes off
    std::vector<std::pair<int32_t, bool>> posted;
  };
  const Step steps[] = {
      {"a pattern with its depth of field on", 0, on},
      {"the same request again", 0, {}},
      {"a pattern without", 1, off},
      {"still off", 1, {}},
      {"on again", 0, on},
      {"the cameras turned off", -1, off},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    look_.calls.clear();
    if (s.pattern >= 0) {
      court->GetCamera(1)->SetTarget(-1, s.pattern, 1, 0, 0, 15.0f, 1);
    } else {
      court->SetStage(0);
    }
    court->Update({}, look_);
    EXPECT_EQ(look_.calls, s.posted);
    EXPECT_EQ(court->GetDofRequest().GetApplied(), s.pattern == 0 ? 1 : 0);
  }
}

TEST_F(SaibanManagerTest, StepsThePartsItHasInTheirOrderAndTheStoryStartsTheViewsCameras) {
  SaibanManager* court = Make();
  std::vector<std::string> log;
  court->SetStatementBoard(std::make_unique<RecordingPart>(&log, "board"));
  court->SetStands(std::make_unique<RecordingPart>(&log, "stands"));
  court->Update({}, look_);
  EXPECT_EQ(log, (std::vector<std::string>{"stands", "board"}));

  // The story's aim starts the view's camera once the courtroom is set up.
  court->GetCamera(2)->SetTarget(-1, 1, 1, 0, 0, 15.0f, 1);
  EXPECT_EQ(court->GetCameraDirector().GetController(2).IsActive(), 0);
  court->SetStage(1);
  court->GetCamera(2)->SetTarget(-1, 1, 1, 0, 0, 15.0f, 1);
  EXPECT_EQ(court->GetCamera(2)->GetTarget().count, 2);
  EXPECT_EQ(court->GetCameraDirector().GetController(2).IsActive(), 1);
  EXPECT_EQ(court->GetCameraDirector().GetController(2).GetChain(0), 1);
  court->GetCamera(2)->StartShake(-1, 0.5f);
  court->Update({}, look_);
  EXPECT_FLOAT_EQ(court->GetCameraDirector().GetController(2).GetShakeAmplitude(), 0.5f);
  court->GetCamera(2)->StopShake(0);
  court->Update({}, look_);
  EXPECT_FLOAT_EQ(court->GetCameraDirector().GetController(2).GetShakeAmplitude(), 0.0f);
}

}  // namespace
