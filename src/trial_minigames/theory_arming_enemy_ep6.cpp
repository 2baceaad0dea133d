#include "trial_minigames/theory_arming_enemy_ep6.h"

#include <cmath>
#include <cstdio>

#include "kernel/random.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

enum Column : int32_t { kMotion = 1, kSpeed = 2, kFrames = 3, kX = 4, kY = 5, kZ = 6, kAngleX = 7, kAngleY = 8,
                        kAngleZ = 9, kLightReflect = 10, kLightNumber = 11, kCameraX = 12, kCameraY = 13,
                        kCameraZ = 14, kYaw = 15, kPitch = 16, kRoll = 17, kFov = 18 };

constexpr float kPi = 3.14159265358979f;

// The intro's camera: from the room's corner to the opponent's face.
constexpr float kIntroFrom[3] = {0.809621f, 0.98f, 4.070251f};
constexpr float kIntroTo[3] = {0.41944f, 0.98f, 2.10868f};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A row's place of the opponent, in metres; the table's x runs the other way
// round from the model's. Its angles are the model's as they stand: unlike
// the stage's setting rows, whose turn is mirrored with x, a move row at
// "角度Y" a stands him as a character point at stage yaw -a does.
void ReadPlace(const DataTableRow& row, float position[3], float angles[3]) {
  position[0] = -row.GetF32(kX) / 100.0f;
  position[1] = row.GetF32(kY) / 100.0f;
  position[2] = row.GetF32(kZ) / 100.0f;
  angles[0] = row.GetF32(kAngleX);
  angles[1] = row.GetF32(kAngleY);
  angles[2] = row.GetF32(kAngleZ);
}

TheoryArmingCamera ReadCamera(const DataTableRow& row) {
  TheoryArmingCamera camera;
  camera.position[0] = row.GetF32(kCameraX);
  camera.position[1] = row.GetF32(kCameraY);
  camera.position[2] = row.GetF32(kCameraZ);
  camera.yaw = row.GetF32(kYaw);
  camera.pitch = row.GetF32(kPitch);
  camera.roll = row.GetF32(kRoll);
  camera.fov = row.GetF32(kFov);
  return camera;
}

}  // namespace

void TheoryArmingEnemyEp6::Place(const TheoryMovePatternEp6Table& moves) {
  const DataTableRow row = moves.FindRow("MOVE000");
  if (!row.IsValid()) return;
  // The camera starts at the row's shot even without a model: a courtroom
  // whose opponent has no model is still seen from there, never through a
  // camera of field of view 0 at the origin.
  const bool model = slot_ >= 0 && model_.Exists(slot_);
  Values values;
  if (model) ReadPlace(row, values.position, values.angles);
  values.camera = ReadCamera(row);
  from_ = to_ = values;
  for (int i = 0; i < 3; ++i) {
    position_[i] = values.position[i];
    angles_[i] = values.angles[i];
  }
  camera_ = values.camera;
}

void TheoryArmingEnemyEp6::StartMove(const TheoryMovePatternEp6Table& moves, int32_t move) {
  char label[16];
  std::snprintf(label, sizeof(label), "MOVE%03d", move);
  const DataTableRow row = moves.FindRow(label);
  if (!row.IsValid()) return;
  for (int i = 0; i < 3; ++i) {
    from_.position[i] = position_[i];
    from_.angles[i] = angles_[i];
  }
  from_.camera = camera_;
  ReadPlace(row, to_.position, to_.angles);
  to_.camera = ReadCamera(row);
  move_frames_ = row.GetS32(kFrames);
  move_frame_ = 0;
  const bool model = slot_ >= 0 && model_.Exists(slot_);
  if (model) {
    model_.SetLight(slot_, static_cast<int32_t>(row.GetF32(kLightReflect)), row.GetS32(kLightNumber));
  }
  const int16_t motion = row.GetS16(kMotion);
  if (motion != -1 && model) _StartMotion(motion, row.GetF32(kSpeed));
  const char* const kCues[] = {"Q7_SE_550", "Q7_SE_550_1", "Q7_SE_550_2"};
  host_.PlaySe(kCues[RandomSignedInt(&host_.GetRandom(), 3) % 3]);
}

