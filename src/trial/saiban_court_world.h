#pragma once
// What the courtroom cameras read of the world and where their shots go,
// behind one interface with do-nothing defaults, so that the cameras can be
// stepped (and tested) without the world's managers.
//
// Logic thread only.
#include <cstdint>

// The character model values the cameras read (the model's own heights and
// looks; its position number and yaw come from the courtroom tables).
struct SaibanCharaView {
  float position[3] = {};  // where it stands now
  float home[3] = {};      // where it stood when placed
  float trial_height = 0.14f;
  float second_trial_height = 0.14f;
  int32_t expression = -1;
  float sideways_offset = 0.0f;
};

// One frame of a camera, set at once on its game camera.
struct SaibanCameraShot {
  float position[3] = {};
  float yaw = 0.0f, pitch = 0.0f, fov = 0.0f, roll = 0.0f;
};

class SaibanCourtWorld {
 public:
  virtual ~SaibanCourtWorld() = default;
  // True with `out` filled when the character has a model.
  virtual bool GetCharacter(int32_t /*chara*/, SaibanCharaView* /*out*/) const { return false; }
  // True with `out` filled when the character stands on a stand.
  virtual bool GetStandBase(int32_t /*chara*/, float* /*out3*/) const { return false; }
  // The camera of CameraManager slot 0-2.
  virtual void ApplyShot(int32_t /*slot*/, const SaibanCameraShot& /*shot*/) {}
};

// The stands' answer to GetStandBase (the courtroom stands provide it).
class SaibanStandBaseSource {
 public:
  virtual ~SaibanStandBaseSource() = default;
  virtual bool GetStandBase(int32_t /*chara*/, float* /*out3*/) const { return false; }
};

// The game's world: the character models and the game cameras.
class SaibanGameCourtWorld final : public SaibanCourtWorld {
 public:
  explicit SaibanGameCourtWorld(const SaibanStandBaseSource& stands) : stands_(&stands) {}
  void SetStands(const SaibanStandBaseSource& stands) { stands_ = &stands; }

  bool GetCharacter(int32_t chara, SaibanCharaView* out) const override;
  bool GetStandBase(int32_t chara, float* out3) const override { return stands_->GetStandBase(chara, out3); }
  void ApplyShot(int32_t slot, const SaibanCameraShot& shot) override;

 private:
  bool _GetStageCharacter(int32_t chara, SaibanCharaView* out) const;
  const SaibanStandBaseSource* stands_;
};
