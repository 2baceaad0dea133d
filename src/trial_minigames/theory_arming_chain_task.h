#pragma once
// TheoryArmingChainEp6Task: the window thread's drawing of chapter 6's
// chains, fed only by posted commands (the texture, the model slot, the
// common strip values and, every frame, the 32 draw records with the
// opponent's position as the logic thread left it that frame). Each chain is
// a strip from its courtroom point to its joint on the opponent (or above and
// before the model when the joint is missing), turned to face the camera,
// drawn after a quad that puts view 0's depth back to its clear value;
// its two texture layers are drawn one over the other, each in its colour.
//
// GameTheoryArmingChainView is the logic side's TheoryArmingChainView: it
// posts those commands. The task pointer lives in a cell of its own, written
// on the window thread by the create command and read on the logic thread
// only through an atomic. Every command carries the cell, never the view or
// the chain object; the death command, posted last, ends the task and frees
// the cell, so a view (or chain) deleted before its commands ran is never
// reached by them.
#include <atomic>
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/task.h"
#include "trial_minigames/theory_arming_chain.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
class Kt2ResourceFile;
class Kt2Texture;

// Where the chains draw this frame and what they read of the world. The
// place and the joints are read on the window thread, which poses the model;
// the model's position on the logic thread, which writes it, and handed over
// with the frame's records. The base has no place: nothing is drawn.
struct TheoryArmingChainPlace {
  KtEnv* env = nullptr;
  KtPassNode* node = nullptr;
  KtRenderTarget* color = nullptr;
  KtRenderTarget* depth = nullptr;
  KtMatrix view_projection;
  float camera[3] = {};
};
class TheoryArmingChainWorld {
 public:
  virtual ~TheoryArmingChainWorld() = default;
  virtual bool GetPlace(TheoryArmingChainPlace* /*out*/) { return false; }
  virtual bool GetModelPosition(int32_t /*slot*/, float (& /*out*/)[3]) { return false; }
  virtual bool GetJointPosition(int32_t /*slot*/, const char* /*joint*/, float (& /*out*/)[3]) { return false; }
};

class TheoryArmingChainEp6Task final : public KtTask {
 public:
  static constexpr int32_t kChains = TheoryArmingChainView::kChains;
  // Drawn after everything else of its pass.
  static constexpr float kSortKey = 8.5070592e37f;  // 2^126

  TheoryArmingChainEp6Task(KtTask* parent, TheoryArmingChainWorld& world);

  using KtTask::PrePhase3;
  void PrePhase3() override;

  // The chain texture (the first texture of the package's picture; null draws nothing).
  void SetTexture(Kt2Texture* texture) { texture_ = texture; }
  void SetModelSlot(int32_t slot) { model_slot_ = slot; }
  void SetCommon(const TheoryArmingChainCommon& common) { common_ = common; }
  void SetRecords(const TheoryArmingChainDraw (&records)[kChains]);
  // The opponent's position of the logic frame the records came from
  // (`defined` false: no model, or a position undefined in every coordinate).
  void SetModelPosition(const float (&position)[3], bool defined);
  const TheoryArmingChainDraw& GetRecord(int32_t i) const { return records_[i >= 0 && i < kChains ? i : 0]; }
  bool HasModelPosition() const { return has_model_position_; }
  const float* GetModelPosition() const { return model_position_; }
  // Strips drawn by the last draw; depth resets drawn so far.
  int32_t GetDrawnStrips() const { return drawn_; }
  int32_t GetDepthResets() const { return depth_resets_; }

 private:
  TheoryArmingChainWorld& world_;
  bool joint_warned_[kChains] = {};
  Kt2Texture* texture_ = nullptr;
  int32_t model_slot_ = -1;
  float model_position_[3] = {};
  bool has_model_position_ = false;
  float last_camera_[3] = {};
  bool has_camera_ = false;
  TheoryArmingChainCommon common_;
  TheoryArmingChainDraw records_[kChains];
  int32_t drawn_ = 0;
  int32_t depth_resets_ = 0;

  void _ResetDepth(const TheoryArmingChainPlace& place);
};

struct TheoryArmingChainTaskCell {
  std::atomic<TheoryArmingChainEp6Task*> task{nullptr};
};

class GameTheoryArmingChainView final : public TheoryArmingChainView {
 public:
  // `parent` and `world` outlive every command posted and the task (the
  // game's task root and a world seam that lives for the program).
  GameTheoryArmingChainView(KtTask* parent, TheoryArmingChainWorld& world) : parent_(parent), world_(world) {}
  ~GameTheoryArmingChainView() override;

  void CreateTask() override;
  void SetTexture(Kt2ResourceFile* file) override;
  bool HasTask() override { return cell_ != nullptr && cell_->task.load(std::memory_order_acquire) != nullptr; }
  void SetModelSlot(int32_t slot) override;
  void SetCommon(const TheoryArmingChainCommon& common) override;
  void Push(const TheoryArmingChainDraw (&chains)[kChains]) override;
  void Kill() override;

 private:
  KtTask* parent_;
  TheoryArmingChainWorld& world_;
  int32_t model_slot_ = -1;  // the logic side's copy, for the position it reads
  // Made with the create command; freed by the death command on the window thread.
  TheoryArmingChainTaskCell* cell_ = nullptr;
};
