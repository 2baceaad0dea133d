// The item set's per-frame post: the records it posts (in entry order, after
// the tasks' first data), the 60 Hz trail sampling, the projection of a
// flying letter, and the bounds of its 50 entries. The records run on real
// tasks when the holding poster plays the "window frame".
#include "trial_minigames/anagram_item_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "trial_minigames/anagram_answer_fixture.h"
#include "trial_minigames/anagram_item_task.h"

namespace {

using q7test::Catch;

constexpr int32_t kHead = AnagramItemTask::kTrailLength - 1;

class AnagramItemPoolTest : public testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    ASSERT_TRUE(answer_.Load({Catch("A"), Catch("B"), Catch("C")}));
  }
  void TearDown() override { KtSetWindowCommandPoster(nullptr); }

  // Sets the set up with `count` entries, each with its own task, on the field.
  void SetupWithTasks(uint32_t count) {
    ASSERT_TRUE(set_.Setup(count, &answer_.table));
    for (uint32_t i = 0; i < count; ++i) {
      tasks_.push_back(std::make_unique<AnagramItemTask>(nullptr));
      set_.GetEntry(i)->task = tasks_.back().get();
      set_.GetEntry(i)->state = AnagramItemEntry::kOnField;
    }
  }
  // One logic frame's post, then the window frame that runs it.
  void Frame(float time_step) {
    set_.PostItemParams(time_step);
    poster_.RunAll();
  }
  // The newest `n` trail x values of task i, oldest first.
  std::vector<float> NewestXs(uint32_t i, int32_t n) const {
    std::vector<float> xs;
    for (int32_t k = AnagramItemTask::kTrailLength - n; k < AnagramItemTask::kTrailLength; ++k)
      xs.push_back(tasks_[i]->GetTrailPosition(k).x);
    return xs;
  }

  q7test::HoldingPoster poster_;
  q7test::AnswerFixture answer_;
  AnagramItemPool set_;
  std::vector<std::unique_ptr<AnagramItemTask>> tasks_;
};

TEST_F(AnagramItemPoolTest, SetupTakesOneToFiftyItemsAndAnAnswerWithRows) {
  q7test::AnswerFixture empty;
  ASSERT_TRUE(empty.Load({}));
  struct Case {
    uint32_t count;
    const AnagramAnswerTable* table;
    bool accepted;
  };
  const Case cases[] = {
      {1, &answer_.table, true},   {50, &answer_.table, true},           {0, &answer_.table, false},
      {51, &answer_.table, false}, {0xFFFFFFFFu, &answer_.table, false}, {3, nullptr, false},
      {3, &empty.table, false},
  };
  for (const Case& c : cases) {
    AnagramItemPool set;
    bool accepted = false;
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { accepted = set.Setup(c.count, c.table); });
    EXPECT_EQ(accepted, c.accepted) << c.count;
    EXPECT_EQ(log.empty(), c.accepted) << log;
    // A refused set-up leaves an empty set: nothing to start, nothing posted.
    EXPECT_EQ(set.GetItemCount(), c.accepted ? c.count : 0u) << c.count;
    EXPECT_EQ(set.Start(), c.accepted) << c.count;
    poster_.Clear();
    set.PostItemParams(1.0f / 60);
    set.Step();
    EXPECT_EQ(poster_.size(), c.accepted ? 2 * size_t(c.count) : 0u) << c.count;
    poster_.RunAll();  // no tasks: every record changes nothing
  }
  AnagramItemPool set;
  EXPECT_NE(set.GetEntry(49), nullptr);
  EXPECT_EQ(set.GetEntry(50), nullptr);
  EXPECT_EQ(set.GetEntry(0xFFFFFFFFu), nullptr);
}

