// One debate statement on a board: what its record turns on, when it can be
// hit, and how it flies, is hit, shatters and crumbles at the debate speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fake_statement_sprites.h"
#include "trial/debate_statement.h"
#include "trial/statement_board.h"
#include "trial/trial_debate_statements.h"

namespace {

using q7test::FakeBoardHost;
using q7test::FakeStatementSprites;

class DebateStatementTest : public ::testing::Test {
 protected:
  DebateStatementTest() : board_(sprites_, host_) {
    MakeDebateStatementText(u"ABC[DE]FGHIJ", kDebateTagPlain, kDebateTagWeak, 0, &text_);
    record_.lifetime = 60;
    record_.statement_id = 7;
    record_.camera = 0;
    record_.weak_spot = 1;  // "E"
    record_.end_value = 3;
  }
  DebateStatement& Add() {
    const int32_t slot = board_.Add(1, &text_, &record_);
    EXPECT_GE(slot, 0);
    return *board_.Get(slot);
  }
  FakeStatementSprites::Sprite& SpriteOf(const DebateStatement& s) { return sprites_.At(s.sprite); }
  // Steps the board at a speed until the slot is empty (at most `limit` frames): the frames it took.
  int32_t FramesUntilGone(int32_t slot, float speed, int32_t limit = 1000) {
    for (int32_t frame = 1; frame <= limit; ++frame) {
      board_.SetSpeed(speed);
      board_.Update();
      if (board_.Get(slot) == nullptr) return frame;
    }
    return -1;
  }

  FakeStatementSprites sprites_;
  FakeBoardHost host_;
  StatementBoard board_;
  DebateStatementText text_;
  DebateStatementRecord record_;
};

TEST_F(DebateStatementTest, RecordTurnsOnItsLook) {
  struct Case {
    uint8_t mode_3d, text_type;
    int32_t effect;
    float extrude;
    int32_t draw_3d, depth_test, facing, view_space, extrude_on, follow, fill_tag, corners, outlines;
  };
  const Case cases[] = {
      {0, 0, 0, 2.0f, 0, 0, 0, 0, 0, 0, -1, 0, 0},
      {1, 0, 5, 2.0f, 1, 1, 0, 0, 1, 1, -1, 1, 0},
      {2, kDebateTextShout, 17, 0.0f, 1, 1, 1, 0, 0, 1, 32, 0, 1},
      {3, kDebateTextSecondStyle, 1, 1.0f, 1, 0, 0, 1, 1, 0, 52, 0, 1},
      {4, 0, 21, 0.0f, 1, 0, 1, 1, 0, 0, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int32_t(c.mode_3d));
    record_.mode_3d = c.mode_3d;
    record_.effect = c.effect;
    record_.extrude_depth = c.extrude;
    record_.priority = 20.5f;
    record_.loop = 1;
    record_.colors[0] = 0x11;
    record_.colors[3] = 0x44;
    text_.type = c.text_type;
    DebateStatement& s = Add();
    const DebateSpriteLook& look = SpriteOf(s).look;
    EXPECT_EQ(look.draw_3d, c.draw_3d);
    EXPECT_EQ(look.depth_test, c.depth_test);
    EXPECT_EQ(look.facing, c.facing);
    EXPECT_EQ(look.view_space, c.view_space);
    EXPECT_EQ(look.extrude, c.extrude_on);
    EXPECT_EQ(s.followSpeaker, c.follow);
    EXPECT_EQ(look.fill_tag, c.fill_tag);
    EXPECT_EQ(look.second_style, c.text_type == kDebateTextSecondStyle ? 1 : 0);
    EXPECT_EQ(look.corner_colors, c.corners);
    EXPECT_EQ(look.corners[3], c.corners != 0 ? 0x44u : 0u);
    EXPECT_EQ(look.outline_colors, c.outlines);
    EXPECT_EQ(look.glow, c.outlines);
    EXPECT_FLOAT_EQ(SpriteOf(s).anime.sway, c.outlines != 0 ? 15.0f : 0.0f);
    EXPECT_EQ(SpriteOf(s).anime.shout, c.text_type == kDebateTextShout ? 1 : 0);
    EXPECT_EQ(SpriteOf(s).anime.loop_mode, 2);  // loop code 1
    EXPECT_EQ(look.priority, 120);
    EXPECT_EQ(SpriteOf(s).anime_started, 1);
  }
}

TEST_F(DebateStatementTest, HittableOnlyWhenEveryRuleAllows) {
  struct Case {
    const char* name;
    float elapsed, hittable_from, alpha;
    DebateAnimeState anime;
    bool hittable;
  };
  const Case cases[] = {
      {"after four frames", 5.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 0}, true},
      {"four frames", 4.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 0}, false},
      {"before its time", 9.0f, 10.0f, 1.0f, {1, 3.0f, 2.0f, 0}, false},
      {"at its time", 10.0f, 10.0f, 1.0f, {1, 3.0f, 2.0f, 0}, true},
      {"invisible", 9.0f, 0.0f, 0.0f, {1, 3.0f, 2.0f, 0}, false},
      {"animation not started", 9.0f, 0.0f, 1.0f, {1, -1.0f, 0.0f, 0}, false},
      {"growing in", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 11}, false},
      {"shrinking in", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 12}, false},
      {"per-character scale-in", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 21}, false},
      {"growing out", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 37}, false},
      {"per-character exit", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 45}, false},
      {"another effect", 9.0f, 0.0f, 1.0f, {1, 3.0f, 2.0f, 13}, true},
      {"no animation", 9.0f, 0.0f, 1.0f, {0, -1.0f, 5.0f, 11}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record_.hittable_from = int32_t(c.hittable_from);
    DebateStatement& s = Add();
    s.elapsed = c.elapsed;
    SpriteOf(s).alpha = c.alpha;
    SpriteOf(s).anime_state = c.anime;
    EXPECT_EQ(s.IsHittable(), c.hittable);
    s.ExitFade();
    EXPECT_FALSE(s.IsHittable());  // only while active
  }
}

