#include "trial_minigames/theory_arming_chain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

// Columns of the chain rows, the common row and the step lists.
enum ChainColumn : int32_t { kX = 0, kY = 1, kZ = 2, kBreakSection = 3, kJoint = 4, kInDelay = 5, kInFrames = 6,
                             kInEndStart = 7, kInSpeedStart = 8, kInSpeedEnd = 9, kNormalStart = 10,
                             kBreakStart = 11 };
enum CommonColumn : int32_t { kPatterns = 1, kLength = 2, kThickness = 3 };
enum StepColumn : int32_t { kCommand = 0, kFrames = 1, kPattern0 = 2, kPattern1 = 3, kAlpha0 = 4, kAlphaStep0 = 5,
                            kAlpha1 = 6, kAlphaStep1 = 7 };
constexpr int16_t kKeepRow = 1;

float Hermite(float p0, float t0, float p1, float t1, float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * t0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * t1;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void Sub(const float a[3], const float b[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
// A zero (or not finite) vector stays zero.
void Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    v[0] = v[1] = v[2] = 0.0f;
    return;
  }
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

TheoryArmingChain::~TheoryArmingChain() {
  StopSound();
  // The death command names the task only: the chain object is gone when it runs.
  if (task_alive_) view_.Kill();
}

bool TheoryArmingChain::IsFlying() const {
  for (int32_t i = 0; i < count_; ++i) {
    if (chains_[i].state >= kLoaded && chains_[i].state <= kFlying) return true;
  }
  return false;
}

void TheoryArmingChain::StartSound(int32_t section) {
  StopSound();
  const char* cue = section == 0   ? "Q7_SE_552"
                    : section == 1 ? "Q7_SE_551_2"
                    : section == 2 ? "Q7_SE_551_3"
                                   : "Q7_SE_551_4";
  sound_ = host_.PlaySe(cue);
}

void TheoryArmingChain::StopSound() {
  if (sound_ != 0) host_.StopSe(sound_);
  sound_ = 0;
}

void TheoryArmingChain::BreakSection(int32_t section) {
  for (int32_t i = 0; i < count_; ++i) {
    Chain& chain = chains_[i];
    if (chain.state >= kLoaded && chain.state <= kShown && chain.break_section == section) chain.state = kBreakAsked;
  }
}

void TheoryArmingChain::Final() {
  for (int32_t i = 0; i < count_; ++i) {
    Chain& chain = chains_[i];
    if (chain.state >= kStartIn && chain.state <= kShown) chain.state = kFinalAsked;
  }
}

void TheoryArmingChain::Update() {
  switch (state_) {
    case kLoad:
      if (!requested_) host_.RequestPackage(kPackage);
      requested_ = true;
      state_ = kLoading;
      break;
    case kLoading:
      if (host_.IsPackageFailed(kPackage)) {
        if (!failed_) KtLog(KtLogLevel::kError, "theory arming: the chain package \"%s\" cannot be loaded", kPackage);
        failed_ = true;
      } else if (host_.IsPackageLoaded(kPackage)) {
        view_.CreateTask();
        task_alive_ = true;
        state_ = kCreating;
      }
      break;
    case kCreating:
      if (view_.HasTask()) {
        _Setup();
        state_ = kReady;
      }
      break;
    case kStarted:
      state_ = 6;
      break;
    case kFlyIn:
      for (int32_t i = 0; i < count_; ++i) {
        if (chains_[i].state >= kLoaded && chains_[i].state <= kPlaying) chains_[i].state = kStartIn;
      }
      host_.PlaySe("Q7_SE_553");
      _StepChains();
      state_ = kRunning;
      break;
    case kRunning:
    case kRunningNormal:
      _StepChains();
      break;
    case kNormal:
      for (int32_t i = 0; i < count_; ++i) {
        Chain& chain = chains_[i];
        if (chain.state < kLoaded || chain.state > kPlaying) continue;
        _StartAnimation(chain, kAnimNormal, chain.normal_start);
        chain.state = kShown;
      }
      _StepChains();
      state_ = kRunningNormal;
      break;
    case kEnd:
      if (task_alive_) view_.Kill();
      task_alive_ = false;
      state_ = kRelease;
      break;
    case kRelease:
      state_ = kReleased;
      break;
    case kReleased:
      state_ = kIdle;
      if (requested_) host_.ReleasePackage(kPackage);
      requested_ = false;
      break;
    default:
      break;
  }
}

void TheoryArmingChain::_Setup() {
  view_.SetTexture(host_.GetPackageResource(kPackage, kTexture));
  view_.SetModelSlot(model_slot_);

  const DataTableRow common = param_.GetChainCommonEp6Table().FindRow("CHAIN_COMMON");
  const uint16_t patterns = common.GetU16(kPatterns);
  const float length = common.GetF32(kLength);
  if (patterns == 0 || !(length > 0.0f)) {
    KtLog(KtLogLevel::kWarning,
          "theory arming: CHAIN_COMMON has a pattern count of %u and a reference length of %g; 0 reads 1", patterns,
          static_cast<double>(length));
  }
  common_.pattern_step = 1.0f / static_cast<float>(patterns != 0 ? patterns : 1);
  common_.length = length > 0.0f ? length : 1.0f;
  common_.thickness = common.GetF32(kThickness);
  view_.SetCommon(common_);

  count_ = 0;
  DataTableRow row = DataTableRow::First(&param_.GetChainEp6Table());
  for (; row.IsValid(); row.Next()) {
    if (count_ == kChains) {
      KtLog(KtLogLevel::kWarning, "theory arming: theory_chain_ep6.dat has more than %d rows; the rest are left out",
            kChains);
      break;
    }
    Chain& chain = chains_[count_++];
    chain = Chain{};
    chain.state = kLoaded;
    chain.texture = 0;
    chain.target[0] = row.GetF32(kX);
    chain.target[1] = row.GetF32(kY);
    chain.target[2] = row.GetF32(kZ);
    const char* joint = row.GetString(kJoint);
    std::snprintf(chain.joint, sizeof(chain.joint), "%s", joint != nullptr ? joint : "");
    chain.break_section = row.GetS32(kBreakSection);
    chain.in_delay = row.GetS16(kInDelay);
    chain.in_frames = row.GetS16(kInFrames);
    chain.in_speed[0] = row.GetF32(kInSpeedStart);
    chain.in_speed[1] = row.GetF32(kInSpeedEnd);
    chain.in_end_start = row.GetS16(kInEndStart);
    chain.normal_start = row.GetS16(kNormalStart);
    chain.break_start = row.GetS16(kBreakStart);
    if (chain.in_frames <= 0) {
      KtLog(KtLogLevel::kWarning, "theory arming: chain %d flies in over %d frames; it is in at once", count_ - 1,
            chain.in_frames);
    }
  }
  _Push();
}

void TheoryArmingChain::_StepChains() {
  for (int32_t i = 0; i < count_; ++i) _StepChain(chains_[i]);
  _Push();
}

void TheoryArmingChain::_StepChain(Chain& chain) {
  switch (chain.state) {
    case kStartIn:
      chain.progress = 0.0f;
      chain.in_frame = 0;
      chain.animation = nullptr;
      if (chain.in_delay > 0) {
        chain.state = kWaiting;
      } else {
        _StartAnimation(chain, kAnimIn, 0);
        chain.state = kFlying;
      }
      break;
    case kWaiting:
      if (++chain.in_frame >= chain.in_delay) {
        chain.in_frame = 0;
        _StartAnimation(chain, kAnimIn, 0);
        chain.state = kFlying;
      } else {
        _PlayAnimation(chain);
      }
      break;
    case kFlying:
      ++chain.in_frame;
      if (chain.in_frames > 0) {
        chain.progress = Hermite(0.0f, chain.in_speed[0], 1.0f, chain.in_speed[1],
                                 static_cast<float>(chain.in_frame) / static_cast<float>(chain.in_frames));
      }
      if (chain.in_frame == chain.in_end_start) _StartAnimation(chain, kAnimInEnd, 0);
      if (chain.in_frame < chain.in_frames) {
        _PlayAnimation(chain);
        // A step list that ends during the fly-in leaves the chain flying in.
        if (chain.state == kLoaded) chain.state = kFlying;
      } else {
        chain.progress = 1.0f;
        chain.state = kIn;
      }
      break;
    case kBreakAsked:
      _StartAnimation(chain, kAnimBreak, chain.break_start);
      chain.state = kPlaying;
      break;
    case kFinalAsked:
      _StartAnimation(chain, kAnimFinal, chain.break_start);
      chain.state = kPlaying;
      break;
    default:
      if (chain.state >= kStartIn && chain.state <= kPlaying) _PlayAnimation(chain);
      break;
  }
}

void TheoryArmingChain::_StartAnimation(Chain& chain, int32_t which, int32_t delay) {
  const TheoryChainAnimationEp6Table& table = param_.GetChainAnimationEp6Table(which);
  chain.animation = &table;
  chain.cursor = DataTableRow::First(&table);
  chain.animation_frame = -delay;
  if (!chain.cursor.IsValid()) {
    chain.animation = nullptr;
    return;
  }
  _ApplyRow(chain);
}

void TheoryArmingChain::_ApplyRow(Chain& chain) {
  const DataTableRow& row = chain.cursor;
  const int16_t frames = row.GetS16(kFrames);
  chain.pattern[0] = row.GetS16(kPattern0);
  chain.pattern[1] = row.GetS16(kPattern1);
  const int32_t alpha_columns[2] = {kAlpha0, kAlpha1};
  const int32_t step_columns[2] = {kAlphaStep0, kAlphaStep1};
  for (int layer = 0; layer < 2; ++layer) {
    const float alpha = row.GetF32(alpha_columns[layer]);
    if (alpha >= 0.0f) chain.colour[layer][3] = alpha;
    // A row of 0 frames holds: no change per frame.
    chain.step[layer][3] = frames != 0 ? row.GetF32(step_columns[layer]) / static_cast<float>(frames) : 0.0f;
  }
}

void TheoryArmingChain::_PlayAnimation(Chain& chain) {
  for (int layer = 0; layer < 2; ++layer) {
    for (int c = 0; c < 4; ++c) chain.colour[layer][c] = Clamp01(chain.colour[layer][c] + chain.step[layer][c]);
  }
  if (chain.animation == nullptr || !chain.cursor.IsValid()) return;
  const int16_t frames = chain.cursor.GetS16(kFrames);
  if (frames == 0) return;
  if (++chain.animation_frame < frames) return;
  DataTableRow next = chain.cursor;
  next.Next();
  const int16_t command = next.IsValid() ? next.GetS16(kCommand) : TheoryChainAnimationEp6Table::kEnd;
  if (command == TheoryChainAnimationEp6Table::kEnd) {
    chain.animation = nullptr;
    chain.state = kLoaded;
    return;
  }
  chain.animation_frame = 0;
  if (command == kKeepRow) return;
  chain.cursor = command == TheoryChainAnimationEp6Table::kRestart ? DataTableRow::First(chain.animation) : next;
  _ApplyRow(chain);
}

void TheoryArmingChain::_Push() {
  TheoryArmingChainDraw draws[kChains];
  for (int32_t i = 0; i < count_; ++i) {
    const Chain& chain = chains_[i];
    TheoryArmingChainDraw& draw = draws[i];
    draw.state = chain.state;
    draw.texture = chain.texture;
    std::memcpy(draw.colour, chain.colour, sizeof(draw.colour));
    std::memcpy(draw.target, chain.target, sizeof(draw.target));
    std::memcpy(draw.joint, chain.joint, sizeof(draw.joint));
    draw.progress = chain.progress;
    draw.pattern[0] = chain.pattern[0];
    draw.pattern[1] = chain.pattern[1];
  }
  view_.Push(draws);
}

void BuildTheoryArmingChainStrip(const float target[3], const float joint[3], float progress, const float camera[3],
                                 const TheoryArmingChainCommon& common, const int32_t pattern[2],
                                 TheoryArmingChainVertex out[4]) {
  float along[3];  // E - T
  Sub(joint, target, along);
  for (float& v : along) v *= progress;
  float to_camera[3], to_target[3], side_joint[3], to_joint[3], side_target[3];
  Sub(camera, joint, to_camera);
  Sub(target, joint, to_target);
  Cross(to_camera, to_target, side_joint);
  Normalize(side_joint);
  Sub(camera, target, to_camera);
  Sub(joint, target, to_joint);
  Cross(to_camera, to_joint, side_target);
  Normalize(side_target);
  const float half = common.thickness / 2.0f;
  for (int i = 0; i < 3; ++i) {
    out[0].position[i] = along[i] - side_joint[i] * half;
    out[1].position[i] = along[i] + side_joint[i] * half;
    out[2].position[i] = side_target[i] * half;
    out[3].position[i] = -side_target[i] * half;
  }
  const float length = common.length > 0.0f ? common.length : 1.0f;
  const float u = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]) / length;
  const float s = common.pattern_step;
  const float v0 = static_cast<float>(pattern[0]) * s;
  const float v1 = static_cast<float>(pattern[1]) * s;
  const float us[4] = {0.0f, 0.0f, u, u};
  const float vs[4] = {s, 0.0f, s, 0.0f};
  for (int k = 0; k < 4; ++k) {
    out[k].uv0[0] = us[k];
    out[k].uv0[1] = v0 + vs[k];
    out[k].uv1[0] = us[k];
    out[k].uv1[1] = v1 + vs[k];
  }
}
