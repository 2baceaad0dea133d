#pragma once
// TheoryArmingChain: the chains that bind the chapter-6 opponent (at most 32,
// one per row of "theory_chain_ep6.dat"). The logic runs on the logic thread:
// the chain states, the fly-in along a Hermite curve, the two texture layers'
// step lists, the break by section and the final, and the looping chain
// sound. What is drawn goes to a TheoryArmingChainView once a frame (in the
// game: render commands to the draw task on the window thread, which the
// logic never reads back; the base draws nothing).
//
// Data it cannot draw with is kept usable: rows past 32 are left out, a
// pattern count or reference length of 0 reads 1, a fly-in of 0 frames
// ends at once and a step-list row of 0 frames halts on that row; each is
// logged once.
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"

class Kt2ResourceFile;
class TheoryArmingHost;
class TheoryArmingParam;
class TheoryChainAnimationEp6Table;

// What the draw task gets of one chain.
struct TheoryArmingChainDraw {
  int32_t state = 0;
  int32_t texture = -1;
  float colour[2][4] = {};
  float target[3] = {};
  char joint[32] = {};
  float progress = 0.0f;
  int32_t pattern[2] = {};
};

// The strip's values common to all chains (row "CHAIN_COMMON").
struct TheoryArmingChainCommon {
  float pattern_step = 1.0f;  // 1 / "最大パターン数"
  float length = 1.0f;        // "基準長"
  float thickness = 0.0f;     // "太さ"
};

// The draw task's seam: each call is one render command in the game.
class TheoryArmingChainView {
 public:
  static constexpr int32_t kChains = 32;
  virtual ~TheoryArmingChainView() = default;
  virtual void CreateTask() {}
  // The task exists on the window thread (the game's answers from a flag the
  // window thread sets; the base's at once).
  virtual bool HasTask() { return true; }
  // The package's chain picture (null when the package lacks it); the task
  // draws with its first texture.
  virtual void SetTexture(Kt2ResourceFile* /*file*/) {}
  virtual void SetModelSlot(int32_t /*slot*/) {}
  virtual void SetCommon(const TheoryArmingChainCommon& /*common*/) {}
  virtual void Push(const TheoryArmingChainDraw (& /*chains*/)[kChains]) {}
  // Marks the task dead; it carries nothing of the chain object.
  virtual void Kill() {}
};

class TheoryArmingChain {
 public:
  static constexpr const char* kPackage = "minigame/theory_arming/theory_arming_chain.ktc";
  static constexpr const char* kTexture = "t_riron_zel-kchain_000.srd";
  static constexpr int32_t kChains = TheoryArmingChainView::kChains;
  enum State : int32_t { kIdle = 0, kLoad = 1, kLoading = 2, kCreating = 3, kReady = 4, kStarted = 5,
                         kFlyIn = 7, kRunning = 8, kNormal = 9, kRunningNormal = 10, kEnd = 11, kRelease = 12,
                         kReleased = 13 };
  enum ChainState : int32_t { kNone = 0, kLoaded = 1, kStartIn = 2, kWaiting = 3, kFlying = 4, kIn = 5,
                              kShown = 6, kBreakAsked = 7, kFinalAsked = 8, kPlaying = 9 };
  enum Animation : int32_t { kAnimIn = 0, kAnimInEnd = 1, kAnimNormal = 2, kAnimBreak = 3, kAnimFinal = 4 };

  struct Chain {
    int32_t state = kNone;
    int32_t texture = -1;
    float colour[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    float step[2][4] = {};
    char joint[32] = {};
    float target[3] = {};
    int32_t break_section = 0;
    float progress = 0.0f;
    int32_t pattern[2] = {};
    int32_t in_frame = 0;
    int32_t in_delay = 0;
    int32_t in_frames = 0;
    float in_speed[2] = {};
    int32_t in_end_start = 0;
    int32_t normal_start = 0;
    int32_t break_start = 0;
    const TheoryChainAnimationEp6Table* animation = nullptr;
    DataTableRow cursor;
    int32_t animation_frame = 0;
  };

  // `param` must be ready before the set-up (state 3) and outlive the chain.
  TheoryArmingChain(TheoryArmingHost& host, const TheoryArmingParam& param, TheoryArmingChainView& view)
      : host_(host), param_(param), view_(view) {}
  // Stops the chain sound and kills a task still alive.
  ~TheoryArmingChain();
  TheoryArmingChain(const TheoryArmingChain&) = delete;
  TheoryArmingChain& operator=(const TheoryArmingChain&) = delete;

  void Load() { state_ = kLoad; }
  bool IsReady() const { return state_ == kReady; }
  // The package failed: the chains never become ready.
  bool HasFailed() const { return failed_; }
  void SetModelSlot(int32_t slot) { model_slot_ = slot; }
  void Start() { state_ = kStarted; }
  void FlyIn() { state_ = kFlyIn; }
  bool IsFlying() const;
  void Normal() { state_ = kNormal; }
  // "Q7_SE_552" for section 0, "Q7_SE_551_2" .. "_4" after; the handle is kept.
  void StartSound(int32_t section);
  void StopSound();
  // Chains still shown (states 1-6) of `section` break.
  void BreakSection(int32_t section);
  // Chains still shown (states 2-6) play the final.
  void Final();
  void End() { state_ = kEnd; }
  void Update();

  int32_t GetState() const { return state_; }
  int32_t GetCount() const { return count_; }
  const Chain& GetChain(int32_t i) const { return chains_[i >= 0 && i < kChains ? i : 0]; }
  const TheoryArmingChainCommon& GetCommon() const { return common_; }

 private:
  void _Setup();
  void _StepChains();
  void _StepChain(Chain& chain);
  void _StartAnimation(Chain& chain, int32_t which, int32_t delay);
  void _ApplyRow(Chain& chain);
  void _PlayAnimation(Chain& chain);
  void _Push();

  TheoryArmingHost& host_;
  const TheoryArmingParam& param_;
  TheoryArmingChainView& view_;
  int32_t state_ = kIdle;
  int32_t model_slot_ = -1;
  uint32_t sound_ = 0;
  bool requested_ = false;
  bool failed_ = false;
  bool task_alive_ = false;
  int32_t count_ = 0;
  TheoryArmingChainCommon common_;
  Chain chains_[kChains];
};

// One chain's strip: target T, joint point J, progress p, camera C and the
// common values; four corners relative to T and their texture coordinates
// (u along the strip, v of layer 0 and layer 1).
struct TheoryArmingChainVertex {
  float position[3];
  float uv0[2];
  float uv1[2];
};
void BuildTheoryArmingChainStrip(const float target[3], const float joint[3], float progress, const float camera[3],
                                 const TheoryArmingChainCommon& common, const int32_t pattern[2],
                                 TheoryArmingChainVertex out[4]);
