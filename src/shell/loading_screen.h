#pragma once
// The "busy" overlay, in two designs: the normal screen (kind 0) and the
// simple one (kinds 1-4). Code asks for it, usually with a delay so that short
// waits show nothing, and dismisses it; the object steps its state machine
// once per logic frame (from WaitNextFrame).
//
// The object loads its two packages from the resident data and runs the
// request, delay and show states; what is drawn goes through LoadingScreenFlash,
// the flash calls the overlay makes. The flash layer's manager installs it with
// SetFlash once its players exist; until then no player is built and a shown
// screen draws nothing (the states run all the same).
//
// Created on the window thread once the resident data has loaded, while the
// logic thread already steps: the instance pointer is published atomically.
// Everything else runs on the logic thread.
#include <cstdint>

#include "flash/flash_label_ids.h"

class LogicFrameService;
class PackageIndex;

// The flash calls of the overlay, one for one those of the game's flash
// manager; labels and part names are KtStringHash values. Slots are the flash
// manager's, -1 = none.
class LoadingScreenFlash {
 public:
  virtual ~LoadingScreenFlash() = default;
  // Builds a player from a package (null: none) as the named flash instance; its slot or -1.
  virtual int32_t LoadFromPackage(PackageIndex* package, const char* instance, int32_t slot) = 0;
  virtual bool IsLoaded(int32_t slot) = 0;
  virtual void ReserveSpriteLabels(int32_t slot, int32_t count) = 0;
  virtual void SetLayer(int32_t slot, int32_t layer) = 0;
  virtual void SetPriority(int32_t slot, int32_t priority) = 0;
  virtual void GotoLabel(int32_t slot, uint32_t label, bool play) = 0;
  virtual void SetChildVisible(int32_t slot, uint32_t part, bool visible) = 0;
  // The player's texture `to` becomes its texture `from` (SetTexture of GetTexture).
  virtual void CopyTexture(int32_t slot, int32_t to, int32_t from) = 0;
  virtual void Release(int32_t slot) = 0;
};

class LoadingScreen {
 public:
  enum State : int32_t {
    kLoadingPackages = 0,
    kIdle = 1,
    kPending = 2,    // the delay runs
    kStarting = 3,   // the in-animation starts
    kAnimating = 4,  // in-animation frames
    kShown = 5,
  };
  static constexpr int32_t kDefaultDelay = 120;  // frames: two seconds
  static constexpr int32_t kInAnimationFrames = 30;
  static constexpr int32_t kNameSize = 255;
  static constexpr const char* kNormalPackage = "loading_l.ktc";
  static constexpr const char* kSimplePackage = "loading_s.ktc";
  static constexpr const char* kNormalInstance = "FlashLoadNormal";
  static constexpr const char* kSimpleInstance = "FlashLoadSimple";
  // Frame labels and the simple screen's parts.
  static constexpr uint32_t kLabelIn = GameFlashLabelId::kIn;
  static constexpr uint32_t kLabelStop = GameFlashLabelId::kStop;
  static constexpr uint32_t kPartBlack = GameFlashLabelId::kPartBlack;
  static constexpr uint32_t kPartConnecting = GameFlashLabelId::kPartConnecting;
  static constexpr uint32_t kPartBaseSmall = GameFlashLabelId::kPartBaseSmall;
  static constexpr uint32_t kPartBase = GameFlashLabelId::kPartBase;
  // How a built player is set up: sprite labels, layer, priority.
  static constexpr int32_t kSpriteLabels = 4;
  static constexpr int32_t kLayer = -2;
  static constexpr int32_t kPriority = 200000;

  // The flash calls (null: none, nothing is built or drawn). Set before the
  // object is made, or while no player is built.
  static void SetFlash(LoadingScreenFlash* flash);

  // Makes the object unless it exists: loading its packages, kind 0, no slots.
  static LoadingScreen* Create();
  static LoadingScreen* GetInstance();
  // Releases the packages and deletes the object (the game never does; tests do).
  static void Destroy();

  // A request in states 0-2: the delay in frames (-1: the default; any other
  // negative: none), the kind (0 normal, 1-4 simple, others show nothing),
  // pending. A delay of N shows on the N-th step after; a request while pending
  // restarts the delay with the new kind. The packages go on loading when a
  // request comes before they are ready.
  static void Show(int32_t kind, int32_t delay);
  // The same, only from states 0 and 1 (a pending or shown screen is left alone).
  static void ShowIfIdle(int32_t delay, int32_t kind);
  // Back to idle from any state (a pending or shown screen plays its out-animation).
  static void Hide();
  // A screen is pending or shown.
  static bool IsActive();
  // The per-frame state machine; nothing without the object.
  static void Step();
  // Step as the loading screen's slot of the logic frame.
  static LogicFrameService& FrameService();

  int32_t GetState() const { return state_; }
  int32_t GetLoadStep() const { return load_step_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetDelay() const { return delay_; }
  int32_t GetNormalSlot() const { return normal_slot_; }
  int32_t GetSimpleSlot() const { return simple_slot_; }

 private:
  LoadingScreen() = default;
  // Advances the package loading; true once both screens are ready.
  bool _LoadPackages();
  void _Release();
  // The slot of the current kind (-1 for none).
  int32_t _KindSlot() const;
  void _PlayIn();
  void _PlayOut();
  // The simple screen's parts and textures for the kind.
  void _UpdateParts();

  int32_t state_ = kLoadingPackages;
  int32_t load_step_ = 0;
  int32_t delay_ = 0;
  int32_t shown_frames_ = 0;
  int32_t kind_ = 0;
  int32_t reserved_ = 0;
  char normal_name_[kNameSize] = {};
  char simple_name_[kNameSize] = {};
  int32_t normal_slot_ = -1;
  int32_t simple_slot_ = -1;
  void* normal_image_ = nullptr;  // registered with the package manager while requested
  void* simple_image_ = nullptr;
  // The resident arrival whose data lacked the two files (-1: none such):
  // they are not asked for again until the resident data arrives anew.
  int32_t missing_at_arrival_ = -1;
};