TEST_F(AnagramItemPoolTest, StartPostsTheFirstDataThenStepPostsTheParamsInEntryOrder) {
  SetupWithTasks(3);
  set_.SetResources(reinterpret_cast<Kt2ResourceFile*>(0x10), 3);
  set_.SetShaders(reinterpret_cast<Kt2PixelShader*>(0x20), reinterpret_cast<Kt2PixelShader*>(0x30),
                  reinterpret_cast<Kt2PixelShader*>(0x40));
  // Entries 0 and 1 share task 1, so the later record of a frame is the one that stays;
  // entry 2's task is not created yet.
  set_.GetEntry(0)->task = tasks_[1].get();
  set_.GetEntry(2)->task = nullptr;
  for (uint32_t i = 0; i < 3; ++i) {
    AnagramItemEntry& e = *set_.GetEntry(i);
    e.x = 100.0f * float(i + 1);
    e.y = -10.0f;
    e.picture = i + 1;
    e.character = char16_t(u'A' + i);
    e.angle = 0.5f;
    e.vertical_scale = -1.0f;
  }
  set_.Step();
  EXPECT_EQ(poster_.size(), 0u) << "no step before the start";

  ASSERT_TRUE(set_.Start());
  EXPECT_EQ(set_.GetMode(), uint32_t(AnagramItemPool::kModeDrift));
  EXPECT_EQ(poster_.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) set_.GetEntry(i)->x += 5.0f;  // moved before the first step
  set_.Update(1.0f / 60);
  set_.Step();  // the first running frame: time step 0
  EXPECT_EQ(poster_.size(), 6u) << "one record per entry, the one without a task too";
  poster_.RunAll();

  const AnagramItemTask& task = *tasks_[1];
  EXPECT_EQ(task.GetResourceFile(), reinterpret_cast<Kt2ResourceFile*>(0x10));
  EXPECT_EQ(task.GetItemShader(), reinterpret_cast<Kt2PixelShader*>(0x20));
  EXPECT_EQ(task.GetFontShader(), reinterpret_cast<Kt2PixelShader*>(0x30));
  EXPECT_EQ(task.GetLayerFontShader(), reinterpret_cast<Kt2PixelShader*>(0x40));
  EXPECT_EQ(task.GetFontSlot(), 3u);
  // Entry 1's first data after entry 0's, then its params (no sample: time step 0) after entry 0's.
  EXPECT_EQ(NewestXs(1, 3), (std::vector<float>{200.0f, 200.0f, 205.0f}));
  EXPECT_EQ(task.GetTrailPosition(0).x, 200.0f);
  EXPECT_EQ(task.GetTrailPosition(kHead).y, -10.0f);
  EXPECT_EQ(task.GetPicture(), 2u);
  EXPECT_EQ(task.GetCharacter(), u'B');
  EXPECT_EQ(task.GetVisible(), 1u);
  EXPECT_EQ(task.GetElapsedTime(), 0.0f);
  EXPECT_EQ(tasks_[0]->GetTrailPosition(0).x, 0.0f) << "task 0 belongs to no entry now";

  // Later steps use the time step of the last update: a 1/60 s sample each.
  set_.GetEntry(1)->x = 300.0f;
  set_.Step();
  poster_.RunAll();
  // Both entries' records reach the shared task, entry 0's first: each pushes a sample.
  EXPECT_EQ(NewestXs(1, 3), (std::vector<float>{205.0f, 105.0f, 300.0f}));
  EXPECT_FLOAT_EQ(task.GetElapsedTime(), 2.0f / 60);
}

TEST_F(AnagramItemPoolTest, TakesOneTrailSampleForEverySixTicksOfA360HzClock) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> steps;   // one PostItemParams each; the entry's x is the call's number
    std::vector<float> newest;  // the trail's newest x values afterwards
    float accumulator;
  };
  const Case cases[] = {
      {"1/60 s: a sample in every call", {1.0f / 60, 1.0f / 60, 1.0f / 60}, {0, 1, 2, 3}, 0},
      {"1/120 s: 3 ticks, a sample in every second call",
       {1.0f / 120, 1.0f / 120, 1.0f / 120, 1.0f / 120},
       {0, 1, 3, 4},
       0},
      {"time step 0: no sample", {0, 0}, {0, 0, 2}, 0},
      {"13 ticks: one sample, 7 left; the next call samples even at 0", {13.0f / 360, 0, 0}, {0, 1, 3}, 1},
      {"12 ticks: surplus ticks carry over, one sample a call", {1.0f / 30, 1.0f / 30, 0, 0}, {0, 1, 2, 3, 4}, 0},
      {"a negative or broken step counts as 0", {-1.0f, kNaN, 1.0f / 60}, {0, 0, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    tasks_.clear();
    SetupWithTasks(1);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      set_.GetEntry(0)->x = float(i + 1);
      Frame(c.steps[i]);
    }
    EXPECT_EQ(NewestXs(0, int32_t(c.newest.size())), c.newest) << c.what;
    EXPECT_EQ(set_.GetTickAccumulator(), c.accumulator) << c.what;
  }
}

