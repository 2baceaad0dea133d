#pragma once
// KtJobIk: an iterative inverse-kinematics solver run as a job (high class).
// The owner builds a tree of members once (which axes each may translate or
// rotate about, limits, weights, which member is the effector of which
// target) and calls Prepare; every frame it sets the members' local matrices
// and the targets, pushes the job, waits, and reads the solved locals.
//
// An iteration measures each effector's error, builds the Jacobian of all
// effector positions over all enabled axes, solves with a damped least-squares
// pseudo-inverse, adds a bias toward the middle of the joint ranges projected
// into the null space, and applies the step within the limits.
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"
#include "kernel/job.h"

struct alignas(16) IkMember {
  static constexpr uint32_t kTx = 1, kTy = 2, kTz = 4, kRx = 8, kRy = 16, kRz = 32;
  KtMatrix local;      // the input pose; the working pose during a run
  KtVector minimum;    // full angles, radians
  KtVector maximum;
  uint32_t axis_flags;
  float weights[3];    // translation weights x, y, z
  uint32_t target_mask;  // bit t: target t's effector lies below
  int8_t columns[6];   // solver column of tx, ty, tz, rx, ry, rz; -1 none
  int8_t first_child;
  int8_t next_sibling;
  int8_t parent;
  int8_t target;       // the target this member is the effector of
};

class KtJobIk : public KtJob {
 public:
  static constexpr int32_t kMaxMembers = 127;
  static constexpr int32_t kMaxTargets = 32;

  // Capacities past 127 members or 32 targets are cut to those (logged).
  KtJobIk(int32_t member_capacity, int32_t target_count);
  ~KtJobIk() override;

  // The new member's index, or -1 (logged) when the capacity is used up or
  // the parent is not a member.
  int32_t AddMember(int32_t parent);
  void SetRotationAxes(int32_t member, int32_t x, int32_t y, int32_t z);
  void SetTranslationAxes(int32_t member, int32_t x, int32_t y, int32_t z);
  void SetMinAngles(int32_t member, float x, float y, float z);
  void SetMaxAngles(int32_t member, float x, float y, float z);
  void SetTranslationWeights(int32_t member, float x, float y, float z);
  void SetEffector(int32_t member, int32_t target);
  // After all members and effectors are set. False when memory runs out.
  bool Prepare();

  void SetMemberMatrix(int32_t member, const KtMatrix& m);
  void SetBaseMatrix(const KtMatrix& m) { base_ = m; }
  void SetTargetPosition(int32_t target, const KtVector& v);
  void SetTargetDirection(int32_t target, const KtVector& v);
  void SetEffectorAxis(int32_t target, const KtVector& v);
  void SetIterations(int32_t n) { iterations_ = n < 1 ? 1 : n; }
  void SetTolerance(float v) { tolerance_ = v; }
  void SetDamping(float v) { damping_ = v; }
  void SetNullSpaceGain(float v) { null_space_gain_ = v; }
  void SetStepFraction(float v) { step_fraction_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
  void SetAimLimit(float radians) { aim_limit_ = radians; }
  void SetBlend(float v) { blend_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
  void SetFirstRun() { first_run_ = 1; }
  uint64_t Push(int32_t wait);
  void Execute() override;
  // The whole run on the calling thread (what Execute does).
  void Solve();

  // Identity for an index that names no member.
  const KtMatrix* GetOutputMatrix(int32_t member) const;
  int32_t GetIterations() const { return iterations_; }
  int32_t GetMemberCount() const { return member_count_; }
  int32_t GetColumnCount() const { return column_count_; }
  int32_t GetChainHead(int32_t target) const {
    return target >= 0 && target < target_count_ ? chain_head_[target] : -1;
  }
  const IkMember* GetMember(int32_t member) const {
    return member >= 0 && member < member_count_ ? &members_[member] : nullptr;
  }
  // Iterations the last run took.
  int32_t GetLastIterationCount() const { return last_iterations_; }
  // Cold runs answered from an earlier run with the same inputs.
  uint64_t GetRememberedRunCount() const { return remembered_runs_; }

 private:
  // A cold run's answer is a function of its inputs alone (every solver
  // array is written before it is read), and a character idling on a loop
  // asks the same questions every time round: the last kRememberedRuns
  // answers are kept by their inputs' bytes and given back for a run whose
  // inputs are the same bytes.
  struct Remembered {
    uint64_t hash = 0;
    std::vector<uint8_t> key;
    std::vector<KtMatrix> outputs, locals;
    int32_t iterations = 0;
  };
  static constexpr size_t kRememberedRuns = 64;
  void _BuildKey();
  bool _Recall();
  void _Remember();
  void _Forget();
  void _Run();  // the solve itself

  bool _Iterate();
  void _ForwardKinematics();
  void _MaskOf(int32_t member);
  void _Order(int32_t member, int32_t* slot, int32_t* column);

  int32_t capacity_;
  int32_t target_count_;
  int32_t member_count_ = 0;
  int32_t iterations_ = 10;
  float tolerance_ = 0.01f;
  float aim_limit_ = 0.0f;
  float damping_ = 0.01f;
  float null_space_gain_ = 0.05f;
  float step_fraction_ = 0.5f;
  float blend_ = 1.0f;
  int32_t first_root_ = -1;
  int32_t column_count_ = 0;
  int32_t row_count_ = 0;
  int32_t cold_start_ = 1;
  int32_t first_run_ = 1;
  bool prepared_ = false;
  int32_t last_iterations_ = 0;
  KtMatrix base_;
  std::vector<IkMember> members_;
  std::vector<KtMatrix> outputs_;
  std::vector<KtMatrix> saved_;
  std::vector<KtMatrix> world_;  // base-space matrix per member
  std::vector<KtVector> target_positions_;
  std::vector<KtVector> target_directions_;
  std::vector<KtVector> effector_axes_;
  std::vector<KtVector> run_positions_;
  std::vector<KtVector> run_directions_;
  std::vector<int8_t> effector_;
  std::vector<int8_t> chain_head_;
  std::vector<int8_t> member_target_;  // [slot * target_count + t]
  std::vector<int8_t> order_;
  std::vector<int32_t> slot_of_;
  std::vector<int32_t> slot_member_;
  // Solver arrays, sized by Prepare.
  std::vector<float> J_, P_, N_, Ni_, e_, z_, step_, y_, x_, copy_;
  std::vector<KtVector> quat_, rv_, half_min_, half_max_;
  std::vector<uint8_t> key_;  // this run's inputs
  uint64_t key_hash_ = 0;
  std::vector<Remembered> remembered_;
  size_t next_remembered_ = 0;
  uint64_t remembered_runs_ = 0;
};
