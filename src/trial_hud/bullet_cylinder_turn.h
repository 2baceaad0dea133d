#pragma once
// BulletCylinderTurn: what the debates' cylinder (BulletCylinderHud) and the
// rebuttal's (RebuttalCylinderHud) share of their flow: the cursor and the
// one it turns to, the list's opening (it closes to turn and opens again),
// taking the debate's bullets, the end of the fly-in, the input of the open
// cylinder and of its explanation window, and the explanation joined into one
// paragraph. Each cylinder shows these on its own rows (the bullet wheel, the
// sword list) and its own players. Logic thread only.
#include <cstdint>

#include "trial_hud/bullet_cylinder_rows.h"
#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class BulletCylinderTurn {
 public:
  BulletCylinderTurn(const BulletCylinderTurn&) = delete;
  BulletCylinderTurn& operator=(const BulletCylinderTurn&) = delete;

  // `text` with its CR LF pairs dropped into `out` (capacity units with the
  // terminator), as the debate's window reveals it: one paragraph.
  static void JoinParagraph(const char16_t* text, char16_t* out, int32_t capacity);

 protected:
  // The players of the cylinder and of the explanation window among `players`.
  struct Roles {
    int32_t cylinder, detail_image, detail_debate;
  };
  // The cylinder player's labels: the explanation opened and closed, a step
  // back (input 3) and on (4) in it.
  struct Labels {
    const char* open;
    const char* close;
    const char* back;
    const char* on;
  };
  // The players' states the flow sets (the cylinders' own kLoaded and kShown).
  static constexpr int32_t kTurnLoaded = 3, kTurnShown = 4;
  BulletCylinderTurn(FlashSlots& flash, TrialHudStory& story, TrialHudElement* players, Roles roles)
      : story_(&story), turn_flash_(&flash), turn_players_(players), roles_(roles) {}
  virtual ~BulletCylinderTurn() = default;

  // The cylinder's own side: its rows (null while it has none) and the texts
  // of the bullet under the cursor.
  virtual BulletCylinderRows* _Rows() = 0;
  virtual void _Texts() = 0;
  // The rows fanned out for the explanation, and closed again.
  virtual void _FanRows() = 0;
  virtual void _CloseRows() = 0;
  // A shot once the rows stand open at the pending bullet.
  virtual void _Fire(float speed) = 0;
  // Whether phase 15 may turn now; the cylinder's own steps around the
  // explanation's opening, step and closing.
  virtual bool _MayTurn() { return true; }
  virtual void _ExplanationOpening() {}
  virtual void _BeforeExplanationStep() {}
  virtual void _ExplanationClosing() {}
  virtual void _ExplanationClosed() {}

  // Input while the cylinder stands open (phases 13-15: 3 and 4 turn, 0 opens
  // the explanation, 1 fires) and while its explanation shows (19: 3 and 4
  // step, 2 closes it).
  void _RouteInput(int32_t kind, float speed, const Labels& labels);

  // The debate's bullets (bullet_count_ of them) into `ids` and the rows, the
  // cursor on the first; then phase 7 waits for the start.
  void _TakeDebateBullets(int32_t* ids);
  // Phase 11's count: true (and the count reset) once every bullet has had
  // its frames and some more, or at once while cancel is held.
  bool _FlyInDone(const TrialHudInput& input);
  // Phase 13: opens by a tenth a frame; wholly open, phase 15 takes input.
  void _OpenStep();
  // Phase 14: closes by 30 % a frame; closed, the cursor takes the pending
  // bullet (`turn_label` on the cylinder) and phase 13 opens it again.
  void _TurnStep(const char* turn_label);
  // Phase 15's previous (3) or next (4): phase 14 turns to it.
  void _RequestTurn(int32_t kind);
  // The list wholly open at the pending bullet (a shot).
  void _OpenAtPending();
  // After a shot: the cursor settled on the pending bullet, the list wholly open.
  void _SettleOpen();

  void _ShowOpen(int32_t percent);
  void _ShowCursor(int32_t cursor);
  int32_t _Stepped(int32_t kind) const { return (cursor_ + (kind == 4 ? 1 : -1) + visible_count_) % visible_count_; }

  TrialHudStory* story_;
  int32_t phase_ = 0;
  int32_t fly_frames_ = 0;
  int32_t cursor_ = 0, pending_cursor_ = 0;
  int32_t visible_count_ = 0, bullet_count_ = 0;
  int32_t input_ready_ = 0;
  int32_t open_percent_ = 0;

 private:
  void _TurnPlay(int32_t p, const char* label);
  void _OpenExplanation(const char* label);
  void _StepInExplanation(int32_t kind, const char* label);
  void _CloseExplanation(const char* label);

  FlashSlots* turn_flash_;
  TrialHudElement* turn_players_;
  Roles roles_;
};
