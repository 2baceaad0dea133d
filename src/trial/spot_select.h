#pragma once
// Spot selection: the player points at a place in a picture. A question
// stands over the spot set's background picture, the player moves the aim
// cursor over it within the time and confirms with Y (X opens and closes the
// question's guide line); the place is the colour of the spot set's hidden
// mask under the cursor, its number (1-10, 0 for none) goes back to the
// story. The trial manager owns one SpotSelectController and steps it with
// the courtroom; the trial controller starts it (Begin, Retry) and reads
// GetResult.
//
// States: 0 idle, 1 opening, 2 selecting, 3 confirmed, 4 finished with a
// selection, 5 timing out, 6 finished by time-out. What it works on is handed
// in: the flash players and the world at build, the trial HUD (time display)
// and the controller's cut-ins (the time-up, start cut-in 4) by the
// controller. Logic thread only.
#include <cstdint>
#include <memory>

#include "trial/saiban_aim_cursor.h"
#include "trial/saiban_court_part.h"
#include "trial/trial_flash_panel.h"

class FlashSlots;
class SpotSelectWorld;
class TrialCutinLink;
class TrialHudLink;

// The mask: 480 x 272 RGBA texels under the picture area x 288-1632, y
// 163-923 of the 1920 x 1080 screen.
namespace spot_mask {
inline constexpr uint32_t kWidth = 480, kHeight = 272;
inline constexpr float kLeft = 288.0f, kRight = 1632.0f, kTop = 163.0f, kBottom = 923.0f;
// Screen offset in the picture area to the 1920 x 1080 picture space.
inline constexpr float kScaleX = 1.4285715f, kScaleY = 1.4210526f;
inline constexpr int32_t kSpots = 11;  // 0 (none) to 10
// The spot of one texel: the first colour of the table whose three bytes all
// lie within 0.03125 of the texel's (a difference of 7 passes, 8 does not);
// the fourth byte is not compared. No match is spot 0.
int32_t SpotOfTexel(const uint8_t* texel);
// The spot at a point of the 1920 x 1080 picture space; 0 without texels or
// for a mask of another size (the caller logs that once).
int32_t SpotAt(const uint8_t* texels, uint32_t width, uint32_t height, float px, float py);
// The spot under a screen point: 0 outside the picture area.
int32_t SpotAtScreen(const uint8_t* texels, uint32_t width, uint32_t height, float x, float y);
}  // namespace spot_mask

// One picture package of a spot set: "minigame/spot_select/bgd_%03d.KTC" (the
// picture) or ".../spot_%03d_sel.KTC" (the mask).
class SpotPictureLoader {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kLoaded = 2 };
  static constexpr int32_t kPathSize = 64;
  SpotPictureLoader(SpotSelectWorld& world, const char* format) : world_(world), format_(format) {}
  ~SpotPictureLoader() { Release(); }
  SpotPictureLoader(const SpotPictureLoader&) = delete;
  SpotPictureLoader& operator=(const SpotPictureLoader&) = delete;

  void Start(int32_t spot_set);
  void Update();
  void Release();
  int32_t GetState() const { return state_; }
  const char* GetPath() const { return path_; }
  // Loaded: the texels of the first texture (null when the package could
  // not be had or holds none).
  const uint8_t* GetTexels(uint32_t* width, uint32_t* height) const;
  bool HasPicture() const { return state_ == kLoaded && !failed_; }

 private:
  SpotSelectWorld& world_;
  const char* format_;
  int32_t state_ = kIdle;
  int32_t step_ = 0;
  int32_t spot_set_ = -1;
  char path_[kPathSize] = {};
  bool requested_ = false;
  bool failed_ = false;
};

// The four flash parts of the selection: background (with the picture),
// cursor, question and title. States 0 none, 1 open, 2 show, 3 active, 4
// close; a new state is taken only once the last one is done.
class SpotSelectHud {
 public:
  enum State : int32_t { kNone = 0, kOpen = 1, kShow = 2, kActive = 3, kClose = 4 };
  enum Part : int32_t { kBackground = 0, kCursor = 1, kQuestion = 2, kTitle = 3 };
  static constexpr int32_t kParts = 4;
  enum CursorAnim : int32_t { kHidden = 0, kShown = 1, kLocked = 2, kHiding = 3 };
  struct PartFile {
    const char* name;
    bool with_language;
    int32_t priority;
  };
  static const PartFile kPartFiles[kParts];
  static constexpr int32_t kGuideClosedLine = 2;
  static constexpr int32_t kGuideOpenLine = 3;

