#pragma once
// TrialVoteLink: the vote screen as the trial controller drives it (the
// screen is the trial HUD's, above this layer) and the little the vote's
// states ask of the story besides TrialPhaseStory: flag 157 while the vote
// runs and the running script's name. The base has no screen: its resources
// are ready, every page done at once and never timed out, so a vote without
// the game's screen goes on.
#include <cstdint>

class TrialVoteLink {
 public:
  virtual ~TrialVoteLink() = default;
  // The screen made and deleted (with everything it holds).
  virtual void Construct() {}
  virtual void Destroy() {}
  virtual void RequestResources() {}
  virtual bool AreResourcesReady() { return true; }
  // Kind 0 the selection page, 1 the tally page.
  virtual void Open(int32_t /*kind*/, int32_t /*mode*/, const char* /*chapter_label*/, int32_t /*allow_any*/) {}
  virtual void Update() {}
  virtual bool IsDone(int32_t /*kind*/) { return true; }
  virtual bool IsTimeUp(int32_t /*flag*/) { return false; }
  // A page's placement, applied to each of its players.
  virtual void SetLayer(int32_t /*kind*/, int32_t /*layer*/) {}
  virtual void SetPriorityBase(int32_t /*kind*/, int32_t /*base*/) {}
  virtual void SetPositionVector(int32_t /*kind*/, const float* /*xyzw*/) {}
  virtual void SetRotationVector(int32_t /*kind*/, const float* /*xyzw*/) {}
  virtual void SetScaleVector(int32_t /*kind*/, const float* /*xyzw*/) {}
  virtual void SetVisible(int32_t /*kind*/, int32_t /*visible*/) {}
  // The story: flag 157 set (1) or cleared (0), the running script's name.
  virtual void SetVoteFlag(int32_t /*on*/) {}
  virtual const char* GetScriptName() { return ""; }
};
