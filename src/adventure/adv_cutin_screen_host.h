#pragma once
// What the cut-in screen works on, passed in by its owner:
// - FlashSlots: the slots of its five players (a load that fails leaves the
//   panel counted as idle); a panel's place is its background child's world
//   position as the players' last window frame left it.
// - AdvCutInScreenHost: the game server's view targets, captures and post
//   effect. The game's answers (AdvGameCutInScreenHost) go to GameServer;
//   without it a capture is done at once, so the screen never holds the
//   story on a picture that cannot come.
// - AdvCutInStory: what the screen asks of the story and its 3D world (the
//   busy flag the story waits on, the panel-label records of a saved scene,
//   the cameras, the characters' views). Do-nothing answers until the script
//   layer installs its own.
#include <cstdint>

class AdvCutInScreenHost {
 public:
  virtual ~AdvCutInScreenHost() = default;

  // --- view targets, captures, post effect (views 0-2)
  virtual void EnableViewTargets() {}
  virtual void DisableViewTargets() {}
  // Does nothing for a view that has its target.
  virtual void CreateViewTarget(int32_t /*view*/) {}
  virtual void DestroyViewTarget(int32_t /*view*/) {}
  virtual void HideViewTarget(int32_t /*view*/) {}
  // The view's own capture: requested, taken, shown in place of the live view.
  virtual void CaptureView(int32_t /*view*/) {}
  virtual bool HasViewCapture(int32_t /*view*/) const { return true; }
  virtual void ShowViewCapture(int32_t /*view*/) {}
  // The capture of the screen the blurred background shows.
  virtual void RequestScreenCapture() {}
  virtual bool IsScreenCaptureDone() const { return true; }
  // Post effect slot 0: the blur block by name, or none (null) with its parameter.
  virtual void SetPostEffect(const char* /*block*/, float /*parameter*/) {}
};

class AdvCutInStory {
 public:
  virtual ~AdvCutInStory() = default;

  // The busy flag the story waits on while the screen opens, plays and fades.
  virtual void SetCutInBusy(int32_t /*on*/) {}
  // Closing: every character effect off and the cut-in effect value back to -1.
  virtual void ClearCharaEffects() {}
  // The panel's label kept for a restored scene (100 characters).
  virtual void StorePanelLabel(int32_t /*panel*/, const char* /*label*/) {}
  virtual float GetSpeedFactor() const { return 1.0f; }
  virtual bool IsSkipping() const { return false; }
  virtual bool IsUiWait() const { return false; }
  virtual bool IsCancelHeld() const { return false; }
  virtual bool IsRestoringScene() const { return false; }
  // 0-2: the message window's look, which picks the panels' frame texture.
  virtual int32_t GetWindowLook() const { return 0; }
  // The per-view camera records set for the cut-in (views 1 and 2, and 0 with
  // the blurred background), or back (on 0).
  virtual void SetCutInCameras(int32_t /*on*/, int32_t /*with_view0*/) {}
  // Closing: the protagonist's per-character cut-in value back to 0.
  virtual void ClearHeroCutInValue() {}
  // The effect slots whose character effect still plays (bit i: slot i).
  virtual uint32_t GetPlayingCharaEffectViews() { return 0; }

  // --- the 3D world
  virtual void PlacePlayer(int32_t /*mode*/) {}
  // Camera `camera` renders view `view` (-1: none).
  virtual void SetCameraView(int32_t /*camera*/, int32_t /*view*/) {}
  virtual bool AreCharaModelsReady() const { return true; }
  // Shows only `chara` in view `view` (-1: nobody; characters 21-25 together).
  virtual void ShowOnlyChara(int32_t /*view*/, int32_t /*chara*/) {}
  // Takes every panel character out of its view.
  virtual void ClearCharaViews() {}

  // Between 0 and `max` (the shake's offsets).
  virtual float RandomFloat(float max);
};

// The game server (nothing without it).
class AdvGameCutInScreenHost final : public AdvCutInScreenHost {
 public:
  static AdvGameCutInScreenHost& Instance();

  void EnableViewTargets() override;
  void DisableViewTargets() override;
  void CreateViewTarget(int32_t view) override;
  void DestroyViewTarget(int32_t view) override;
  void HideViewTarget(int32_t view) override;
  void CaptureView(int32_t view) override;
  bool HasViewCapture(int32_t view) const override;
  void ShowViewCapture(int32_t view) override;
  void RequestScreenCapture() override;
  bool IsScreenCaptureDone() const override;
  // Post effect slot 0 (view 0's picture) from the resident file of that
  // name; a file the resident data lacks leaves the view as it is (logged once).
  void SetPostEffect(const char* block, float parameter) override;

 private:
  bool missing_logged_ = false;
};