void TheoryArmingEnemyEp6::StartIntro(int32_t frames) {
  intro_running_ = 1;
  intro_frames_ = frames;
  intro_frame_ = 0;
}

void TheoryArmingEnemyEp6::Break() {
  if (slot_ >= 0 && model_.Exists(slot_)) _StartMotion(kBreakMotion, 1.0f);
  host_.PlaySe("Q7_SE_377");
  const char* const kCrowd[] = {"vic_Gaya1_99_033", "vic_Gaya1_99_034", "vic_Gaya1_99_035"};
  host_.PlayVoice(kCrowd[RandomSignedInt(&host_.GetRandom(), 3) % 3]);
}

void TheoryArmingEnemyEp6::Final() {
  if (slot_ >= 0 && model_.Exists(slot_)) _StartMotion(kFinalMotion, 1.0f);
  host_.PlaySe("Q7_SE_376");
}

void TheoryArmingEnemyEp6::_StartMotion(int32_t motion, float speed) {
  model_.StartMotion(slot_, motion);
  model_.SetSpeed(slot_, speed);
  motion_playing_ = 1;
  motion_frames_ = 0;
}

bool TheoryArmingEnemyEp6::IsMotionDone() const {
  return state_ <= kReady || motion_frames_ >= kMotionLimit || motion_playing_ == 0;
}

void TheoryArmingEnemyEp6::Update() {
  if (state_ < kShown && intro_running_ == 0) return;
  if (state_ >= kShown) _UpdateMove();
  if (intro_running_ != 0) {
    const float s = intro_frames_ > 0 ? std::fmin(static_cast<float>(intro_frame_) / intro_frames_, 1.0f) : 1.0f;
    for (int i = 0; i < 3; ++i) camera_.position[i] = Lerp(kIntroFrom[i], kIntroTo[i], s);
    camera_.yaw = Lerp(191.25f, 180.0f, s);
    camera_.pitch = Lerp(0.0f, -85.0f, s);
    camera_.roll = 0.0f;
    camera_.fov = Lerp(54.0f, 90.0f, s);
    ++intro_frame_;
    if (s >= 1.0f) intro_running_ = 0;
  }
  model_.SetCamera(camera_);
}

void TheoryArmingEnemyEp6::_UpdateMove() {
  const float t = move_frames_ > 0 ? std::fmin(static_cast<float>(move_frame_) / static_cast<float>(move_frames_), 1.0f)
                                   : 0.0f;
  const float eased = (std::sin(t * kPi - kPi / 2.0f) + 1.0f) / 2.0f;
  for (int i = 0; i < 3; ++i) {
    position_[i] = Lerp(from_.position[i], to_.position[i], eased);
    angles_[i] = Lerp(from_.angles[i], to_.angles[i], eased);
    camera_.position[i] = Lerp(from_.camera.position[i], to_.camera.position[i], t);
  }
  camera_.yaw = Lerp(from_.camera.yaw, to_.camera.yaw, t);
  camera_.pitch = Lerp(from_.camera.pitch, to_.camera.pitch, t);
  camera_.roll = Lerp(from_.camera.roll, to_.camera.roll, t);
  camera_.fov = Lerp(from_.camera.fov, to_.camera.fov, t);
  ++move_frame_;
  const bool model = slot_ >= 0 && model_.Exists(slot_);
  if (model) model_.Place(slot_, position_, angles_);
  if (motion_playing_ != 0) {
    ++motion_frames_;
    // The row's motion hands over to the standing one once it has ended.
    if (motion_frames_ > 4 && (!model || model_.IsMotionEnded(slot_))) {
      if (model) _StartMotion(kStandMotion, 1.0f);
      motion_playing_ = 0;
    }
  }
}
