#pragma once
// The trial HUD's calls that the trial's own objects make (the debates, the
// shots, the speed modes). The HUD sits above this layer and implements them
// (TrialHud); this base draws nothing, reports every effect done and every
// screen idle, and holds no bullet, so what waits on the HUD goes on without
// one. Tests record the calls with a subclass.
#include <cstdint>

class TrialHudLink {
 public:
  virtual ~TrialHudLink() = default;

  // ---- Debate HUD
  // Mode 0 loads the debate's elements, 1 releases them; 6 and 7 turn the
  // concentration look on and off. Returns 1.
  virtual int32_t DebateControl(int32_t /*mode*/) { return 1; }
  // Events 27-39: 27/28 fast look on/off, 29 slash, 30 word blade, 32-35
  // sword-lock start, go, press, end, 36/37 round won/lost, 38/39 sword-lock
  // won/lost.
  virtual void PlayDebateEvent(int32_t /*code*/) {}
  // 1 once the event's one-shot element has finished (or was never started).
  virtual int32_t IsDebateCutInFree(int32_t /*code*/) { return 1; }
  // 1 when no element of the debate HUD is still loading.
  virtual int32_t IsDebateHudReady() { return 1; }
  // 1 when an element of the debate HUD can never load (its wait must end).
  virtual int32_t IsDebateHudFailed() { return 0; }
  // The shot's look (0-3) and the play speed of its effects.
  virtual void SetWeapon(int32_t /*kind*/, float /*speed*/) {}
  // Effect `type` at a point of the virtual screen: 2 hides the reticle, 3
  // and 4 place the two reticle looks, 5 impact, 8/9/10 show, move and hide
  // weak-spot marker `index`, 11 miss, 12 blocked, 13 noise or shout hit, 14
  // hit mark of slot `index` (0-2), 15-19 refutation effects, 23/24 statement
  // cut and cut through, 25 wrong blade, 26 blade hit.
  virtual void PlayDebateEffect(int32_t /*type*/, const float /*position*/[2], int32_t /*index*/) {}
  // 1 once the hit mark of that slot has finished.
  virtual int32_t IsDebateEffectDone(int32_t /*index*/) { return 1; }
  // A number (0-99) at a point, the time bonus's seconds; returns the
  // display's counter.
  virtual int32_t ShowHitNumber(const float /*position*/[2], int32_t /*number*/) { return 0; }
  // The silencer's charge in percent; 0 hides it.
  virtual void SetGrenadeCharge(float /*charge*/) {}
  // 1 unless the aim cursor waits for a silencer's burst.
  virtual int32_t IsGrenadeIdle() { return 1; }
  virtual void PlayLineLabel(int32_t /*n*/) {}
  // The rebuttal's tug gauge, 0-100.
  virtual void SetRebuttalGauge(float /*value*/) {}
  // The rebuttal's sword cursor: 20 first shown, 21 moved, 22 hidden.
  virtual void SetPointer(int32_t /*type*/, float /*angle*/) {}
  // The lie charge in percent.
  virtual void SetLieGauge(float /*value*/) {}
  // The panic debate's word-off mark `index` (0-1) on a layer: "fl_in",
  // "fl_out", "fl_out_break", "fl_reflect".
  virtual void SetWordOff(int32_t /*index*/, int32_t /*value*/, const char* /*label*/) {}
  // The panic debate's line `index` (0-1) at a point and angle: "fl_in",
  // "fl_in_start", "fl_out".
  virtual void SetPanicLine(int32_t /*index*/, const float /*position*/[2], float /*angle*/, const char* /*label*/) {}
  // The lie frame out after a shot or a release in the lie look.
  virtual void HideLieFrame() {}
  // The side the position line came in from (2 left, 1 right, 0 none).
  virtual int32_t GetDebateLineSide() { return 0; }

