// The statement board: slots, copies, the hit queries, the trial manager's
// board and its stop, the plates, and the weak-spot markers.
#include <gtest/gtest.h>

#include <vector>

#include "fake_statement_sprites.h"
#include "trial/saiban_statement_board.h"
#include "trial/statement_board.h"
#include "trial/weak_spot_markers.h"

namespace {

using q7test::FakeBoardHost;
using q7test::FakeStatementSprites;

class StatementBoardTest : public ::testing::Test {
 protected:
  StatementBoardTest() : board_(sprites_, host_) {
    MakeDebateStatementText(u"AB[CD]E", kDebateTagPlain, kDebateTagWeak, 0, &text_);
    record_.lifetime = 1000;
    record_.weak_spot = 0;
  }
  // A hittable statement of an id on a camera.
  int32_t AddHittable(int32_t id, int32_t camera, float priority = 0.0f) {
    DebateStatementRecord& r = records_.emplace_back(record_);
    r.statement_id = id;
    r.camera = camera;
    r.priority = priority;
    const int32_t slot = board_.Add(1, &text_, &r);
    EXPECT_GE(slot, 0);
    board_.Get(slot)->elapsed = 10.0f;
    return slot;
  }
  FakeStatementSprites::Sprite& SpriteAt(int32_t slot) { return sprites_.At(board_.Get(slot)->sprite); }

  FakeStatementSprites sprites_;
  FakeBoardHost host_;
  StatementBoard board_;
  DebateStatementText text_;
  DebateStatementRecord record_;
  std::vector<DebateStatementRecord> records_;  // reserved: the statements keep pointers into it

  void SetUp() override { records_.reserve(StatementBoard::kSlots); }
};

TEST_F(StatementBoardTest, HundredSlotsThenRefused) {
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) EXPECT_EQ(board_.Add(1, &text_, &record_), i);
  EXPECT_EQ(board_.Add(1, &text_, &record_), -1);
  EXPECT_EQ(board_.GetStarted(), StatementBoard::kSlots);
  EXPECT_EQ(sprites_.sprites.size(), size_t(StatementBoard::kSlots));
  // A sprite that cannot be made leaves the slot free.
  board_.DeleteAll();
  sprites_.refuse_create = true;
  EXPECT_EQ(board_.Add(1, &text_, &record_), -1);
  EXPECT_EQ(board_.Get(0), nullptr);
  EXPECT_EQ(board_.Get(-1), nullptr);
  EXPECT_EQ(board_.Get(100), nullptr);
  EXPECT_EQ(board_.Add(1, nullptr, &record_), -1);
}

// Copies (same id, same camera) count once and are acted on together; the
// same id on another camera is another statement.
TEST_F(StatementBoardTest, CopiesAreListedOnceAndActedOnTogether) {
  const int32_t a = AddHittable(5, 0), copy = AddHittable(5, 0), other_camera = AddHittable(5, -1);
  const int32_t unnamed1 = AddHittable(-1, 0), unnamed2 = AddHittable(-1, 0);
  for (int32_t slot : {a, copy, other_camera, unnamed1, unnamed2}) SpriteAt(slot).hit_character = 2;
  EXPECT_TRUE(board_.HasCopy(a));
  EXPECT_FALSE(board_.HasCopy(other_camera));

  int32_t slots[StatementBoard::kListCapacity];
  float centres[StatementBoard::kListCapacity][2];
  ASSERT_EQ(board_.ListTargets(slots, centres), 4);
  EXPECT_EQ((std::vector<int32_t>(slots, slots + 4)), (std::vector<int32_t>{a, other_camera, unnamed1, unnamed2}));
  EXPECT_FLOAT_EQ(centres[0][0], 140.0f);  // between the first and the fifth character

  int32_t characters[StatementBoard::kListCapacity];
  uint8_t tags[StatementBoard::kListCapacity];
  float points[StatementBoard::kListCapacity][2];
  const float from[2] = {10, 10}, to[2] = {20, 20};
  ASSERT_EQ(board_.HitSegment(slots, characters, tags, points, from, to, 1.0f), 3);
  EXPECT_EQ(slots[0], a);
  EXPECT_EQ(slots[1], other_camera);
  EXPECT_EQ(characters[0], 2);
  EXPECT_EQ(tags[0], kDebateTagWeak);
  EXPECT_EQ(board_.Get(copy)->lastHitTime, -1.0f);  // its copy won first

  // A camera the courtroom does not have is skipped.
  const int32_t missing = AddHittable(6, 2);
  SpriteAt(missing).hit_character = 0;
  EXPECT_EQ(board_.HitSegment(nullptr, nullptr, nullptr, nullptr, from, to, -1.0f), 3);

  board_.ExitRed(copy);
  EXPECT_EQ(board_.Get(a)->state, DebateStatement::kExitRed);
  EXPECT_EQ(board_.Get(copy)->state, DebateStatement::kExitRed);
  EXPECT_EQ(board_.Get(other_camera)->state, DebateStatement::kActive);
  board_.Flash(other_camera);
  EXPECT_EQ(SpriteAt(other_camera).flashes.size(), 1u);
  EXPECT_TRUE(SpriteAt(a).flashes.empty());
}

