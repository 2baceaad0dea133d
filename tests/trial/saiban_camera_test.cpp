#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "saiban_test_tables.h"
#include "shell/degree_math.h"
#include "trial/saiban_camera_director.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_data_tables.h"
#include "trial/saiban_dof_request.h"

namespace {

using q7test::CameraRow;
using q7test::CameraTable;
using q7test::CourtTables;

class FakeCourtWorld : public SaibanCourtWorld {
 public:
  bool GetCharacter(int32_t chara, SaibanCharaView* out) const override {
    const auto it = characters.find(chara);
    if (it == characters.end()) return false;
    *out = it->second;
    return true;
  }
  bool GetStandBase(int32_t chara, float* out3) const override {
    const auto it = stands.find(chara);
    if (it == stands.end()) return false;
    for (int32_t i = 0; i < 3; ++i) out3[i] = it->second[i];
    return true;
  }
  void ApplyShot(int32_t slot, const SaibanCameraShot& shot) override { shots[slot].push_back(shot); }

  std::map<int32_t, SaibanCharaView> characters;
  std::map<int32_t, std::vector<float>> stands;
  std::map<int32_t, std::vector<SaibanCameraShot>> shots;
};

// A row whose ROT moves from `st_rot` to `ed_rot`, every other value 1.
CameraRow Row(int32_t id, float frame, int32_t loop, float st_rot, float ed_rot, int32_t type = 0) {
  CameraRow r{.id = id, .frame = frame, .loop = loop, .type = type};
  r.st[0] = st_rot;
  r.ed[0] = ed_rot;
  for (int32_t v = 1; v < 7; ++v) {
    r.st[v] = 1.0f;
    r.ed[v] = 1.0f;
  }
  return r;
}

class SaibanCameraTest : public ::testing::Test {
 protected:
  void Build(const std::vector<CameraRow>& rows) {
    files_.camera = CameraTable(rows);
    tables_.Load(files_.Images());
    director_.SetEnabled(1);
  }
  SaibanCameraController& Camera() { return director_.GetController(0); }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) director_.Update({});
  }
  // Rows 0-9 fill the table so that patterns 10 on are below its row count.
  static std::vector<CameraRow> Filler(int32_t n) {
    std::vector<CameraRow> rows;
    for (int32_t i = 0; i < n; ++i) rows.push_back(Row(i, 10.0f, 0, 0.0f, 0.0f));
    return rows;
  }

  CourtTables files_;
  SaibanDataTables tables_;
  SaibanDofRequest dof_;
  FakeCourtWorld world_;
  SaibanCameraDirector director_{tables_, dof_, world_};
};

