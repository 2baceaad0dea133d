#pragma once
// The courtroom cameras: three SaibanCameraControllers on game cameras 0-2,
// the seats' remembered places, the player's look-around and the pattern's
// depth-of-field switch. Owned by the trial manager and stepped by it.
//
// Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/saiban_camera_controller.h"

class SaibanCourtWorld;
class SaibanDataTables;
class SaibanDofRequest;

// The look-around input of a frame (the right stick, or the mouse while its
// camera drag is held), read once by the trial manager's caller.
struct SaibanLookInput {
  float stick_x = 0.0f, stick_y = 0.0f;
  int32_t mouse_drag = 0;
  float mouse_x = 0.0f, mouse_y = 0.0f;
};

class SaibanCameraDirector {
 public:
  static constexpr int32_t kCameras = 3;
  static constexpr int32_t kSeats = 16;
  static constexpr float kYawLimit = 10.0f;
  static constexpr float kPitchLimit = 7.0f;

  struct Seat {
    int32_t valid = 0;
    float distance = 0.0f, angle = 0.0f, height = 0.0f;
  };

  SaibanCameraDirector(const SaibanDataTables& tables, SaibanDofRequest& dof, SaibanCourtWorld& world);
  ~SaibanCameraDirector();
  SaibanCameraDirector(const SaibanCameraDirector&) = delete;
  SaibanCameraDirector& operator=(const SaibanCameraDirector&) = delete;

  // Camera 0-2 (outside: camera 0).
  SaibanCameraController& GetController(int32_t i) { return *controllers_[i >= 0 && i < kCameras ? i : 0]; }

  // Turning it off also clears the depth-of-field request.
  void SetEnabled(int32_t flag);
  int32_t IsEnabled() const { return enabled_; }
  void SetTimeScale(float scale);
  // While enabled the three controllers, then the look-around.
  void Update(const SaibanLookInput& look);
  // Remembers where the occupants of seats 0-15 stand.
  void RecordSeats();

  // The look-around switch (the debates and the story write it).
  int32_t look_around = 1;
  float GetYawOffset() const { return yaw_offset_; }
  float GetPitchOffset() const { return pitch_offset_; }
  const Seat& GetSeat(int32_t seat) const { return seats_[seat >= 0 && seat < kSeats ? seat : 0]; }
  // The character's displacement from its remembered seat; false when none.
  bool GetSeatDisplacement(int32_t chara, float* out3) const;

  const SaibanDataTables& tables() const { return tables_; }
  SaibanDofRequest& dof() { return dof_; }
  SaibanCourtWorld& world() const { return world_; }

 private:
  void _UpdateLook(const SaibanLookInput& look);

  const SaibanDataTables& tables_;
  SaibanDofRequest& dof_;
  SaibanCourtWorld& world_;
  int32_t enabled_ = 0;
  std::unique_ptr<SaibanCameraController> controllers_[kCameras];
  float yaw_offset_ = 0.0f, pitch_offset_ = 0.0f;
  Seat seats_[kSeats];
};