TEST_F(DebateStatementTest, SameTimeIsTestedOnce) {
  DebateStatement& s = Add();
  s.elapsed = 10.0f;
  SpriteOf(s).hit_character = 4;
  const float a[2] = {1, 2}, b[2] = {3, 4};
  DebateHit hit;
  EXPECT_TRUE(s.HitSegment(a, b, 5.0f, &hit));
  EXPECT_EQ(hit.character, 4);
  EXPECT_EQ(hit.tag, kDebateTagWeak);
  EXPECT_FALSE(s.HitSegment(a, b, 5.0f, &hit));
  EXPECT_FALSE(s.HitPoint(a, 5.0f, &hit));
  EXPECT_LT(s.HitNearest(a, 10.0f, 5.0f, &hit), 0.0f);
  EXPECT_TRUE(s.HitPoint(a, 6.0f, &hit));
  for (int32_t k = 0; k < 2; ++k) EXPECT_TRUE(s.HitSegment(a, b, -1.0f, &hit));
}

// Flying: the statement ends when its lifetime has passed at the debate's
// speed and its animation has ended; copies report the end value once.
TEST_F(DebateStatementTest, FliesForItsLifetimeAtEachSpeed) {
  struct Case {
    float speed;
    int32_t frames;
  };
  for (const Case c : {Case{1.0f, 60}, Case{2.0f, 30}, Case{0.1f, 600}}) {
    SCOPED_TRACE(c.speed);
    const int32_t first = board_.Add(1, &text_, &record_);
    const int32_t copy = board_.Add(1, &text_, &record_);
    int32_t end_sum = 0;
    int32_t frames = 0;
    while (board_.Get(first) != nullptr && frames < 1000) {
      board_.SetSpeed(c.speed);
      board_.Update();
      end_sum += board_.GetEndSum();
      ++frames;
    }
    EXPECT_NEAR(frames, c.frames, 1);
    EXPECT_EQ(board_.Get(copy), nullptr);
    EXPECT_EQ(end_sum, 3);
    EXPECT_FLOAT_EQ(sprites_.sprites.back().play_speed, c.speed);
  }
  // A statement whose animation still runs stays past its lifetime.
  DebateStatement& s = Add();
  SpriteOf(s).anime_ended = 0;
  EXPECT_EQ(FramesUntilGone(s.slot, 1.0f, 100), -1);
}

