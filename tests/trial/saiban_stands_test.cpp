// The courtroom stands over real character models, objects and stage
// objects: the entries each layout builds, single moves (jumps, delays,
// shakes, eases) at the play speeds, the five performances at speeds 1, 2
// and 0.1, and a slot whose model is replaced.
#include "trial/saiban_stands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "kernel/random.h"
#include "shell/degree_math.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"

namespace {

constexpr int32_t kSeats = 17;  // characters 0-16 on seats 0-16
constexpr float kRing = 5.0f;
constexpr float kNear = 0.01f;

class SaibanStandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedRandom(7);
    charas_ = CharaModelManager::Create();
    objects_ = ObjModelManager::GetInstance();
    stage_ = BgModel::GetInstance();
    // Character c stands round the ring on stand object 100 + c, seat c,
    // which moves stage object c; a stage object has both of its animations.
    for (int32_t c = 0; c < kSeats; ++c) AddCharacter(c, 100 + c, c, c);
    stands_ = std::make_unique<SaibanStands>(SaibanStandWorld{*charas_, *objects_, *stage_});
  }
  void TearDown() override {
    stands_.reset();
    CharaModelManager::Destroy();
    ObjModelManager::Destroy();
    BgModel::Destroy();
  }

  int32_t AddCharacter(int32_t chara, int32_t object_id, int32_t seat, int32_t stage_object) {
    const int32_t slot = charas_->LoadModel(chara, 0, -1);
    CharaModel* model = charas_->GetCharaModel(slot);
    model->position[0] = PolarOffsetX(kRing, float(seat) * 20.0f);
    model->position[1] = 1.0f;
    model->position[2] = PolarOffsetY(kRing, float(seat) * 20.0f);
    model->stand_object = object_id;
    if (object_id < 0) return slot;
    ObjModel* stand = objects_->GetSlot(objects_->CreateObject(object_id, -1));
    stand->seat = seat;
    stand->stage_object = stage_object;
    if (BgModelStageObject* object = stage_->CreateStageObject(stage_object)) {
      object->SetAnimeLength(1, 30.0f);
      object->SetAnimeLength(2, 30.0f);
      object->position[0] = 10.0f * float(seat);
      object->position[1] = 0.5f;
      object->position[2] = -2.0f;
    }
    return slot;
  }

  const SaibanStand& Entry(int32_t chara) const {
    for (int32_t i = 0; i < SaibanStands::kEntryCount; ++i) {
      const SaibanStand* entry = stands_->GetEntry(i);
      if (entry != nullptr && entry->chara != nullptr && entry->chara->GetCharaId() == chara) return *entry;
    }
    ADD_FAILURE() << "no entry for character " << chara;
    return *stands_->GetEntry(0);
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) stands_->Update();
  }

  CharaModelManager* charas_ = nullptr;
  ObjModelManager* objects_ = nullptr;
  BgModel* stage_ = nullptr;
  std::unique_ptr<SaibanStands> stands_;
};

TEST_F(SaibanStandsTest, EachLayoutLinksTheCharactersThatHaveStands) {
  // Slot 17: a character without a stand; 18-23 more with stands, one too many.
  AddCharacter(40, -1, 0, 0);
  for (int32_t c = 41; c < 47; ++c) AddCharacter(c, 100 + c, 16, 29);
  stands_->SetLayout(SaibanStands::kLayoutRing);
  ASSERT_EQ(stands_->IsPlaced(), 1);
  for (int32_t i = 0; i < SaibanStands::kEntryCount; ++i) {
    const SaibanStand* entry = stands_->GetEntry(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->charaSlot, i < 17 ? i : i + 1) << "slot 17 has no stand";
  }
  const SaibanStand& seat3 = Entry(3);
  EXPECT_EQ(seat3.standObjectId, 103);
  EXPECT_NEAR(seat3.direction, 60.0f, kNear);
  EXPECT_NEAR(seat3.baseY, 1.0f, kNear);
  EXPECT_EQ(seat3.stageLinked, 1);
  EXPECT_FLOAT_EQ(seat3.stageX, 30.0f);
  EXPECT_EQ(stage_->GetStageObject(3)->GetAnimeKind(), 1) << "the loop animation at rest";
  EXPECT_TRUE(stage_->GetStageObject(3)->IsLooping());
  float base[3] = {};
  ASSERT_TRUE(stands_->GetStandBase(3, base));
  EXPECT_FLOAT_EQ(base[2], seat3.baseZ);
  EXPECT_FALSE(stands_->GetStandBase(40, base)) << "no stand, no entry";

  const SaibanStand* first = stands_->GetEntry(0);
  stands_->SetLayout(SaibanStands::kLayoutRing);
  EXPECT_EQ(stands_->GetEntry(0), first) << "the same layout keeps its entries";
  stands_->SetLayout(SaibanStands::kLayoutFree);
  EXPECT_EQ(stands_->GetLayout(), SaibanStands::kLayoutFree);
  EXPECT_EQ(Entry(3).stageLinked, 0);
  EXPECT_EQ(objects_->FindObject(103)->mode, 3);
}

