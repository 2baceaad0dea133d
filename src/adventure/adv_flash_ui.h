#pragma once
// AdvFlashUi: the adventure screen's flash layers (two backgrounds, two
// cut-ins, the truth-bullet element and ten event flashes), owned by the
// script manager for the length of a story run. So far it keeps the ten
// event-flash slots as the story sees them: a slot is taken by a play and
// freed by a destroy, and remembers its package path, its label and its
// flash-mode values. Made with flash slots (the game's flash manager), the
// event flashes play as flash players (adv_program_layers.h) and report
// their own states; made without, a slot is loaded, ready and at the end of
// its play at once (tools, and the story until the owner passes the slots).
#include <cstdint>
#include <memory>

class AdvPictures;
class AdvProgramLayers;
class AdvProgramStory;
class FlashSlots;

class AdvFlashUi {
 public:
  static constexpr int32_t kEventFlashCount = 10;
  static constexpr int32_t kPathCapacity = 256;
  static constexpr int32_t kLabelCapacity = 64;

  struct EventFlash {
    bool used;
    char path[kPathCapacity];
    char label[kLabelCapacity];
    int32_t value;
    int32_t priority;
    float pos[2], rot, zoom[2], color[3], alpha;
    int32_t vib[2];
    float camera_priority[2];  // "flcameapriority"
  };

  AdvFlashUi();
  // Drives the event flashes and the picture layers on `flash`, their
  // pictures from `pictures` (none: they never load); all must outlive the UI.
  AdvFlashUi(FlashSlots& flash, AdvProgramStory& story);
  AdvFlashUi(FlashSlots& flash, AdvProgramStory& story, AdvPictures& pictures);
  ~AdvFlashUi();
  AdvFlashUi(const AdvFlashUi&) = delete;
  AdvFlashUi& operator=(const AdvFlashUi&) = delete;
  // One frame of the flash players (nothing without them).
  void Update();
  // The change effect: 0 load, 1 in, 2 out (nothing without flash players).
  void SetChangeEffect(int32_t mode);
  // The flash layers' machine, null without flash slots.
  const AdvProgramLayers* GetLayers() const { return layers_.get(); }

  // Takes the first free slot for the flash of the package path and plays the
  // label; the slot's handle, or -1 when all ten are taken or the path or the
  // label does not fit (logged).
  int32_t PlayEventFlash(const char* path, const char* label, int32_t value, int32_t priority);
  // Plays a label on the flash of the handle (-1 or an unknown handle: nothing).
  void PlayEventFlashLabel(int32_t handle, const char* label);
  // Frees the slot (-1 or an unknown handle: nothing).
  void DestroyEventFlash(int32_t handle);
  // One flash-mode parameter ("flmodePos" x y, "flmodeRot", "flmodeZoom" x y,
  // "flmodeAlpha", "flmodeColor" r g b, "flmodeVib" two values,
  // "flcameapriority"); an unknown handle or name changes nothing.
  void SetFlashMode(int32_t handle, const char* name, float a, float b, float c);
  // True once the flash of the handle has played to its end (an unknown handle counts as ended).
  bool IsEventFlashPlayEnd(int32_t handle) const;

  // The costume-change overlay: 1 plays it (adv_flash_ui_costume.cpp).
  void SetCostumeOverlay(int32_t on);
  int32_t GetCostumeOverlayPlays() const { return costume_overlay_plays_; }

  // The slot of a handle, null when it holds none.
  const EventFlash* GetEventFlash(int32_t handle) const;
  int32_t GetUsedEventFlashCount() const;

  // The two background layers (adv_flash_ui_background.cpp): a restart takes
  // the layer's background, flash and camera numbers, loads in mode 6 for
  // background 1000, 7 for 1001, 1 otherwise, and plays the label.
  static constexpr int32_t kBackgroundCount = 2;
  struct Background {
    int32_t background = -1, flash = -1, camera = -1, mode = 0, restarts = 0;
    char label[kLabelCapacity] = {};
  };
  void RestartBackground(int32_t layer, const char* label, int32_t background, int32_t flash, int32_t camera);
  const Background* GetBackground(int32_t layer) const;