TEST_F(SaibanCameraTest, ChainsCarryTheirOvershootAndEndAsTheirRowsSay) {
  struct Case {
    const char* name;
    std::vector<CameraRow> rows;  // after ten filler rows
    int32_t start;
    float speed;
    int32_t interpolation, frames;
    std::vector<int32_t> chain;
    int32_t index, active, finished, looping;
    float counter, rot;
  };
  const Case cases[] = {
      // At speed 3 the rows last 4, 5 and 3 and the counter steps 3 a frame:
      // frame 2 overshoots row 10 by 2, which row 11 starts with.
      {"three rows, each overshoot carried",
       {Row(10, 12.0f, 1, 0.0f, 12.0f), Row(11, 15.0f, 1, 100.0f, 115.0f), Row(12, 9.0f, 0, 200.0f, 209.0f)},
       10, 3.0f, 0, 2, {10, 11, 12, -1}, 1, 1, 0, 0, 2.0f, 106.0f},
      {"the last row holds its end pose",
       {Row(10, 12.0f, 1, 0.0f, 12.0f), Row(11, 15.0f, 1, 100.0f, 115.0f), Row(12, 9.0f, 0, 200.0f, 209.0f)},
       10, 3.0f, 0, 20, {10, 11, 12, -1}, 2, 0, 1, 0, 3.0f, 209.0f},
      // Sine ease-out asked for; a repeating chain plays linearly anyway.
      {"a repeating row repeats linearly for ever",
       {Row(10, 4.0f, -1, 0.0f, 40.0f)}, 10, 1.0f, 1, 6, {10, -1}, 0, 1, 0, 1, 2.0f, 20.0f},
      {"speed 0 shows the end pose at once", {Row(10, 30.0f, 0, 0.0f, 30.0f)}, 10, 0.0f, 0, 1, {10, -1}, 0, 0, 1, 0,
       0.0f, 30.0f},
      {"a chain runs into a number the table has no row for",
       {Row(10, 2.0f, 1, 0.0f, 2.0f), Row(12, 2.0f, 0, 0.0f, 0.0f)}, 10, 1.0f, 0, 5, {10, -1}, 0, 0, 1, 0, 2.0f,
       2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CameraRow> rows = Filler(10);
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    Build(rows);
    SaibanCameraDirector director(tables_, dof_, world_);
    director.SetEnabled(1);
    SaibanCameraController& camera = director.GetController(0);
    // Character 0 has no model: the rows play as they stand, not turned from the last pose.
    camera.Start(0, c.start, c.speed, 0, c.interpolation, 15.0f, 1);
    for (int32_t i = 0; i < c.frames; ++i) director.Update({});
    for (size_t i = 0; i < c.chain.size(); ++i) EXPECT_EQ(camera.GetChain(static_cast<int32_t>(i)), c.chain[i]);
    EXPECT_EQ(camera.GetChainIndex(), c.index);
    EXPECT_EQ(camera.IsActive(), c.active);
    EXPECT_EQ(camera.IsFinished(), c.finished);
    EXPECT_EQ(camera.IsLooping(), c.looping);
    EXPECT_FLOAT_EQ(camera.GetCounter(), c.counter);
    EXPECT_FLOAT_EQ(camera.GetCurrent().rot, c.rot);
  }
}

TEST_F(SaibanCameraTest, TenRowsFillTheChainAndTheTenthHoldsWhileStillActive) {
  std::vector<CameraRow> rows;
  for (int32_t i = 0; i < 11; ++i) rows.push_back(Row(i, 1.0f, 1, 0.0f, static_cast<float>(i)));
  Build(rows);
  Camera().Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(Camera().GetChain(i), i);
  Frames(12);
  EXPECT_EQ(Camera().GetChainIndex(), 9);
  EXPECT_EQ(Camera().IsFinished(), 1);
  EXPECT_EQ(Camera().IsActive(), 1);
  EXPECT_FLOAT_EQ(Camera().GetCurrent().rot, 9.0f);
}

TEST_F(SaibanCameraTest, ALeadInTurnsTheShortWayOnlyFromAShotOfTheSameType) {
  Build({Row(0, 10.0f, 0, 0.0f, 350.0f), Row(1, 10.0f, 0, 10.0f, 50.0f), Row(2, 10.0f, 0, 10.0f, 50.0f, 1)});
  struct Case {
    const char* name;
    int32_t pattern, lead_in;
    float lead_frames;
    int32_t taken;
    float duration, rot_after_5;
  };
  const Case cases[] = {
      // From yaw 350 to 10: 20 degrees (from -10) over 20 frames.
      {"lead-in from 350 to 10", 1, 1, 20.0f, 1, 20.0f, -5.0f},
      // Started without a character, a ring row turns by its own 40 degrees from where the camera looks.
      {"no lead-in frames", 1, 1, 0.0f, 0, 10.0f, 370.0f},
      {"no lead-in asked", 1, 0, 20.0f, 0, 10.0f, 370.0f},
      {"another type of shot", 2, 1, 20.0f, 0, 10.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaibanCameraDirector director(tables_, dof_, world_);
    director.SetEnabled(1);
    SaibanCameraController& camera = director.GetController(0);
    camera.Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
    for (int32_t i = 0; i < 12; ++i) director.Update({});
    ASSERT_FLOAT_EQ(camera.GetCurrent().rot, 350.0f);
    camera.Start(-1, c.pattern, 1.0f, c.lead_in, 0, c.lead_frames, 1);
    EXPECT_EQ(camera.IsLeadIn(), c.taken);
    EXPECT_FLOAT_EQ(camera.GetDuration(), c.duration);
    for (int32_t i = 0; i < 5; ++i) director.Update({});
    EXPECT_FLOAT_EQ(camera.GetCurrent().rot, c.rot_after_5);
    if (c.taken != 0) {
      for (int32_t i = 0; i < 15; ++i) director.Update({});
      // The lead-in has ended and row 1 plays as the chain's first row.
      EXPECT_EQ(camera.IsLeadIn(), 0);
      EXPECT_EQ(camera.GetChainIndex(), 0);
      EXPECT_FLOAT_EQ(camera.GetDuration(), 10.0f);
      EXPECT_EQ(camera.IsFinished(), 0);
    }
  }
}

TEST_F(SaibanCameraTest, ShakesFadeOverTheirFramesOrHoldWithoutThem) {
  Build({Row(0, 10.0f, 0, 0.0f, 0.0f)});
  Camera().SetShake(30, 0.2f);
  for (int32_t frame = 1; frame <= 31; ++frame) {
    director_.Update({});
    SCOPED_TRACE(frame);
    EXPECT_NEAR(Camera().GetShakeAmplitude(), frame < 30 ? 0.2f * (30 - frame) / 30.0f : 0.0f, 1e-6f);
  }
  Camera().SetShake(-1, 0.2f);
  Frames(100);
  EXPECT_FLOAT_EQ(Camera().GetShakeAmplitude(), 0.2f);
  Camera().RestartShake(0);
  Frames(1);
  EXPECT_FLOAT_EQ(Camera().GetShakeAmplitude(), 0.0f);
}

TEST_F(SaibanCameraTest, ADisabledDirectorStartsNothingAndSetsNoCamera) {
  Build({Row(0, 10.0f, 0, 0.0f, 90.0f, 0)});
  director_.SetEnabled(0);
  Camera().Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
  Frames(3);
  EXPECT_EQ(Camera().IsActive(), 0);
  EXPECT_TRUE(world_.shots.empty());
  director_.SetEnabled(1);
  Camera().Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
  Camera().Start(-1, 77, 1.0f, 0, 0, 15.0f, 1);  // no such pattern: the first keeps playing
  Frames(3);
  EXPECT_EQ(Camera().GetChain(0), 0);
  EXPECT_EQ(world_.shots[0].size(), 3u);
  EXPECT_EQ(world_.shots[1].size(), 3u);
  EXPECT_FLOAT_EQ(world_.shots[0].back().yaw, 27.0f);
}

TEST_F(SaibanCameraTest, ARowOfSpeedZeroTakesNoTime) {
  CameraRow row = Row(0, 30.0f, 0, 0.0f, 60.0f);
  row.speed = 0.0f;
  Build({row});
  Camera().Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
  EXPECT_FLOAT_EQ(Camera().GetDuration(), 0.0f);
  Frames(1);
  EXPECT_EQ(Camera().IsFinished(), 1);
  EXPECT_FLOAT_EQ(Camera().GetCurrent().rot, 60.0f);
}

// A ring shot and a character shot of character 3 (position number 103 in
// the position table, angle -30 in the rotation table), with the raw pose
// ROT 20, ROT_Z 10, HEIGHT 50, LEN 40, FOVY 30, UP 4, POS 0.
TEST_F(SaibanCameraTest, PosesConvertForRingShotsAndCharacterShots) {
  std::vector<int32_t> ids;
  std::vector<std::string> positions = {"0"}, angles = {"0"};
  for (int32_t c = 0; c <= 21; ++c) {
    ids.push_back(c);
    positions.push_back(c == 3 ? "16" : "1");
    angles.push_back(c == 3 ? "30" : "0");
  }
  files_.position = q7test::SeatTable("s16", std::vector<int32_t>(ids.begin(), ids.begin() + 16),
                                      {std::vector<std::string>(positions.begin(), positions.begin() + 17)});
  files_.rotation = q7test::SeatTable("f32", ids, {angles});
  CameraRow ring{.id = 0, .frame = 10.0f};
  const float raw[7] = {20.0f, 10.0f, 50.0f, 40.0f, 30.0f, 4.0f, 0.0f};
  for (int32_t v = 0; v < 7; ++v) ring.st[v] = ring.ed[v] = raw[v];
  CameraRow body = ring;
  body.id = 1;
  body.type = 1;
  Build({ring, body});
  SaibanCharaView chara;
  chara.position[0] = 0.0f;
  chara.position[1] = 0.5f;
  chara.position[2] = -2.0f;
  chara.home[0] = 9.0f;
  chara.trial_height = 0.28f;
  chara.second_trial_height = 1.5f;
  world_.characters[3] = chara;

  // Ring: seat 16 adds 60 and 20; the ring angle is 180 - angle(0, -2) = 180.
  Camera().Start(3, 0, 1.0f, 0, 0, 15.0f, 1);
  const SaibanCameraPose& r = Camera().GetStartPose();
  const float l = 40.0f + 20.0f;
  const float len = 5.0f - l * 0.1f;
  const float t = TanDeg(10.0f) * (66.0f - l);
  const float height = (50.0f + 60.0f) * 0.01f * (0.28f / 0.14f) - ((0.28f * 10.0f / 14.0f) * t - t) * 0.1f +
                       SinDeg(10.0f) * len;
  EXPECT_FLOAT_EQ(r.rot, 200.0f);
  EXPECT_FLOAT_EQ(r.fovy, 36.0f);
  EXPECT_FLOAT_EQ(r.len, len);
  EXPECT_NEAR(r.height, height, 1e-5f);
  Frames(1);
  const SaibanCameraShot& shot = world_.shots[0].back();
  EXPECT_FLOAT_EQ(shot.yaw, 200.0f);
  EXPECT_NEAR(shot.position[0], -SinDeg(200.0f) * len, 1e-5f);
  EXPECT_NEAR(shot.position[2], -CosDeg(200.0f) * len, 1e-5f);
  EXPECT_FLOAT_EQ(shot.fov, 36.0f * 1.5f);
  EXPECT_FLOAT_EQ(shot.roll, -4.0f);

  // Character: the rotation table's -30 plus ROT 20 faces 350; follow aims at where it stands.
  for (int32_t follow : {1, 0}) {
    SCOPED_TRACE(follow);
    Camera().Start(3, 1, 1.0f, 0, 0, 15.0f, follow);
    const SaibanCameraPose& b = Camera().GetEndPose();
    const float x = follow != 0 ? 0.0f : 9.0f;
    const float z = follow != 0 ? -2.0f : 0.0f;
    const float y = (follow != 0 ? 0.5f : 0.0f) + 0.5f - 0.12f + 1.5f;
    EXPECT_FLOAT_EQ(b.up, -4.0f);
    EXPECT_FLOAT_EQ(b.len, 4.0f);
    EXPECT_FLOAT_EQ(b.target[0], x);
    EXPECT_FLOAT_EQ(b.target[1], y);
    EXPECT_FLOAT_EQ(b.target[2], z);
    const float d = -PolarOffsetY(4.0f, 10.0f);
    EXPECT_NEAR(b.eye[0], x + SinDeg(350.0f) * d, 1e-5f);
    EXPECT_NEAR(b.eye[1], y + PolarOffsetX(4.0f, 10.0f), 1e-5f);
    EXPECT_NEAR(b.eye[2], z + CosDeg(350.0f) * d, 1e-5f);
  }
}

TEST_F(SaibanCameraTest, TheLookAroundEasesToTheStickAndTheMouseDragIsHeldInItsLimits) {
  struct Case {
    const char* name;
    int32_t on;
    SaibanLookInput look;
    int32_t frames;
    float yaw, pitch;
  };
  const Case cases[] = {
      {"the stick: a fifth of the way a frame", 1, {.stick_x = 1.0f, .stick_y = -1.0f}, 1, 2.0f, -1.4f},
      {"the mouse drag adds up to the limits", 1, {.mouse_drag = 1, .mouse_x = 4.0f, .mouse_y = -3.0f}, 3, 10.0f,
       -7.0f},
      {"switched off", 0, {.mouse_drag = 1, .mouse_x = 4.0f}, 3, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director_.look_around = 1;
    director_.Update({.mouse_drag = 1, .mouse_x = -100.0f, .mouse_y = -100.0f});
    director_.Update({.mouse_drag = 1, .mouse_x = 100.0f, .mouse_y = 100.0f});
    director_.Update({.mouse_drag = 1, .mouse_x = -10.0f, .mouse_y = -7.0f});  // back to 0, 0
    director_.look_around = c.on;
    for (int32_t i = 0; i < c.frames; ++i) director_.Update(c.look);
    EXPECT_FLOAT_EQ(director_.GetYawOffset(), c.yaw);
    EXPECT_FLOAT_EQ(director_.GetPitchOffset(), c.pitch);
  }
}

TEST_F(SaibanCameraTest, TheRunningPatternRequestsItsDepthOfFieldUntilTheDirectorIsTurnedOff) {
  CameraRow row = Row(0, 10.0f, 0, 0.0f, 0.0f);
  row.dof = 1;
  Build({row});
  Camera().Start(-1, 0, 1.0f, 0, 0, 15.0f, 1);
  EXPECT_EQ(dof_.GetRequested(), 1);
  director_.SetEnabled(0);
  EXPECT_EQ(dof_.GetRequested(), 0);
}

}  // namespace

namespace {

TEST_F(SaibanCameraTest, TheSeatMemoryGivesACharactersDisplacementFromWhereItSat) {
  std::vector<int32_t> ids;
  std::vector<std::string> seats = {"0"};
  for (int32_t c = 0; c <= 15; ++c) {
    ids.push_back(c);
    seats.push_back(std::to_string(c));
  }
  files_.position = q7test::SeatTable("s16", ids, {seats});
  Build({Row(0, 10.0f, 0, 0.0f, 0.0f)});
  SaibanCharaView sitting;
  sitting.position[2] = -2.0f;  // seat 3, straight up the screen from the centre
  world_.characters[3] = sitting;
  float moved[3] = {};
  EXPECT_FALSE(director_.GetSeatDisplacement(3, moved));  // nothing remembered yet
  director_.RecordSeats();
  EXPECT_EQ(director_.GetSeat(3).valid, 1);
  EXPECT_FLOAT_EQ(director_.GetSeat(3).distance, 2.0f);
  EXPECT_EQ(director_.GetSeat(4).valid, 0);
  EXPECT_FALSE(director_.GetSeatDisplacement(3, moved));  // still where it sat
  world_.characters[3].position[1] = 0.5f;
  world_.characters[3].position[2] = -3.0f;
  ASSERT_TRUE(director_.GetSeatDisplacement(3, moved));
  EXPECT_NEAR(moved[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(moved[1], 0.5f);
  EXPECT_FLOAT_EQ(moved[2], -1.0f);
  EXPECT_FALSE(director_.GetSeatDisplacement(4, moved));  // no model
}

}  // namespace