  // ---- Truth-bullet cylinder (nonstop) and the rebuttal's blades
  // 0 reset, 1 show, 2 play, 3 hide, 4 leave.
  virtual void CylinderCommand(int32_t /*kind*/) {}
  // 0 open the list, 1 fire, 2 close, 3 previous, 4 next, at the debate's speed.
  virtual void CylinderInput(int32_t /*kind*/, float /*speed*/) {}
  // Back to the ready state after a shot.
  virtual void ReopenCylinder() {}
  virtual int32_t IsCylinderReady() { return 1; }
  // The bullet in the chamber; a bullet turned into a lie reports its id
  // plus 1000; -1 none.
  virtual int32_t GetSelectedBulletValue() { return -1; }
  virtual void SetLieMode(int32_t /*on*/) {}
  // The lie look off at once, without animations.
  virtual void ResetLieMode() {}
  // The cylinder's colour mode: 0 nonstop, 2 panic, 3 kokovekto.
  virtual void SetCylinderMode(int32_t /*mode*/) {}
  virtual void RebuttalCylinderCommand(int32_t /*kind*/) {}
  // Command 1 is the thrust.
  virtual void RebuttalCylinderInput(int32_t /*kind*/, float /*speed*/) {}
  virtual void ReopenRebuttalCylinder() {}
  virtual int32_t IsRebuttalCylinderReady() { return 1; }
  // The truth blade selected; -1 none.
  virtual int32_t GetSelectedRebuttalBullet() { return -1; }
  // The rebuttal's combo display: the tug gauge's tier (2-9) and the combo
  // number (0-7 show combo 2-9, 8-15 hide it).
  virtual void SetComboTier(int32_t /*n*/) {}
  virtual void ShowCombo(int32_t /*n*/) {}

  // ---- Status HUD
  virtual void ShowStatus(int32_t /*both*/) {}
  virtual void HideStatus(int32_t /*both*/) {}
  virtual void ShowSpeakerPlate() {}
  virtual void HideSpeakerPlate() {}
  virtual void ShowTimer(int32_t /*frames*/) {}
  virtual void SetTimerValue(int32_t /*frames*/) {}
  virtual void HideTimer() {}
  virtual float GetTimerValue() { return 0.0f; }
  // The speaker plate: statement index, character and its variant key.
  virtual void SetSpeakerInfo(int32_t /*statement*/, int32_t /*character*/, int32_t /*variant_key*/) {}
  virtual void SetStatementCount(int32_t /*count*/) {}
  // The next fall of the voice shows at once.
  virtual void SetInstantDrop(int32_t /*on*/) {}
  // 0 loads the slash marker, 1 releases it; PlaySlash 0-7 brings marker
  // two to nine in, 8-15 takes it out.
  virtual void RequestSlash(int32_t /*op*/) {}
  virtual void PlaySlash(int32_t /*index*/) {}
  // The lie's cost shown on the voice gauge, and its damage flash.
  virtual void SetDamagePreview(int32_t /*amount*/) {}
  virtual void FlashVoiceGauge() {}

  // ---- Scrum debate HUD
  // 2-5 intro pages, 16 climax, 17 win.
  virtual void ScrumCommand(int32_t /*n*/) {}
  virtual int32_t IsScrumIdle() { return 1; }
  // The button prompt 0-3; -1 hides it.
  virtual void SetScrumPushButton(int32_t /*button*/) {}
  // 1 right, 0 wrong.
  virtual void ShowScrumPushResult(int32_t /*ok*/) {}
  // The scrum gauge, 0-100.
  virtual void SetScrumSlide(float /*percent*/) {}
  // The gauge's look: side 1, look 1 rising, 3 settled.
  virtual void SetScrumJetEffect(int32_t /*side*/, int32_t /*kind*/) {}
  // 1 when the scrum HUD's flash can never load, so the debate stops waiting
  // for it to be idle.
  virtual int32_t IsScrumFailed() { return 0; }

  // ---- Controller
  // 1 when every part of the HUD has settled.
  virtual int32_t IsSettled() { return 1; }
  // 1 when the panic debate's cut-in windows have played out (or never started).
  virtual int32_t IsPanicCutInFinished() { return 1; }
};
