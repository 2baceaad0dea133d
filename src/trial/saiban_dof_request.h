#pragma once
// The courtroom's depth-of-field request: the cameras write what the running
// pattern asks for, and once a frame the trial manager applies a change to
// the three views (on: the "dof_saiban.ppp" look; off: cleared).
//
// Logic thread only.
#include <cstdint>

// Where the look goes; does nothing by default.
class SaibanViewLook {
 public:
  virtual ~SaibanViewLook() = default;
  virtual void SetDepthOfField(int32_t /*view*/, bool /*on*/) {}
};

// The resident look `block` (null: none) on view `view` as postprocess type
// `type` at weight 1 (what the courtroom and the debates set); false when the
// resident data lack the block, and the view then has no look.
bool ApplySaibanViewLook(int32_t view, int32_t type, const char* block);

// The game's views: the look's block from the resident data, kind 1, weight 1.
class SaibanGameViewLook final : public SaibanViewLook {
 public:
  static constexpr const char* kBlockName = "dof_saiban.ppp";
  void SetDepthOfField(int32_t view, bool on) override;
};

class SaibanDofRequest {
 public:
  static constexpr int32_t kViews = 3;

  void Request(int32_t value) { requested_ = value; }
  int32_t GetRequested() const { return requested_; }
  int32_t GetApplied() const { return applied_; }

  // Nothing while the request stays as applied; else views 0, 1 and 2 in turn.
  void Update(SaibanViewLook& look);

 private:
  int32_t requested_ = 0;
  int32_t applied_ = 0;
};