TEST_F(SaibanStandsTest, MovesJumpWaitShakeAndEaseAtEverySpeed) {
  struct Case {
    const char* name;
    float radius, height, duration, delay;
    int32_t eased, shake_first, shake_at_end;
    int32_t frames;  // at speed 1
    float want_radius, want_height;
    int32_t moving, shaking;
  };
  const Case cases[] = {
      {"jump", 1.0f, 2.0f, 0.0f, 0.0f, 0, 0, 0, 1, 1.0f, 2.0f, 0, 0},
      {"under a frame jumps", 1.0f, 2.0f, 0.5f, 3.0f, 1, 0, 1, 1, 1.0f, 2.0f, 0, 0},
      {"straight, half way", 1.0f, -2.0f, 10.0f, 0.0f, 0, 0, 0, 5, 0.5f, -1.0f, 1, 0},
      {"eased, half way", 1.0f, 0.0f, 10.0f, 0.0f, 1, 0, 0, 5, std::sqrt(0.5f), 0.0f, 1, 0},
      {"still in its delay", 1.0f, 0.0f, 10.0f, 4.0f, 0, 0, 0, 3, 0.0f, 0.0f, 1, 0},
      {"after its delay", 1.0f, 0.0f, 10.0f, 4.0f, 0, 0, 0, 9, 0.5f, 0.0f, 1, 0},
      {"shaking first", 1.0f, 0.0f, 10.0f, 0.0f, 0, 1, 0, 6, 0.0f, 0.0f, 1, 1},
      {"moving after its shake", 1.0f, 0.0f, 10.0f, 0.0f, 0, 1, 0, 16, 0.5f, 0.0f, 1, 0},
      {"shaking at the end", 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 1, 12, 1.0f, 0.0f, 1, 1},
      {"stopped after the end's shake", 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 1, 22, 1.0f, 0.0f, 0, 0},
      {"to where it is: nothing", 0.0f, 0.0f, 10.0f, 0.0f, 0, 1, 1, 3, 0.0f, 0.0f, 0, 0},
  };
  stands_->SetLayout(SaibanStands::kLayoutRing);
  for (const float speed : {1.0f, 0.1f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at speed " << speed);
      stands_->StartPerformance(0);  // every stand back to rest
      stands_->SetSpeed(speed);
      stands_->MoveStand(2, c.radius, c.height, c.duration, c.delay, c.eased, c.shake_first, c.shake_at_end);
      // A shake first takes the first step to start, whatever its size.
      const int32_t frames = c.shake_first != 0 ? int32_t(std::lround(float(c.frames - 1) / speed)) + 1
                                                : int32_t(std::lround(float(c.frames) / speed));
      Frames(frames);
      const SaibanStand& s = Entry(2);
      EXPECT_NEAR(s.radius, c.want_radius, kNear);
      EXPECT_NEAR(s.height, c.want_height, kNear);
      EXPECT_EQ(s.moving, c.moving);
      EXPECT_EQ(s.shaking, c.shaking);
      // The character stands at its base plus the offsets (and the shake).
      const CharaModel* model = charas_->FindCharaModel(2);
      EXPECT_NEAR(model->position[0], s.baseX + PolarOffsetX(s.radius, 40.0f), 0.06f);
      EXPECT_NEAR(model->position[1], s.baseY + s.height, kNear);
      EXPECT_EQ(stage_->GetStageObject(2)->GetAnimeKind(), s.radius == 0.0f && s.height == 0.0f ? 1 : 2);
    }
  }

  // Speed 0 freezes a move; the free layout moves by seat.
  stands_->StartPerformance(0);
  stands_->MoveStand(2, 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 0);
  stands_->SetSpeed(0.0f);
  Frames(50);
  EXPECT_EQ(Entry(2).radius, 0.0f);
  EXPECT_EQ(Entry(2).moving, 1);
}

