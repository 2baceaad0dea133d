#pragma once
// AdvCutInScreen: the cut-in screen. Up to three framed panels, each a flash
// player whose mask shows one of the three 3D views (live, or frozen on a
// capture) with one character in it, over a blurred copy of the scene or a
// coloured background, with an optional dot filter (the mascot in its third
// variant). The story drives it through the facade: open in a mode, layout
// and type, characters and rotations per panel, labels, the speaking panel,
// shake, close. Logic thread; it plays on the flash slots it is given and
// captures through its host.
//
// Screen states: 0 closed; 2, 3, 5, 6, 7 opening; 8 waiting for the first
// label; 9 shrinking to the centre; 10 open; 11 labels playing; 12, 13, 14
// closing. Files: adv_cutin_screen.cpp (resources, the calls, the state
// machine), adv_cutin_screen_panels.cpp (placement, rotations, shake, view
// freezing, character masks).
#include <cstdint>

#include "adventure/adv_cutin_screen_host.h"

class FlashSlots;

// A panel's turn: an angle going to a target over some frames, or a whole
// turn (step per frame) that ends where it started.
struct AdvCutInRotation {
  float angle = 0.0f, target = 0.0f, step = 0.0f;
  int32_t frames = 0;

  // 360 a whole turn backwards, 361 forwards, 400 unchanged, anything else
  // the target angle reached in `frames` (at least 1) frames.
  void Set(int32_t value, int32_t frames);
  // One frame.
  void Advance();
};

class AdvCutInScreen {
 public:
  static constexpr int32_t kPanels = 3;
  static constexpr int32_t kShakeSlots = 6;
  static constexpr int32_t kResources = 5;  // panels 0-2, dot filter, background
  static constexpr int32_t kResourceDots = 3, kResourceBackground = 4;
  static constexpr int32_t kLayouts = 9;
  static constexpr int32_t kTypes = 6;
  static constexpr int32_t kKindUnused = 100;
  static constexpr int32_t kLabelCapacity = 256;

  enum ResourceState : int32_t {
    kResNone = 0,
    kResLoading = 1,
    kResWaitSource = 2,  // panels 1 and 2 wait for panel 0
    kResInstanceLoading = 3,
    kResIdle = 4,
    kResFailed = 5,  // never loads: counts as idle, never drawn
    kResPending = 6,
    kResStopped = 7,
    kResPlaying = 9,
    kResFadeOut = 10,
    kResFadeOutEnd = 11,
  };

  struct Shake {
    int32_t strength = 0, timer = 0;  // timer -1: endless
    float x = 0.0f, y = 0.0f;
  };
  struct Panel {
    int32_t mask_countdown = 0;
    int32_t kind = 0;
    AdvCutInRotation rotation_a, rotation_b;
    float alpha = 1.0f;
    int32_t freeze = 0;  // 0 live, 1 capture requested, 2 frozen
    int32_t refresh_counter = 0, refresh_countdown = 0;
    int32_t live = 0;
    int32_t chara = -1;
    int32_t first_chara = 0;
  };

  // The host, flash slots and story stay the caller's and must outlive the screen.
  AdvCutInScreen(AdvCutInScreenHost& host, FlashSlots& flash, AdvCutInStory& story)
      : host_(&host), flash_(&flash), story_(&story) {}
  ~AdvCutInScreen() { Release(); }
  AdvCutInScreen(const AdvCutInScreen&) = delete;
  AdvCutInScreen& operator=(const AdvCutInScreen&) = delete;

  // Before the first Update (slots taken on one FlashSlots go back to it).
  void SetServices(AdvCutInScreenHost& host, AdvCutInStory& story) {
    host_ = &host;
    story_ = &story;
  }
  void SetFlash(FlashSlots& flash) { flash_ = &flash; }

  // One logic frame: the resources, the state machine, shake, view freezing,
  // character masks, the story's character-effect refreshes.
  void Update();
  // Releases the players and, when it was opened, puts the views back.
  void Release();

  // Modes 1 and 2 open (2: panel 1 opens with "fl_in_1"), 0 closes.
  void SetMode(int32_t mode, int32_t layout, int32_t type);
  void SetLayout(int32_t layout, int32_t type);
  void PlayPanel(int32_t panel, const char* label);
  void SetPanelKinds(int32_t a, int32_t b, int32_t c);
  void SetLiveViews(int32_t a, int32_t b, int32_t c);
  void SetPanelChara(int32_t panel, int32_t chara, int32_t frames);
  void RequestViewRefresh(int32_t panel, int32_t flag, int32_t delay);
  void SetRotationA(int32_t a, int32_t b, int32_t c, int32_t frames);
  void SetRotationB(int32_t a, int32_t b, int32_t c, int32_t frames);
  void SetSpeakerPanel(int32_t panel);
  void SetCenter(float x, float y);
  void SetShake(int32_t slot, int32_t strength, int32_t frames);