TEST_F(DebateStatementTest, ExitsAtEachSpeed) {
  enum Exit { kRed, kFade, kSpots, kSpotsSecond, kShatter };
  struct Case {
    Exit exit;
    float speed;
    int32_t frames;  // updates until the board lets it go
  };
  const Case cases[] = {
      {kRed, 1.0f, 31},   {kRed, 2.0f, 16},   {kRed, 0.1f, 301},  {kFade, 1.0f, 32},   {kFade, 2.0f, 17},
      {kFade, 0.1f, 302}, {kSpots, 0.1f, 1},  {kSpotsSecond, 2.0f, 1}, {kShatter, 1.0f, 1},
  };
  const float point[2] = {300.0f, 400.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int32_t(c.exit) << " at " << c.speed);
    DebateStatement& s = Add();
    FakeStatementSprites::Sprite& sprite = SpriteOf(s);
    sprite.anime_ended = 0;
    sprite.stop_value = 1.0f;
    const int32_t slot = s.slot;
    switch (c.exit) {
      case kRed: board_.ExitRed(slot); break;
      case kFade: board_.ExitFade(slot); break;
      case kSpots: board_.ExitShatterSpots(slot, point); break;
      case kSpotsSecond: board_.ExitShatterSpotsSecond(slot, point); break;
      case kShatter: board_.ExitShatter(slot, point); break;
    }
    EXPECT_NEAR(FramesUntilGone(slot, c.speed), c.frames, 1);
    EXPECT_EQ(sprite.released, 1);
    if (c.exit == kRed) {
      ASSERT_EQ(sprite.flashes.size(), 1u);
      EXPECT_EQ(sprite.flashes[0].kind, 4);
      EXPECT_EQ(sprite.flashes[0].frames, 30);
    }
    if (c.exit == kFade) {
      ASSERT_EQ(sprite.flashes.size(), 1u);
      EXPECT_EQ(sprite.flashes[0].kind, 3);
    }
    if (c.exit == kSpots || c.exit == kSpotsSecond) {
      // Every character, the weak spot ("D", "E") slowly.
      ASSERT_EQ(sprite.breaks.size(), 10u);
      for (const auto& b : sprite.breaks) {
        const bool weak = b.character == 3 || b.character == 4;
        EXPECT_FLOAT_EQ(b.force, weak ? 5.0f : 30.0f);
        EXPECT_EQ(b.frames, weak ? 120 : 30);
        EXPECT_FLOAT_EQ(b.point[0], 300.0f);
      }
    }
    if (c.exit == kShatter) {
      ASSERT_EQ(sprite.breaks.size(), 1u);
      EXPECT_EQ(sprite.breaks[0].character, -1);
      EXPECT_FLOAT_EQ(sprite.breaks[0].point[1], 400.0f);
    }
  }
}

TEST_F(DebateStatementTest, ExitsOnlyFromTheActiveState) {
  DebateStatement& s = Add();
  const float point[2] = {1, 1};
  s.ExitRed();
  s.ExitFade();
  s.ExitShatter(point);
  s.ExitShatterSpots(point);
  EXPECT_EQ(s.state, DebateStatement::kExitRed);
  s.Crumble(point, 5);
  EXPECT_EQ(s.breakProgress, 0);
}

TEST_F(DebateStatementTest, CrumblesFromBothEndsToTheMiddle) {
  struct Case {
    int32_t break_length;
    std::vector<int32_t> hits;  // amounts
    std::vector<int32_t> broken;
    int32_t state;
  };
  const Case cases[] = {
      {1, {1}, {}, DebateStatement::kExitShatter},
      {4, {1}, {0, 1, 9}, DebateStatement::kActive},
      {4, {1, 2}, {0, 1, 9, 2, 3, 7, 8}, DebateStatement::kActive},
      {4, {1, 2, 1}, {0, 1, 9, 2, 3, 7, 8}, DebateStatement::kExitShatter},
      {10, {1}, {0}, DebateStatement::kActive},
  };
  const float point[2] = {50, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.break_length);
    record_.break_length = c.break_length;
    DebateStatement& s = Add();
    for (int32_t amount : c.hits) s.Crumble(point, amount);
    EXPECT_EQ(sprites_.BrokenChars(s.sprite), c.broken);
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(SpriteOf(s).flashes.size(), size_t(c.hits.size()) - (c.state == DebateStatement::kActive ? 0 : 1));
  }
}