  // ---- Cut-ins and the readiness of the flash elements (adv_flash_ui_cutin.cpp)
  // An element's state as the flash player reports it: the least of the
  // player loads and plays every element at once (shown); SetElementState is
  // where the player reports loading, playing and a load that failed.
  enum ElementState : int32_t {
    kElementNone = 0,
    kElementLoading = 1,
    kElementPreparing = 2,  // loaded, its flash not ready yet
    kElementPlaying = 3,    // animating
    kElementShown = 7,      // loaded and still
    kElementFailed = 8,     // its package can never load
  };
  // A state past loading (preparing, playing or shown), not failed.
  static bool IsElementLoaded(int32_t state);
  enum ElementKind : int32_t { kElementEventFlash = 0, kElementBackground = 1, kElementCutIn = 2, kElementKtd = 3 };
  static constexpr int32_t kCutInCount = 2;
  struct CutIn {
    int32_t number = -1;  // -1: empty
    int32_t entry = 0;    // 0 plain, 1 from the right ("fl_in_r"), 2 from above ("fl_in_up")
    int32_t plays = 0;
    char label[kLabelCapacity] = {};
  };
  // Slot 0 or 1: "fl_destroy" and "fl_load" are done at once; for the
  // cut-in the slot already shows, a label plays once its flash exists (0
  // until then); a new number starts loading in the slot. 1 done, 0 not yet.
  int32_t PlayCutIn(int32_t slot, int32_t cut, const char* label);
  const CutIn* GetCutIn(int32_t slot) const;
  // 1 when none of its five flash elements (two backgrounds, two cut-ins, the
  // truth-bullet element) is loading or animating.
  int32_t IsIdle() const;
  // Every event flash that exists has loaded / has loaded and, where its
  // value is not 0, is ready / none is still loading or playing.
  bool AreEventFlashesLoaded() const;
  bool AreEventFlashesReady() const;
  bool AreEventFlashesStopped() const;
  // Each background layer in use has loaded and its flash is ready.
  bool AreBackgroundsReady() const;
  // The flash player's report for element `index` of the kind (the
  // truth-bullet element is index 0 of kElementKtd).
  void SetElementState(int32_t kind, int32_t index, int32_t state);
  int32_t GetElementState(int32_t kind, int32_t index) const;
  // An element in use whose package can never load: its description
  // ("event flash flash/event/x.ktc", "cut-in 3", "background 7", "truth
  // bullet 30"), else null.
  // A wait on the elements' readiness can then never end.
  const char* GetFailedElement() const;

  // ===== The truth-bullet element (adv_flash_ui_ktd.cpp)
  // Plays the label on the element of truth bullet `number`: 1 (done) at
  // once for "fl_destroy" (the element released) and "fl_load"; a new number
  // starts loading that bullet's flash and is done; for the number shown,
  // "fl_out" plays once its flash has loaded (done), and 0 while it has not.
  // Another label on the number shown is done at once: it is already in.
  // The element's state is the flash player's report (kElementKtd); until
  // the player reports, a new bullet is shown at once.
  struct Ktd {
    int32_t number = -1;  // the bullet shown, -1 none
    int32_t plays = 0;
    char label[kLabelCapacity] = {};
  };
  int32_t PlayKtd(int32_t number, const char* label);
  const Ktd& GetKtd() const { return ktd_; }
  // ===== end truth-bullet element

 private:
  CutIn cutins_[kCutInCount];
  int32_t event_states_[kEventFlashCount] = {};
  int32_t background_states_[kBackgroundCount] = {};
  int32_t cutin_states_[kCutInCount] = {};
  int32_t ktd_state_ = kElementNone;
  mutable char failed_text_[kPathCapacity + 32] = {};
  const char* failed_picture_ = nullptr;  // the picture layers' failed element

  Ktd ktd_;
  Background backgrounds_[kBackgroundCount];
  EventFlash* _Slot(int32_t handle);
  // The event flashes on their players (adv_flash_ui_layers.cpp); without
  // players these do nothing.
  void _ReportEventStates();
  // The picture layers' states as the elements' (backgrounds, cut-ins, truth bullet).
  void _ReportPictureStates();
  int32_t _RecordCutIn(int32_t slot, int32_t cut, const char* label);
  int32_t _RecordKtd(int32_t number, const char* label);
  void _RestartPicture(int32_t layer, const char* label, int32_t background, int32_t flash, int32_t camera);
  void _LoadEventFlash(int32_t handle);
  void _PlayEventLabel(int32_t handle);
  void _ReleaseEventFlash(int32_t handle);
  void _SetEventMode(int32_t handle, const char* name, float a, float b, float c);
  EventFlash event_flashes_[kEventFlashCount];
  std::unique_ptr<AdvProgramLayers> layers_;
  FlashSlots* flash_ = nullptr;
  int32_t event_slots_[kEventFlashCount];  // the flash slot of each handle, -1 none
  int32_t costume_overlay_plays_ = 0;
};