  SpotSelectHud(FlashSlots& flash, SpotSelectWorld& world, TrialHudLink& hud, const char16_t* question);
  SpotSelectHud(const SpotSelectHud&) = delete;
  SpotSelectHud& operator=(const SpotSelectHud&) = delete;

  // Taken only while done.
  void SetState(int32_t state);
  void ForceDone() { done_ = 1; }
  void Update();
  void ToggleHint();
  // The picture package whose first texture the background shows.
  void SetBackground(const char* package) { background_ = package; }

  int32_t GetState() const { return state_; }
  int32_t IsDone() const { return done_; }
  int32_t IsHintShown() const { return hint_shown_; }
  int32_t GetCursorAnim() const { return cursor_anim_; }
  const TrialFlashPanel& GetPart(int32_t i) const { return *parts_[i >= 0 && i < kParts ? i : 0]; }

  float remaining_time = 0.0f;
  float cursor_x = 960.0f, cursor_y = 540.0f;
  int32_t on_spot = 0;

 private:
  void _Open();
  void _Show();
  void _Active();
  void _Close();
  void _AnimateCursor();
  bool _AllReady() const;

  FlashSlots& flash_;
  SpotSelectWorld& world_;
  TrialHudLink& hud_;
  int32_t state_ = kNone;
  int32_t step_ = 0;
  int32_t done_ = 1;
  std::unique_ptr<TrialFlashPanel> parts_[kParts];
  int32_t hint_shown_ = 0;
  const char16_t* question_;
  const char* background_ = nullptr;
  int32_t cursor_anim_ = kHidden;
  int32_t cursor_visible_ = 0;
};

class SpotSelectController final : public SaibanCourtPart {
 public:
  enum State : int32_t {
    kIdle = 0,
    kOpening = 1,
    kSelecting = 2,
    kConfirmed = 3,
    kSelected = 4,
    kTimingOut = 5,
    kTimedOut = 6,
  };
  static constexpr int32_t kTimeUpCutin = 4;

  SpotSelectController(FlashSlots& flash, SpotSelectWorld& world);
  ~SpotSelectController() override;

  // The HUD and the controller's cut-ins of the runs to come (both must
  // outlive them); without, the do-nothing ones.
  void SetLinks(TrialHudLink& hud, TrialCutinLink& cutins) {
    hud_ = &hud;
    cutins_ = &cutins;
  }
  // The scene that handed the links ends: a run still going ends with it (its
  // parts draw through that HUD, its packages go back) and the do-nothing
  // links take their place. Links other than `hud` are left as they are.
  void ReleaseLinks(const TrialHudLink& hud);
  // `frames` of time; `question` must outlive the run.
  void Begin(int32_t spot_set, int32_t frames, const char16_t* question);
  // The same spot set and time again; the cursor starts where it last was in the picture.
  void Retry();
  void Update() override;
  // 1 a place was confirmed, 2 the time ran out, else 0.
  int32_t GetResult() const { return state_ == kSelected ? 1 : state_ == kTimedOut ? 2 : 0; }
  int32_t GetSelectedSpot() const { return selected_spot_; }

  int32_t GetState() const { return state_; }
  int32_t GetStep() const { return step_; }
  int32_t IsActive() const { return active_; }
  float GetRemainingTime() const { return remaining_; }
  float GetStoredX() const { return stored_x_; }
  float GetStoredY() const { return stored_y_; }
  const SaibanAimCursor* GetCursor() const { return cursor_.get(); }
  const SpotSelectHud* GetHud() const { return hud_part_.get(); }

 private:
  void _BuildParts();
  void _Open();
  void _Select();
  void _Confirm();
  void _TimeOut();
  void _ReleaseParts();
  int32_t _SpotAt(float x, float y);

  FlashSlots& flash_;
  SpotSelectWorld& world_;
  TrialHudLink* hud_;
  TrialCutinLink* cutins_;
  int32_t state_ = kIdle;
  int32_t step_ = 0;
  int32_t active_ = 0;
  float stored_x_ = SaibanAimCursor::kCentreX, stored_y_ = SaibanAimCursor::kCentreY;
  const char16_t* question_ = nullptr;
  int32_t spot_set_ = -1;
  int32_t selected_spot_ = 0;
  float time_step_ = 1.0f;
  float remaining_ = 0.0f;
  float limit_ = 0.0f;
  std::unique_ptr<SaibanAimCursor> cursor_;
  std::unique_ptr<SpotPictureLoader> mask_;
  std::unique_ptr<SpotPictureLoader> picture_;
  std::unique_ptr<SpotSelectHud> hud_part_;
  bool mask_size_reported_ = false;
};
