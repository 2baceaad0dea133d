#pragma once
// WrdCutInStory: what the cut-in screen asks of the running story: its busy
// flag (kept here for the story to read), the panels' label records of the
// script state (a continued scene plays them again), the script's speed and
// fast-forward, the scene restore, the character effects taken down when the
// screen closes and whether the character models are ready for a capture.
// The 3D world: the player's camera put into a panel's view, which camera
// renders which view, and the character each view shows; the per-view
// camera records of the script state, which bind each panel's view to its
// own camera while the screen shows.
#include "adventure/adv_cutin_screen_host.h"

class WrdScriptManager;

class WrdCutInStory final : public AdvCutInStory {
 public:
  explicit WrdCutInStory(WrdScriptManager& manager) : manager_(manager) {}

  void SetCutInBusy(int32_t on) override { busy_ = on != 0 ? 1 : 0; }
  int32_t IsCutInBusy() const { return busy_; }
  void ClearCharaEffects() override;
  // The panel's record of the script state; a label of 100 characters or
  // more is refused (logged) and the record keeps the one before.
  void StorePanelLabel(int32_t panel, const char* label) override;
  float GetSpeedFactor() const override;
  bool IsSkipping() const override;
  bool IsRestoringScene() const override;
  bool AreCharaModelsReady() const override;
  void PlacePlayer(int32_t mode) override;
  void SetCameraView(int32_t camera, int32_t view) override;
  void ShowOnlyChara(int32_t view, int32_t chara) override;
  void ClearCharaViews() override;
  // On: the records of views 1 and 2 (and 0 with `with_view0`) become
  // (camera v, kCutInCamera), and camera v renders view v: the game camera
  // is bound to its view (whatever view it is told to leave for afterwards),
  // so the panel shows where the story aims it. Off: every record set so
  // goes back to (-1, kOwnCamera) and the bindings are released; the cameras keep their views (the screen gives each its
  // own view again when it has closed).
  void SetCutInCameras(int32_t on, int32_t with_view0) override;
  // The cameras this story handed to their views (bit v: camera v).
  uint32_t GetHandedCameras() const { return handed_; }
  // A story that goes while the screen shows takes its cameras back.
  ~WrdCutInStory() override;
  // The second word of a record: the view's own camera (the reset value), or
  // the cut-in's camera of that view.
  static constexpr int32_t kCutInCamera = 1, kOwnCamera = 2;

 private:
  WrdScriptManager& manager_;
  int32_t busy_ = 0;
  uint32_t handed_ = 0;
};