TEST_F(SaibanStandsTest, TheFreeLayoutMovesStandsBySeat) {
  stands_->SetLayout(SaibanStands::kLayoutFree);
  struct Case {
    int32_t seat;
    float x, z;
  };
  for (const Case& c : {Case{3, 2.0f, 0.0f}, Case{11, -2.0f, 0.0f}, Case{16, 0.0f, -2.0f}}) {
    SCOPED_TRACE(c.seat);
    stands_->MoveStand(c.seat, 2.0f, 1.0f, 1.0f, 0.0f, 0, 0, 0);
    Frames(1);
    const ObjModel* stand = objects_->FindObject(100 + c.seat);
    EXPECT_FLOAT_EQ(stand->position[0], c.x);
    EXPECT_FLOAT_EQ(stand->position[1], 1.0f);
    EXPECT_FLOAT_EQ(stand->position[2], c.z);
  }
}

TEST_F(SaibanStandsTest, ThePerformancesAtEachSpeed) {
  struct Check {
    int32_t frame;  // at speed 1, from the start; in frame order
    int32_t chara;  // on the seat of the same number
    float radius, height;
  };
  struct Case {
    int32_t performance;
    bool from_out;  // every stand jumped to radius 0.4, height 1 first
    int32_t total;  // frames of its waits at speed 1
    int32_t waits;
    Check checks[3];
  };
  const float eased_half = 1.0f - std::sqrt(0.5f);
  const Case cases[] = {
      {1, true, 60, 1, {{30, 5, 0.4f * eased_half, eased_half}, {61, 3, 0.0f, 0.0f}, {61, 16, 0.0f, 0.0f}}},
      // The swap at 61 starts from where the first move had come to.
      {2, false, 270, 3,
       {{60, 0, 0.5f * SinDeg(67.5f), 0.0f}, {60, 1, -0.5f * SinDeg(67.5f), 0.0f}, {271, 1, 0.0f, 0.0f}}},
      // Each shakes for 10 frames once its delay is over, then rises over 800.
      {3, false, 1120, 1,
       {{500, 16, 0.0f, 15.0f * 489.0f / 800.0f}, {500, 0, 0.0f, 15.0f * 250.0f / 800.0f},
        {500, 8, 0.0f, 15.0f * 10.0f / 800.0f}}},
      {4, false, 116, 1, {{1, 7, 0.3f, -3.0f}, {117, 7, 0.3f, 0.0f}, {117, 16, 0.0f, 0.0f}}},
      // By character, 0-15 only.
      {5, true, 30, 1, {{16, 2, 0.4f * 14.0f / 30.0f, 14.0f / 30.0f}, {31, 2, 0.0f, 0.0f}, {31, 16, 0.4f, 1.0f}}},
  };
  for (const float speed : {1.0f, 2.0f, 0.1f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "performance " << c.performance << " at speed " << speed);
      TearDown();
      SetUp();
      stands_->SetLayout(SaibanStands::kLayoutRing);
      stands_->SetSpeed(speed);
      for (int32_t chara = 0; chara < kSeats && c.from_out; ++chara) {
        stands_->MoveStand(chara, 0.4f, 1.0f, 0.0f, 0.0f, 0, 0, 0);
      }
      stands_->StartPerformance(c.performance);
      int32_t frame = 0, end = -1;
      size_t next = 0;
      while (frame < 20000 && (end < 0 || next < std::size(c.checks))) {
        stands_->Update();
        ++frame;
        if (end < 0 && stands_->GetPerformance() == 0) end = frame;
        for (; next < std::size(c.checks); ++next) {
          const Check& check = c.checks[next];
          if (std::max(1, int32_t(std::lround(float(check.frame) / speed))) != frame) break;
          SCOPED_TRACE(testing::Message() << "frame " << frame << ", character " << check.chara);
          // A shake first starts on the first step, whatever its size: a
          // rising stand is up to two frames' worth off at the other speeds.
          EXPECT_NEAR(Entry(check.chara).radius, check.radius, kNear);
          EXPECT_NEAR(Entry(check.chara).height, check.height, 0.03f);
        }
      }
      // Each wait may end a frame late, and sums of 0.1 drift over thousands of frames.
      const float expected = 1.0f + float(c.total) / speed;
      EXPECT_NEAR(float(end), expected, float(c.waits) + expected * 0.0005f) << "its waits scale with the speed";
    }
  }
}