// A shout stays until it is shot; with the silencing skill it breaks when it
// has been up for 30 frames of debate time, whatever the speed.
TEST_F(DebateStatementTest, ShoutBreaksByTheSkillAtEachSpeed) {
  MakeDebateStatementText(u"[SHOUT]ing", kDebateTagPlain, kDebateTagShout, kDebateTextShout, &text_);
  record_.lifetime = 10000;
  struct Case {
    bool skill;
    float speed;
    int32_t frames;  // until broken, -1 never
  };
  for (const Case c : {Case{false, 1.0f, -1}, Case{true, 1.0f, 30}, Case{true, 2.0f, 15}, Case{true, 0.1f, 300}}) {
    SCOPED_TRACE(testing::Message() << c.skill << " at " << c.speed);
    host_.silent_voice = c.skill;
    host_.shout_broken = 0;
    DebateStatement& s = Add();
    int32_t frames = -1;
    for (int32_t f = 1; f <= 400 && frames < 0; ++f) {
      board_.SetSpeed(c.speed);
      board_.Update();
      if (s.breakProgress > 0) frames = f;
    }
    if (c.frames < 0) {
      EXPECT_EQ(frames, -1);
      EXPECT_TRUE(s.HasTag(kDebateTagShout));
      continue;
    }
    EXPECT_NEAR(frames, c.frames, 1);
    EXPECT_EQ(host_.shout_broken, 1);
    EXPECT_FALSE(s.HasTag(kDebateTagShout));
    EXPECT_EQ(sprites_.BrokenChars(s.sprite), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Then it shrinks to half in 10 plain frames.
    for (int32_t f = 0; f < 10; ++f) board_.Update();
    EXPECT_FLOAT_EQ(SpriteOf(s).scale[0], 0.5f);
    board_.DeleteAll();
  }
}

TEST_F(DebateStatementTest, ShoutDamageShrinksThenBreaks) {
  MakeDebateStatementText(u"[AB]c", kDebateTagPlain, kDebateTagShout, kDebateTextShout, &text_);
  record_.break_length = 4;
  DebateStatement& s = Add();
  const int32_t copy = board_.Add(1, &text_, &record_);
  const float point[2] = {5, 5};
  EXPECT_EQ(board_.DamageShout(s.slot, point, 2), 0);
  for (int32_t f = 0; f < 10; ++f) board_.Update();
  EXPECT_FLOAT_EQ(SpriteOf(s).scale[1], 0.75f);
  EXPECT_EQ(board_.Get(copy)->breakProgress, 2);
  EXPECT_EQ(board_.DamageShout(copy, point, 2), 1);
  EXPECT_EQ(sprites_.BrokenChars(s.sprite), (std::vector<int32_t>{0, 1}));
}

TEST_F(DebateStatementTest, WeakSpotPositionAndSegments) {
  DebateStatement& s = Add();
  float position[2];
  EXPECT_FALSE(s.GetWeakSpotPosition(position));  // not hittable yet
  s.elapsed = 10.0f;
  ASSERT_TRUE(s.GetWeakSpotPosition(position));
  EXPECT_FLOAT_EQ(position[0], 180.0f);  // "E", the fifth character
  EXPECT_TRUE(s.GetFirstLineCentre(position));
  EXPECT_FLOAT_EQ(position[0], 180.0f);  // tagged characters 3 and 4: the second
  const float from[2] = {180.0f, 0.0f}, to[2] = {180.0f, 50.0f}, near[2] = {185.0f, 100.0f};
  EXPECT_FALSE(s.WeakSpotOnSegment(-1, from, to, 49.0f));
  EXPECT_TRUE(s.WeakSpotOnSegment(-1, from, to, 50.0f));
  EXPECT_TRUE(s.WeakSpotOnSegment(4, from, to, 50.0f));
  EXPECT_FALSE(s.WeakSpotOnSegment(3, from, to, 50.0f));
  EXPECT_TRUE(s.WeakSpotNearPoint(4, near, 5.0f));
  EXPECT_FALSE(s.WeakSpotNearPoint(4, near, 4.9f));
  record_.weak_spot = -1;
  DebateStatement& none = Add();
  none.elapsed = 10.0f;
  EXPECT_FALSE(none.GetWeakSpotPosition(position));
}

TEST_F(DebateStatementTest, ScrumStatementsByLanguage) {
  struct Case {
    int32_t language, plate_kind, side, plate;
    float anime_scale, plate_scale, second_size;
  };
  const Case cases[] = {
      {1, 1, 0, 1, 1.0f, 1.2f, 0.8f},     {1, 7, 3, 5, 1.0f, 0.8f, 0.8f},
      {2, 1, 1, 4, 0.8f, 1.44f, 0.96f},   {3, -2, 0, 0, 0.8f, 0.96f, 0.96f},
  };
  const PackageIndex* plates[6];
  alignas(16) static unsigned char plate_bytes[6][16];  // only compared, never read
  for (int32_t i = 0; i < 6; ++i) {
    plates[i] = reinterpret_cast<const PackageIndex*>(plate_bytes[i]);
    board_.plates.packages[i] = plates[i];
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    host_.language = c.language;
    DebateScrumRecord scrum;
    scrum.plate_kind = c.plate_kind;
    scrum.side = c.side;
    scrum.lifetime = 90;
    const int32_t slot = board_.AddScrum(1, &text_, &scrum, 1);
    ASSERT_GE(slot, 0);
    DebateStatement& s = *board_.Get(slot);
    FakeStatementSprites::Sprite& sprite = SpriteOf(s);
    EXPECT_EQ(sprite.plate, plates[c.plate]);
    EXPECT_FLOAT_EQ(sprite.plate_scale, c.plate_scale);
    EXPECT_FLOAT_EQ(sprite.plate_second_size, c.second_size);
    EXPECT_FLOAT_EQ(sprite.anime.setup.scale[0], c.anime_scale);
    EXPECT_EQ(sprite.look.visible, 1);
    EXPECT_EQ(sprite.look.priority, 100);
    // The highlight re-tags plain and weak text.
    EXPECT_EQ(sprite.tags[0], kDebateTagHighlightPlain);
    EXPECT_EQ(sprite.tags[3], kDebateTagHighlightWeak);
    EXPECT_EQ(sprite.anime.swap, 1);
  }
}

TEST_F(DebateStatementTest, ScrumCrumbleBreaksEveryCopyFromTheCentre) {
  DebateScrumRecord scrum;
  scrum.statement_id = 4;
  const int32_t a = board_.AddScrum(1, &text_, &scrum, 0);
  const int32_t b = board_.AddScrum(1, &text_, &scrum, 0);
  const float point[2] = {0, 0};
  EXPECT_EQ(board_.CrumbleScrum(a, point, 1), 1);
  EXPECT_EQ(board_.Get(b)->state, DebateStatement::kExitShatterCentre);
  board_.Update();
  EXPECT_EQ(board_.Get(a), nullptr);
  EXPECT_EQ(sprites_.At(0).breaks.size(), 1u);  // the whole text from the centre
  EXPECT_FLOAT_EQ(sprites_.At(0).breaks[0].point[0], 100.0f);
}

}  // namespace