  // --- queries
  // The world position of the panel's background child; false (0, 0) without one.
  bool GetPanelPosition(int32_t panel, float* x, float* y) const;
  int32_t GetPanelKind(int32_t panel) const { return IsPanel(panel) ? panels_[panel].kind : kKindUnused; }
  bool IsOpen() const { return state_ > 9; }
  bool IsClosed() const { return state_ == 0; }
  bool IsBusy() const { return busy_ != 0; }
  // The panel's flash slot for clipping view `view`, or -1.
  int32_t GetViewFlashSlot(int32_t view) const;
  // Every resource has loaded or can never load.
  bool IsLoaded() const;

  int32_t GetState() const { return state_; }
  int32_t GetMode() const { return mode_; }
  int32_t GetLayout() const { return layout_; }
  int32_t GetType() const { return type_; }
  int32_t GetSpeakerPanel() const { return speaker_; }
  int32_t GetResourceState(int32_t i) const { return i >= 0 && i < kResources ? res_state_[i] : kResNone; }
  int32_t GetSlot(int32_t i) const { return i >= 0 && i < kResources ? slot_[i] : -1; }
  const Panel& GetPanel(int32_t panel) const { return panels_[IsPanel(panel) ? panel : 0]; }
  const Shake& GetShake(int32_t slot) const { return shakes_[slot >= 0 && slot < kShakeSlots ? slot : 0]; }
  float GetCenterX() const { return center_[0]; }
  float GetCenterY() const { return center_[1]; }
  const char* GetPanelLabel(int32_t panel) const { return labels_[IsPanel(panel) ? panel : 0]; }

  static bool IsPanel(int32_t panel) { return panel >= 0 && panel < kPanels; }

 private:
  int32_t _Load(const char* path);
  int32_t _CreateInstance(int32_t source, const char* name);
  bool _IsLoaded(int32_t slot) const;
  bool _IsFailed(int32_t slot) const;
  void _Release(int32_t slot);
  void _Goto(int32_t slot, const char* label, int32_t play);
  void _CopyTexture(int32_t slot, int32_t from, int32_t to_slot, int32_t to);
  bool _InUse(int32_t panel) const { return panels_[panel].kind != kKindUnused; }
  bool _Drawn(int32_t i) const { return slot_[i] >= 0 && res_state_[i] >= kResIdle && res_state_[i] != kResFailed; }
  void _SetBusy(int32_t on);
  void _UpdateResources();
  void _UpdateResource(int32_t i);
  void _UpdateState();
  void _Open();
  void _CaptureDone();
  void _OpenSettled();
  void _StartClose();
  void _Closed();
  void _Reset();
  void _PlayNow(int32_t panel, const char* label);
  bool _PanelsIdle() const;
  void _ApplyLayoutColor();
  // adv_cutin_screen_panels.cpp
  void _PlacePanels();
  void _AdvanceRotations();
  void _UpdateShakes();
  void _UpdateViewFreeze();
  void _UpdateCharaMasks();

  AdvCutInScreenHost* host_;
  FlashSlots* flash_;
  AdvCutInStory* story_;
  int32_t slot_[kResources] = {-1, -1, -1, -1, -1};
  int32_t res_state_[kResources] = {};
  char labels_[kPanels][kLabelCapacity] = {};
  int32_t state_ = 0;
  int32_t state_frames_ = 0;
  float center_[2] = {};
  int32_t shrink_counter_ = 0, shrink_active_ = 0;
  int32_t mode_ = 0, layout_ = 8, type_ = 0;
  int32_t speaker_ = 1;
  int32_t blurred_ = 0;
  int32_t opened_ = 0;
  int32_t busy_ = 0;
  uint32_t label_pending_mask_ = 0;  // bit p: panel p's label waits for its load or the opening
  bool rotations_dirty_ = false;     // the angles go to the players again
  int32_t shown_speaker_ = -2;       // the speaker the children were last shown for
  Panel panels_[kPanels];
  Shake shakes_[kShakeSlots];
};
