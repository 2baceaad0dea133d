#pragma once
// TrialEffectSlots: the 32 statement effect slots of the trial controller,
// small flash effects a debate's type file names (three players each, "non"
// for none). A statement that names a slot shows it; while shown, player 0
// (and slot 19's player 1) follows the speaking character in 3D. Slots 10
// and 11 also drive layer 0 of the story's screen post effects.
#include <cstdint>

class FlashSlots;

// What the slots read of the world and write to the story. The base has no
// models (a shown effect keeps its place) and drops the post effect.
class TrialEffectWorld {
 public:
  virtual ~TrialEffectWorld() = default;
  // The speaker's model: its anchor (position raised by three quarters of
  // its height) and rotation in degrees; false without a model.
  virtual bool GetSpeakerModel(int32_t /*speaker*/, float* /*anchor3*/, float* /*rotation3*/) { return false; }
  virtual float GetCameraYaw() { return 0.0f; }
  // Layer 0 of the story's post effects: the effect number and its six timing values.
  virtual void SetPostEffect(int32_t /*effect*/, const int32_t /*timing*/[6]) {}
};

class TrialEffectSlots {
 public:
  static constexpr int32_t kSlots = 32;
  static constexpr int32_t kPlayers = 3;
  static constexpr int32_t kNameSize = 32;
  enum State : int32_t {
    kFree = 0,
    kLoad = 1,
    kLoading = 2,
    kIdle = 3,
    kShow = 4,
    kShown = 5,
    kTakeDown = 6,
    kTakingDown = 7,
    kPlayOut = 8,
    kPlayingOut = 9,
    kRelease = 10
  };
  struct Slot {
    char names[kPlayers][kNameSize] = {};
    int32_t ids[kPlayers] = {-1, -1, -1};
    int32_t state = kFree;
    int32_t timer = 0;
    int32_t parameter = 0;
  };

  // The type file names a slot's players: load requested. A name without a terminator in its 32 bytes is refused.
  bool RequestLoad(int32_t slot, const char* const names[kPlayers]);
  // One frame at the runner's speed; `speaker` is the current speaker.
  void Step(float speed, int32_t speaker, FlashSlots& flash, TrialEffectWorld& world);
  // 0 while a slot is still loading.
  int32_t AreSettled() const;
  // A state change asked for by the players and the phases (a slot outside 0-31 is ignored).
  void SetState(int32_t slot, int32_t state);
  // Show: the statement's parameter, when the slot is loaded and idle.
  bool Show(int32_t slot, int32_t parameter);
  // Every shown slot taken down at once; every slot released.
  void TakeDownShown();
  void ReleaseAll();
  // Released now (the controller's release).
  void ReleaseNow(FlashSlots& flash);
  const Slot& Get(int32_t slot) const { return slots_[slot >= 0 && slot < kSlots ? slot : 0]; }

 private:
  void _PostEffect(int32_t slot, int32_t fade_in, int32_t fade_out, TrialEffectWorld& world) const;
  void _Follow(int32_t slot, int32_t speaker, FlashSlots& flash, TrialEffectWorld& world) const;
  Slot slots_[kSlots];
};