TEST_F(SaibanStandsTest, ANewPerformanceTakesOverFromWhereTheStandsAre) {
  stands_->SetLayout(SaibanStands::kLayoutRing);
  stands_->StartPerformance(2);
  Frames(30);
  const float radius = Entry(0).radius;
  ASSERT_GT(radius, 0.1f);
  stands_->StartPerformance(3);
  EXPECT_EQ(stands_->GetPerformance(), 3);
  Frames(1);
  EXPECT_FLOAT_EQ(Entry(0).startRadius, radius) << "performance 3 starts from the swing";
  EXPECT_FLOAT_EQ(Entry(0).targetHeight, 15.0f);

  // Before a layout nothing starts; 0 puts everyone back at once.
  SaibanStands unplaced{SaibanStandWorld{*charas_, *objects_, *stage_}};
  unplaced.StartPerformance(1);
  EXPECT_EQ(unplaced.GetPerformance(), 0);
  stands_->StartPerformance(0);
  EXPECT_EQ(stands_->GetPerformance(), 0);
  EXPECT_EQ(Entry(0).radius, 0.0f);
  EXPECT_EQ(Entry(0).moving, 0);
}

TEST_F(SaibanStandsTest, AReturnWaitsItsDelayThenEasesBack) {
  stands_->SetLayout(SaibanStands::kLayoutRing);
  stands_->MoveStand(4, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0);
  stands_->ScheduleReturn(4, 10.0f, 3.0f);
  stands_->ScheduleReturn(99, 10.0f, 3.0f);  // nobody's: nothing
  Frames(2);
  EXPECT_EQ(Entry(4).radius, 1.0f);
  Frames(1);  // the delay is over: the move starts and takes its first step
  EXPECT_NEAR(Entry(4).radius, 1.0f - SinDeg(9.0f), kNear);
  Frames(9);
  EXPECT_EQ(Entry(4).radius, 0.0f);
  EXPECT_EQ(Entry(4).moving, 0);
}

TEST_F(SaibanStandsTest, AReplacedModelIsLeftAloneWhileItsStandMovesOn) {
  stands_->SetLayout(SaibanStands::kLayoutRing);
  const int32_t slot = charas_->FindCharaModelIndex(6);
  charas_->ReleaseModel(slot);
  ASSERT_EQ(charas_->LoadModel(6, 0, -1), slot);
  CharaModel* replacement = charas_->GetCharaModel(slot);
  replacement->position[0] = 42.0f;
  const SaibanStand* entry = stands_->GetEntry(6);
  stands_->Update();
  EXPECT_EQ(entry->chara, nullptr);
  ASSERT_NE(entry->stand, nullptr);
  // Its moves are refused now (no character), but one under way runs on.
  stands_->MoveStand(6, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0);
  EXPECT_EQ(entry->radius, 0.0f);
  const SaibanStand* running = stands_->GetEntry(7);
  stands_->MoveStand(7, 1.0f, 0.0f, 4.0f, 0.0f, 0, 0, 0);
  charas_->ReleaseModel(charas_->FindCharaModelIndex(7));
  Frames(4);
  EXPECT_EQ(running->chara, nullptr);
  EXPECT_FLOAT_EQ(running->radius, 1.0f);
  EXPECT_NEAR(stage_->GetStageObject(7)->position[0], 70.0f + PolarOffsetX(1.0f, 140.0f), 1e-4f);
  EXPECT_FLOAT_EQ(replacement->position[0], 42.0f);
}

}  // namespace
