#pragma once
// WrdTrialAmbienceStory: what the courtroom's ambience reads and asks of the
// story runtime in the game: the marks, the split views, the idle-pose
// program ("MTA") and its table, the lighting id (the trial tint word), the
// seat cameras' speakers, the character slots and models, the statement
// loop's numbers, the nico statements (reported: the stream's lines are
// drawn by the statement board once it serves the nico kind) and the
// courtroom's ring.
#include "trial/trial_ambience_story.h"

class WrdScriptManager;

class WrdTrialAmbienceStory final : public TrialAmbienceStory {
 public:
  explicit WrdTrialAmbienceStory(WrdScriptManager& manager) : manager_(manager) {}
  ~WrdTrialAmbienceStory() override;

  bool IsSceneHeld() override;
  int32_t GetSplitCount() override;
  int32_t GetIdleProgram() override;
  const int16_t* GetIdlePoseRow(int32_t program) override;
  int32_t GetLightingId() override;
  int32_t GetCameraCharacter(int32_t view) override;
  bool IsCharaPresent(int32_t chara) override;
  void RequestFace(int32_t chara, int32_t face) override;
  void PlayMotion(int32_t chara, int32_t motion) override;
  void SetCharaLight(int32_t chara, int32_t highlight, const float (&rgba)[4], int32_t lane) override;
  void SetGlidePosition(const float (&xyz)[3]) override;
  int32_t GetScriptInt(int32_t n) override;
  void SetScriptInt(int32_t n, int32_t value) override;
  void PresentStatement(int32_t index, const TrialStatementData& statement, int32_t recolour) override;
  void ShowRing() override;
  void HideRing() override;
  bool IsRingShown() override;
  bool IsRingHidden() override;

 private:
  WrdScriptManager& manager_;
  bool table_requested_ = false;
};