TEST_F(AnagramItemPoolTest, AFlyingLetterIsProjectedAlongItsCurveAndSampledEveryFrame) {
  struct Case {
    const char* what;
    float x, y, vx, vy;  // the entry
    float target_x, target_y;
    std::vector<float> updates;  // time steps before the post
    float shown_x, shown_y, scale;
    bool done;
  };
  const Case cases[] = {
      {"start", 100, 0, 0, 0, 300, 0, {}, 100, 0, 1, false},
      {"half-way, twice as near", 100, 0, 0, 0, 300, 0, {0.25f}, 300, 0, 2, false},
      {"landed", 100, 0, 0, 0, 300, 0, {0.25f, 0.25f}, 300, 0, 1, true},
      {"progress held at 1", 100, 0, 0, 0, 300, 0, {0.3f, 0.3f}, 300, 0, 1, true},
      {"moving: half-way", 0, 0, 10, -20, 50, 60, {0.25f}, 30, 20, 2, false},
      {"moving: lands on the target", 0, 0, 10, -20, 50, 60, {1.0f}, 50, 60, 1, true},
  };
  for (const Case& c : cases) {
    tasks_.clear();
    SetupWithTasks(1);
    AnagramItemEntry& entry = *set_.GetEntry(0);
    entry = AnagramItemEntry{AnagramItemEntry::kOnField, tasks_[0].get(), c.x, c.y, c.vx, c.vy, 5, u'K', 0.7f, -1, -1};
    set_.Update(1.0f);  // outside a flight the progress does not move
    ASSERT_TRUE(set_.Throw(0, c.target_x, c.target_y));
    EXPECT_EQ(set_.GetMode(), uint32_t(AnagramItemPool::kModeFlight)) << c.what;
    EXPECT_EQ(entry.state, uint32_t(AnagramItemEntry::kInFlight)) << c.what;
    EXPECT_EQ(set_.GetFlightProgress(), 0.0f) << c.what;
    Frame(0.0f);  // a sample even at time step 0
    for (float dt : c.updates) set_.Update(dt);
    Frame(0.0f);

    const AnagramItemTask& task = *tasks_[0];
    EXPECT_EQ(set_.IsFlightDone(), c.done) << c.what;
    EXPECT_FLOAT_EQ(task.GetTrailPosition(kHead).x, c.shown_x) << c.what;
    EXPECT_FLOAT_EQ(task.GetTrailPosition(kHead).y, c.shown_y) << c.what;
    EXPECT_FLOAT_EQ(task.GetTrailScale(kHead), c.scale) << c.what;
    EXPECT_EQ(task.GetTrailPosition(kHead - 1).x, c.x) << c.what << ": the first frame's sample, pushed on";
    EXPECT_EQ(task.GetTrailPosition(kHead - 2).x, 0.0f) << c.what;
    EXPECT_EQ(task.GetVisible(), 1u) << c.what;
    EXPECT_EQ(task.GetInView(), 0u) << c.what;
    EXPECT_EQ(task.GetTrail(), 1u) << c.what;
    EXPECT_EQ(task.GetAngle(), 0.0f) << c.what << ": upright in flight";
    EXPECT_EQ(task.GetHorizontalScale(), 1.0f) << c.what;
    EXPECT_EQ(task.GetVerticalScale(), 1.0f) << c.what;
    EXPECT_EQ(task.GetPicture(), 5u) << c.what;
    EXPECT_EQ(task.GetCharacter(), u'K') << c.what;
    EXPECT_EQ(entry.x, c.x) << c.what << ": the stored position does not move";
  }
}

TEST_F(AnagramItemPoolTest, WhileALetterFliesTheOthersFollowInPlaceWithoutSamples) {
  SetupWithTasks(2);
  set_.GetEntry(1)->x = 1.0f;
  Frame(1.0f / 120);  // 3 ticks waiting
  ASSERT_EQ(set_.GetTickAccumulator(), 3.0f);
  ASSERT_TRUE(set_.Throw(0, 0.0f, -400.0f));
  for (int32_t frame = 2; frame <= 4; ++frame) {
    set_.GetEntry(1)->x = float(frame);
    set_.Update(1.0f / 60);
    Frame(1.0f / 60);
  }
  EXPECT_EQ(NewestXs(1, 2), (std::vector<float>{0.0f, 4.0f}));
  EXPECT_EQ(set_.GetTickAccumulator(), 3.0f);
  // The flier took a sample in each of the three frames, on its way up.
  float previous = 0.0f;
  for (int32_t k = kHead - 2; k <= kHead; ++k) {
    EXPECT_LT(tasks_[0]->GetTrailPosition(k).y, previous) << k;
    previous = tasks_[0]->GetTrailPosition(k).y;
  }
}

