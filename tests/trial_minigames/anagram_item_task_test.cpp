// The letter item's drawing task: its start values, the trail of 24 samples,
// and the two window-thread commands that fill it (held by a holding poster
// until the "window frame" runs them).
#include "trial_minigames/anagram_item_task.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/holding_poster.h"

namespace {

constexpr int32_t kTrail = AnagramItemTask::kTrailLength;

std::vector<float> TrailXs(const AnagramItemTask& task) {
  std::vector<float> xs;
  for (int32_t i = 0; i < kTrail; ++i) xs.push_back(task.GetTrailPosition(i).x);
  return xs;
}

std::vector<float> TrailScales(const AnagramItemTask& task) {
  std::vector<float> scales;
  for (int32_t i = 0; i < kTrail; ++i) scales.push_back(task.GetTrailScale(i));
  return scales;
}

// The trail after the pushes, 0 in front: `oldest` .. newest as given.
std::vector<float> Trail(std::vector<float> newest, float fill) {
  std::vector<float> trail(kTrail - newest.size(), fill);
  trail.insert(trail.end(), newest.begin(), newest.end());
  return trail;
}

struct PosterScope {
  PosterScope() { KtSetWindowCommandPoster(&poster); }
  ~PosterScope() { KtSetWindowCommandPoster(nullptr); }
  q7test::HoldingPoster poster;
};

TEST(AnagramItemTask, StartsHiddenInViewWithAFlatTrailAtScaleOne) {
  KtTask parent(static_cast<KtTask*>(nullptr), "parent");
  AnagramItemTask task(&parent);
  EXPECT_STREQ(task.GetName(), "AnagramItemTask");
  EXPECT_EQ(task.GetParent(), &parent);
  EXPECT_EQ(parent.GetFirstChild(), &task);
  EXPECT_EQ(task.GetVisible(), 0u);
  EXPECT_EQ(task.GetInView(), 1u);
  EXPECT_EQ(task.GetTrail(), 0u);
  EXPECT_EQ(task.GetResourceFile(), nullptr);
  EXPECT_EQ(task.GetItemShader(), nullptr);
  EXPECT_EQ(task.GetFontShader(), nullptr);
  EXPECT_EQ(task.GetLayerFontShader(), nullptr);
  EXPECT_EQ(task.GetFontSlot(), 0u);
  EXPECT_EQ(TrailXs(task), Trail({}, 0.0f));
  for (int32_t i = 0; i < kTrail; ++i) EXPECT_EQ(task.GetTrailPosition(i).y, 0.0f) << i;
  EXPECT_EQ(TrailScales(task), Trail({}, 1.0f));
  EXPECT_EQ(task.GetPicture(), 0u);
  EXPECT_EQ(task.GetCharacter(), u'\0');
  EXPECT_EQ(task.GetAngle(), 0.0f);
  EXPECT_EQ(task.GetHorizontalScale(), 1.0f);
  EXPECT_EQ(task.GetVerticalScale(), 1.0f);
  EXPECT_EQ(task.GetElapsedTime(), 0.0f);
}

TEST(AnagramItemTask, TrailPushesShiftOrOverwriteTheNewestSample) {
  struct Push {
    float value;
    uint32_t push;
  };
  struct Case {
    const char* what;
    std::vector<Push> pushes;
    std::vector<float> newest;  // the trail's last samples afterwards; the rest keep the start value
  };
  std::vector<Case> cases = {
      {"overwrite only", {{5, 0}}, {5}},
      {"push shifts", {{5, 1}, {6, 1}}, {5, 6}},
      {"overwrite after push", {{5, 1}, {6, 0}}, {6}},
      {"push after overwrite", {{5, 0}, {6, 1}}, {5, 6}},
      {"any nonzero push", {{5, 7}, {6, 0x80000000u}}, {5, 6}},
  };
  // 30 pushes of 1 .. 30: the 24 newest stay, the six oldest are dropped.
  Case overflow{"more than the trail holds", {}, {}};
  for (int32_t i = 1; i <= 30; ++i) overflow.pushes.push_back({float(i), 1});
  for (int32_t i = 7; i <= 30; ++i) overflow.newest.push_back(float(i));
  cases.push_back(overflow);
  for (const Case& c : cases) {
    AnagramItemTask task(nullptr);
    task.ResetTrailPositions(-1.0f, -2.0f);
    task.ResetTrailScales(0.5f);
    for (const Push& p : c.pushes) {
      task.PushTrailPosition(p.value, 10.0f * p.value, p.push);
      task.PushTrailScale(p.value, p.push);
    }
    EXPECT_EQ(TrailXs(task), Trail(c.newest, -1.0f)) << c.what;
    EXPECT_EQ(TrailScales(task), Trail(c.newest, 0.5f)) << c.what;
    // x and y move together.
    for (int32_t i = 0; i < kTrail; ++i) {
      const AnagramItemTask::TrailPosition& p = task.GetTrailPosition(i);
      EXPECT_EQ(p.y, p.x == -1.0f ? -2.0f : 10.0f * p.x) << c.what << " sample " << i;
    }
  }
}

TEST(AnagramItemCommands, ApplyWritesEveryFieldAndAddsTheTimeStepOnTheNextWindowFrame) {
  PosterScope scope;
  AnagramItemTask task(nullptr);
  AnagramItemParams params;
  params.task = &task;
  params.visible = 1;
  params.in_view = 0;
  params.trail = 1;
  params.push = 1;
  params.x = 12.0f;
  params.y = -34.0f;
  params.scale = 1.5f;
  params.picture = 6;
  params.character = u'ア';
  params.time_step = 0.25f;
  params.angle = -1.5f;
  params.horizontal_scale = -1.0f;
  params.vertical_scale = 1.0f;

  ASSERT_TRUE(PostApplyAnagramItemParams(params));
  params.push = 0;
  params.x = 13.0f;
  params.time_step = 0.5f;
  ASSERT_TRUE(PostApplyAnagramItemParams(params));  // a copy was taken: the first record stays as it was
  EXPECT_EQ(scope.poster.size(), 2u);
  EXPECT_EQ(task.GetVisible(), 0u) << "nothing runs before the window frame";

  scope.poster.RunAll();
  EXPECT_EQ(task.GetVisible(), 1u);
  EXPECT_EQ(task.GetInView(), 0u);
  EXPECT_EQ(task.GetTrail(), 1u);
  EXPECT_EQ(TrailXs(task), Trail({13.0f}, 0.0f));  // pushed by the first, overwritten by the second
  EXPECT_EQ(task.GetTrailPosition(kTrail - 1).y, -34.0f);
  EXPECT_EQ(TrailScales(task), Trail({1.5f}, 1.0f));
  EXPECT_EQ(task.GetPicture(), 6u);
  EXPECT_EQ(task.GetCharacter(), u'ア');
  EXPECT_EQ(task.GetAngle(), -1.5f);
  EXPECT_EQ(task.GetHorizontalScale(), -1.0f);
  EXPECT_EQ(task.GetVerticalScale(), 1.0f);
  EXPECT_EQ(task.GetElapsedTime(), 0.75f);
}

TEST(AnagramItemCommands, InitSetsTheResourcesAndAFlatTrailAtTheEntrysPosition) {
  PosterScope scope;
  AnagramItemTask task(nullptr);
  task.PushTrailPosition(1.0f, 1.0f, 1);
  task.PushTrailScale(3.0f, 1);
  task.AddTime(2.0f);
  AnagramItemInit init;
  init.task = &task;
  init.resource_file = reinterpret_cast<Kt2ResourceFile*>(0x1000);
  init.item_shader = reinterpret_cast<Kt2PixelShader*>(0x2000);
  init.font_shader = reinterpret_cast<Kt2PixelShader*>(0x3000);
  init.layer_font_shader = reinterpret_cast<Kt2PixelShader*>(0x4000);
  init.font_slot = 3;
  init.x = -500.0f;
  init.y = 250.0f;
  init.picture = 4;
  init.character = u'Z';
  init.angle = 0.5f;
  init.horizontal_scale = 1.0f;
  init.vertical_scale = -1.0f;
  ASSERT_TRUE(PostInitAnagramItemTask(init));
  scope.poster.RunAll();

  EXPECT_EQ(task.GetResourceFile(), init.resource_file);
  EXPECT_EQ(task.GetItemShader(), init.item_shader);
  EXPECT_EQ(task.GetFontShader(), init.font_shader);
  EXPECT_EQ(task.GetLayerFontShader(), init.layer_font_shader);
  EXPECT_EQ(task.GetFontSlot(), 3u);
  EXPECT_EQ(TrailXs(task), Trail({}, -500.0f));
  for (int32_t i = 0; i < kTrail; ++i) EXPECT_EQ(task.GetTrailPosition(i).y, 250.0f) << i;
  EXPECT_EQ(TrailScales(task), Trail({}, 1.0f));
  EXPECT_EQ(task.GetPicture(), 4u);
  EXPECT_EQ(task.GetCharacter(), u'Z');
  EXPECT_EQ(task.GetAngle(), 0.5f);
  EXPECT_EQ(task.GetVerticalScale(), -1.0f);
  // What the command does not name stays.
  EXPECT_EQ(task.GetVisible(), 0u);
  EXPECT_EQ(task.GetElapsedTime(), 2.0f);
}

TEST(AnagramItemCommands, ARecordWithoutATaskIsPostedAndChangesNothing) {
  PosterScope scope;
  AnagramItemParams params;
  params.visible = 1;
  AnagramItemInit init;
  init.font_slot = 3;
  EXPECT_TRUE(PostApplyAnagramItemParams(params));
  EXPECT_TRUE(PostInitAnagramItemTask(init));
  EXPECT_EQ(scope.poster.size(), 2u);
  scope.poster.RunAll();  // no task to write to: nothing happens, nothing crashes
  EXPECT_EQ(scope.poster.size(), 0u);
}

}  // namespace