namespace {

TEST(DebateStatementTextTest, ParsedStatementBecomesATextBlock) {
  auto statement = std::make_unique<TrialStatement>();
  const char16_t line[] = u"Go!";
  for (int32_t i = 0; i < 4; ++i) {
    statement->text[i] = line[i];
    statement->colour[i] = uint8_t(24 + 4 * (i % 2));
    statement->font_slot[i] = int8_t(i == 1 ? -1 : 2);
    statement->size[i] = 1.5f;
  }
  DebateStatementText block;
  MakeDebateStatementText(*statement, kDebateTextShout, &block);
  EXPECT_EQ(block.length, 3);
  EXPECT_EQ(block.type, kDebateTextShout);
  EXPECT_EQ(std::u16string(block.text), u"Go!");
  EXPECT_EQ((std::vector<uint8_t>(block.tags, block.tags + 3)), (std::vector<uint8_t>{24, 28, 24}));
  EXPECT_EQ((std::vector<uint8_t>(block.fonts, block.fonts + 3)), (std::vector<uint8_t>{2, 0, 2}));  // none: font 0
  EXPECT_FLOAT_EQ(block.scales[2], 1.5f);
  // A line without its terminator is cut at the block's capacity.
  std::fill(std::begin(statement->text), std::end(statement->text), u'x');
  MakeDebateStatementText(*statement, 0, &block);
  EXPECT_EQ(block.length, DebateStatementText::kCapacity - 1);
  EXPECT_EQ(block.text[block.length], 0);
}

}  // namespace