TEST_F(AnagramItemPoolTest, EveryEntryInUseGetsItsRecordWithTheFlagsOfItsState) {
  struct Case {
    uint32_t state;
    uint32_t visible, in_view, trail;
  };
  const Case cases[] = {
      {AnagramItemEntry::kFree, 0, 1, 0},
      {AnagramItemEntry::kOnField, 1, 1, 0},
      {AnagramItemEntry::kFrozen, 1, 1, 1},
      {AnagramItemEntry::kCollected, 0, 1, 0},
      {7, 0, 1, 0},  // an unknown state draws nothing
  };
  const uint32_t count = sizeof(cases) / sizeof(cases[0]);
  SetupWithTasks(count);
  for (uint32_t i = 0; i < count; ++i) {
    tasks_[i]->SetInView(0);
    tasks_[i]->SetTrail(1 - cases[i].trail);
    tasks_[i]->SetVisible(1 - cases[i].visible);
    set_.GetEntry(i)->state = cases[i].state;
    set_.GetEntry(i)->x = 10.0f + float(i);
    set_.GetEntry(i)->y = -3.0f;
    set_.GetEntry(i)->angle = 0.25f;
    set_.GetEntry(i)->horizontal_scale = -1.0f;
  }
  Frame(1.0f / 60);
  for (uint32_t i = 0; i < count; ++i) {
    const AnagramItemTask& task = *tasks_[i];
    EXPECT_EQ(task.GetVisible(), cases[i].visible) << "state " << cases[i].state;
    EXPECT_EQ(task.GetInView(), cases[i].in_view) << "state " << cases[i].state;
    EXPECT_EQ(task.GetTrail(), cases[i].trail) << "state " << cases[i].state;
    EXPECT_EQ(task.GetTrailPosition(kHead).x, 10.0f + float(i)) << "state " << cases[i].state;
    EXPECT_EQ(task.GetTrailPosition(kHead).y, -3.0f) << "state " << cases[i].state;
    EXPECT_EQ(task.GetTrailScale(kHead), 1.0f) << "state " << cases[i].state;
    EXPECT_EQ(task.GetAngle(), 0.25f) << "state " << cases[i].state;
    EXPECT_EQ(task.GetHorizontalScale(), -1.0f) << "state " << cases[i].state;
    EXPECT_EQ(task.GetElapsedTime(), 1.0f / 60) << "state " << cases[i].state;
  }
}

TEST_F(AnagramItemPoolTest, ThrowRefusesEntriesNotInUse) {
  SetupWithTasks(3);
  set_.GetEntry(3)->state = AnagramItemEntry::kOnField;
  for (uint32_t index : {3u, 49u, 50u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(set_.Throw(index, 0.0f, 0.0f)) << index;
    EXPECT_EQ(set_.GetMode(), uint32_t(AnagramItemPool::kModeNone)) << index;
  }
  EXPECT_EQ(set_.GetEntry(3)->state, uint32_t(AnagramItemEntry::kOnField));
  EXPECT_TRUE(set_.Throw(2, 0.0f, 0.0f));
}

TEST_F(AnagramItemPoolTest, SetupStartsAFreshGameAndKeepsTheTasks) {
  SetupWithTasks(2);
  set_.SetRotateMirror(1);
  Frame(1.0f / 120);
  ASSERT_TRUE(set_.Throw(1, 0.0f, 0.0f));
  set_.Update(0.1f);
  set_.AcceptLetter();
  ASSERT_TRUE(set_.Setup(2, &answer_.table));
  EXPECT_EQ(set_.GetMode(), uint32_t(AnagramItemPool::kModeNone));
  EXPECT_EQ(set_.GetTickAccumulator(), 0.0f);
  EXPECT_EQ(set_.GetAnswerPosition(), 0u);
  EXPECT_EQ(set_.GetFlightProgress(), 0.0f);
  EXPECT_EQ(set_.GetTimeStep(), 0.0f);
  EXPECT_EQ(set_.GetRotateMirror(), 1u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(set_.GetEntry(i)->state, uint32_t(AnagramItemEntry::kFree)) << i;
    EXPECT_EQ(set_.GetEntry(i)->task, tasks_[i].get()) << i;
  }
}

}  // namespace
