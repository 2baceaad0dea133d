// The hit reactions against a recording trial HUD and sound calls: the
// cooldown and the three slots, each kind's sounds and HUD calls, and the
// owner's hand-over of a done reaction.
#include "trial/hit_reactions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace hit_reactions_test {

namespace {

struct RecordingHud final : TrialHudLink {
  void SetWeapon(int32_t kind, float speed) override { calls.push_back("weapon " + Text(kind, speed)); }
  void PlayDebateEffect(int32_t type, const float position[2], int32_t index) override {
    calls.push_back("effect " + std::to_string(type) + " " + Text(index, position[0]) + " " + Text(0, position[1]));
  }
  int32_t IsDebateEffectDone(int32_t index) override { return done.count(index) != 0 ? 1 : 0; }
  static std::string Text(int32_t n, float f) { return std::to_string(n) + " " + std::to_string(int32_t(f)); }

  std::vector<std::string> calls;
  std::set<int32_t> done;
};

struct RecordingSounds final : TrialSoundCalls {
  void PlaySe(const char* cue) override { played.emplace_back(cue); }
  bool IsSePlaying(const char* cue) const override { return playing.count(cue) != 0; }
  std::vector<std::string> played;
  std::set<std::string> playing;
};

constexpr float kPoint[2] = {640.0f, 300.0f};

class HitReactionsTest : public ::testing::Test {
 protected:
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) reactions_.Update(hud_, sounds_);
  }
  RecordingHud hud_;
  RecordingSounds sounds_;
  HitReactions reactions_;
};

TEST_F(HitReactionsTest, ACooldownAndThreeSlotsLimitTheHits) {
  EXPECT_EQ(reactions_.Add(0, kPoint), 0);
  Frames(4);
  EXPECT_EQ(reactions_.Add(0, kPoint), -1) << "within 5 frames of the last";
  Frames(1);
  EXPECT_EQ(reactions_.Add(2, kPoint), 1);
  Frames(5);
  EXPECT_EQ(reactions_.Add(1, kPoint), 2);
  Frames(5);
  EXPECT_EQ(reactions_.Add(3, kPoint), -1) << "all three slots are taken";
  EXPECT_EQ(reactions_.Add(4, kPoint), -1) << "no such kind";
  EXPECT_EQ(reactions_.GetCount(), 3);

  // Slot 1 is handed over by its owner and goes at the next frame; slot 1 is free again.
  hud_.done = {0, 1, 2};
  Frames(1);
  float point[2] = {};
  EXPECT_EQ(reactions_.FirstDone(point), 0);
  EXPECT_EQ(point[0], kPoint[0]);
  reactions_.Get(1)->active = 0;
  Frames(1);
  EXPECT_EQ(reactions_.Get(1), nullptr);
  EXPECT_EQ(reactions_.Add(0, kPoint), 1);
  EXPECT_FALSE(reactions_.NoneActive());
  reactions_.Get(1)->kind = 9;  // written past Add's check: it ends quietly
  const size_t calls = hud_.calls.size();
  Frames(1);
  EXPECT_EQ(reactions_.Get(1), nullptr);
  EXPECT_EQ(hud_.calls.size(), calls);
  reactions_.Get(0)->active = reactions_.Get(2)->active = 0;
  EXPECT_TRUE(reactions_.NoneActive());
  EXPECT_EQ(reactions_.FirstDone(point), -1);
  EXPECT_EQ(reactions_.Get(3), nullptr);
}

TEST_F(HitReactionsTest, EachKindPlaysItsSoundsAndItsMark) {
  struct Case {
    int32_t kind;
    bool already_playing;
    std::vector<std::string> first, last;  // sounds at the start and when the mark is done
  };
  const Case cases[] = {
      {0, false, {"Q7_SE_304"}, {}},
      {1, false, {"Q7_SE_351"}, {}},
      {1, true, {}, {}},  // never over itself
      {2, false, {"Q7_SE_350"}, {}},
      {3, false, {"Q7_SE_352"}, {"Q7_SE_353"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.already_playing ? " while its sound plays" : ""));
    HitReactions reactions;
    hud_ = {};
    sounds_ = {};
    if (c.already_playing) sounds_.playing.insert("Q7_SE_351");
    ASSERT_EQ(reactions.Add(c.kind, kPoint), 0);
    reactions.Update(hud_, sounds_);
    EXPECT_EQ(sounds_.played, c.first);
    EXPECT_EQ(hud_.calls, (std::vector<std::string>{"weapon " + RecordingHud::Text(c.kind, 2.0f),
                                                     "effect 14 0 640 0 300"}));
    reactions.Update(hud_, sounds_);
    EXPECT_EQ(reactions.Get(0)->done, 0) << "waits for the mark";
    EXPECT_EQ(sounds_.played, c.first);
    hud_.done = {0};
    reactions.Update(hud_, sounds_);
    EXPECT_EQ(reactions.Get(0)->done, 1);
    EXPECT_EQ(reactions.Get(0)->step, HitReaction::kIdle);
    std::vector<std::string> all = c.first;
    all.insert(all.end(), c.last.begin(), c.last.end());
    EXPECT_EQ(sounds_.played, all);
    reactions.Update(hud_, sounds_);
    EXPECT_EQ(sounds_.played, all) << "a done reaction stays quiet until its owner takes it";
    EXPECT_EQ(hud_.calls.size(), 2u);
  }
}

}  // namespace

}  // namespace hit_reactions_test