TEST_F(StatementBoardTest, HitNearestKeepsTheNearestCopy) {
  const int32_t far = AddHittable(5, 0), near = AddHittable(5, 0), alone = AddHittable(6, 0);
  SpriteAt(far).hit_character = SpriteAt(near).hit_character = SpriteAt(alone).hit_character = 1;
  SpriteAt(far).hit_distance = 9.0f;
  SpriteAt(near).hit_distance = 4.0f;
  SpriteAt(alone).hit_distance = 1.0f;
  int32_t slots[StatementBoard::kListCapacity];
  const float point[2] = {5, 5};
  ASSERT_EQ(board_.HitNearest(slots, nullptr, nullptr, nullptr, point, 30.0f, -1.0f), 2);
  EXPECT_EQ(slots[0], near);
  EXPECT_EQ(slots[1], alone);
}

// PickAt: words that matter (tags 28-31) beat plain text whatever the
// priority; among equal weights the higher priority, then the later slot.
TEST_F(StatementBoardTest, PickAtWeighsTagsThenPriority) {
  struct Hit {
    int32_t character;  // of "ABCDE": 2 and 3 weak
    float priority;
  };
  struct Case {
    const char* name;
    Hit first, second;
    int32_t picked;  // 0 first, 1 second, -1 none
  };
  const Case cases[] = {
      {"weak beats plain of higher priority", {2, 1.0f}, {0, 50.0f}, 0},
      {"weak beats plain before it", {0, 50.0f}, {3, 1.0f}, 1},
      {"weak of higher priority", {2, 9.0f}, {3, 8.0f}, 0},
      {"equal: the later slot", {2, 8.0f}, {3, 8.9f}, 1},
      {"plain of higher priority", {0, 3.0f}, {1, 2.0f}, 0},
      {"one missed", {-1, 3.0f}, {1, 2.0f}, 1},
      {"nothing hit", {-1, 3.0f}, {-1, 2.0f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board_.DeleteAll();
    const int32_t slots[2] = {AddHittable(1, 0, c.first.priority), AddHittable(2, 0, c.second.priority)};
    SpriteAt(slots[0]).hit_character = c.first.character;
    SpriteAt(slots[1]).hit_character = c.second.character;
    StatementBoard::Pick pick;
    const float point[2] = {500, 500};
    ASSERT_EQ(board_.PickAt(point, -1.0f, &pick), c.picked >= 0);
    if (c.picked < 0) continue;
    EXPECT_EQ(pick.slot, slots[c.picked]);
    EXPECT_EQ(pick.character, c.picked == 0 ? c.first.character : c.second.character);
  }
  // Off every view only 2D statements are tried.
  board_.DeleteAll();
  const int32_t in_view = AddHittable(1, 0), flat = AddHittable(2, -2);
  SpriteAt(in_view).hit_character = SpriteAt(flat).hit_character = 2;
  StatementBoard::Pick pick;
  const float outside[2] = {-50, 500};
  ASSERT_TRUE(board_.PickAt(outside, -1.0f, &pick));
  EXPECT_EQ(pick.slot, flat);
}

TEST_F(StatementBoardTest, ShatterOldestTakesTheLongestFlying) {
  const int32_t young = AddHittable(1, 0), old = AddHittable(2, 0), tie = AddHittable(3, 0);
  board_.Get(old)->elapsed = board_.Get(tie)->elapsed = 50.0f;
  DebateStatementRecord flat = record_;
  const int32_t not_a_target = board_.Add(0, &text_, &flat);
  board_.Get(not_a_target)->elapsed = 90.0f;
  EXPECT_EQ(board_.ShatterOldest(), board_.Get(old));
  EXPECT_EQ(board_.Get(old)->state, DebateStatement::kExitShatter);
  EXPECT_EQ(board_.Get(young)->state, DebateStatement::kActive);
  EXPECT_EQ(board_.ShatterOldest(), board_.Get(tie));
}

// The trial manager's board stops when no statement waits in an exit; the
// second shatter request used to wait for ever and now shatters at once.
TEST_F(StatementBoardTest, ManagerBoardStopsAfterEveryExit) {
  struct Case {
    const char* name;
    int32_t exit;  // 0 none, 3 or 4 the shatter requests, 5 fade
    int32_t frames;  // updates after Stop until idle
  };
  const Case cases[] = {{"all active", 0, 1}, {"shatter", 3, 1}, {"second shatter", 4, 1}, {"fade", 5, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaibanStatementBoard manager(sprites_, host_);
    DebateStatementText block;
    manager.Start(&block);
    EXPECT_EQ(manager.Play(&text_, &record_), 1);
    EXPECT_EQ(manager.Play(&text_, &record_), 1);
    StatementBoard* statements = manager.GetBoard();
    ASSERT_NE(statements, nullptr);
    const float point[2] = {1, 1};
    if (c.exit == 3) statements->ExitShatterSpots(0, point);
    if (c.exit == 4) statements->ExitShatterSpotsSecond(0, point);
    if (c.exit == 5) statements->ExitFade(0);
    manager.Stop();
    int32_t frames = 0;
    while (!manager.IsIdle() && frames < 100) {
      manager.Update(1.0f);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(manager.GetBoard(), nullptr);
  }
}

TEST_F(StatementBoardTest, PlatesLoadOnceAndRelease) {
  board_.RequestPlates();
  board_.Update();
  EXPECT_EQ(host_.requests.size(), 1u);  // the rest count as requested in this stand-in
  EXPECT_EQ(board_.plates.state, 2);
  board_.RequestPlates();  // while loading: no new load
  EXPECT_EQ(board_.plates.state, 2);
  host_.loaded = true;
  board_.Update();
  EXPECT_EQ(board_.plates.state, 0);
  EXPECT_EQ(board_.GetPlate(6), nullptr);
  // A board that never asked for the plates leaves them to the one that did.
  { StatementBoard other(sprites_, host_); }
  EXPECT_TRUE(host_.releases.empty());
  board_.RequestPlates();
  board_.ReleasePlates();
  EXPECT_EQ(host_.releases.size(), size_t(StatementPlates::kCount));
}

TEST_F(StatementBoardTest, WeakSpotMarkersFollowTheirSpots) {
  WeakSpotMarkers markers(&board_);
  markers.SetEnabled(1);
  const int32_t a = AddHittable(1, 0), b = AddHittable(2, 0);
  SpriteAt(b).y = 300.0f;
  auto step = [&] {
    host_.effects.clear();
    markers.Update();
    std::vector<std::vector<float>> out;
    for (const auto& e : host_.effects) out.push_back({float(e.type), float(e.index), e.x, e.y});
    return out;
  };
  using Calls = std::vector<std::vector<float>>;
  EXPECT_EQ(step(), (Calls{{8, 0, 140, 100}, {8, 1, 140, 300}}));
  EXPECT_EQ(step(), (Calls{{9, 0, 140, 100}, {9, 1, 140, 300}}));
  // Off the screen: hidden where it was last, and the marker is free.
  SpriteAt(a).x = -200.0f;
  EXPECT_EQ(step(), (Calls{{10, 0, -160, 100}, {9, 1, 140, 300}}));
  EXPECT_EQ(markers.markers[0].slot, -1);
  SpriteAt(a).x = 100.0f;
  EXPECT_EQ(step(), (Calls{{8, 0, 140, 100}, {9, 1, 140, 300}}));
  // The statement gone, or the markers turned off: hidden.
  board_.DeleteAll();
  EXPECT_EQ(step(), (Calls{{10, 0, 140, 100}, {10, 1, 140, 300}}));
  EXPECT_TRUE(step().empty());
}

}  // namespace
