#include "trial_minigames/imagination_panels.h"

#include "flash/flash_slots.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "trial_minigames/dig_kit_commands.h"

namespace {

constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelOpen = KtStringHash("fl_open");
constexpr uint32_t kLabelClose = KtStringHash("fl_close");
constexpr uint32_t kLabelOpenOut = KtStringHash("fl_open_out");
constexpr uint32_t kKeyQuestion = KtStringHash("t_hkt_mondai");
constexpr uint32_t kKeyGuide = KtStringHash("t_hkt_mondai_guide");
constexpr const char* kGuideButton = "p_bt_03_sys_square";
constexpr int32_t kLayer = -1;
constexpr int32_t kPriority = 100;
constexpr int32_t kDictionary = 2;

void Goto(FlashSlots& flash, int32_t slot, uint32_t label) {
  if (slot != -1) flash.GotoLabel(slot, label, 1);
}

void Text(FlashSlots& flash, int32_t slot, uint32_t key, const char16_t* text) {
  if (slot != -1) flash.SetDictionaryText(slot, key, text != nullptr ? text : u"");
}

// A slot that loaded, failed or was never had (-1: the file is missing): a
// part waits only for a load still under way, not for one that cannot come.
bool Settled(FlashSlots& flash, int32_t slot) {
  return slot == -1 || flash.IsLoaded(slot) || flash.IsFailed(slot);
}

void ReleaseSlot(FlashSlots& flash, int32_t* slot) {
  if (*slot != -1) flash.Release(*slot);
  *slot = -1;
}

}  // namespace

// ---------------------------------------------------------------- question panel

void ImaginationQuestionPanel::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void ImaginationQuestionPanel::Setup(const char16_t* question) {
  state_ = kSetUp;
  question_ = question;
  guide_open_ = false;
}

void ImaginationQuestionPanel::Step(FlashSlots& flash, ImaginationPanelTexts& texts) {
  switch (state_) {
    case kSetUp:
      state_ = kLoading;
      break;
    case kLoading:
      if (!Settled(flash, slot_)) break;
      flash.SetLayer(slot_, kLayer);
      flash.SetPriority(slot_, kPriority);
      flash.CreateTextDictionary(slot_, kDictionary);
      state_ = kLoaded;
      break;
    case kLoaded:
      state_ = kIdle;
      break;
    case kShow:
      state_ = kShown;
      break;
    case kShown:
      // Every frame: the glyph follows the current text language.
      if (slot_ != -1) texts.ShowGuideButton(flash, slot_, kGuideButton);
      break;
    case kRelease:
      ReleaseSlot(flash, &slot_);
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void ImaginationQuestionPanel::Show(FlashSlots& flash, ImaginationPanelTexts& texts) {
  state_ = kShow;
  Text(flash, slot_, kKeyQuestion, question_);
  Text(flash, slot_, kKeyGuide, texts.GuideLine(false));
  Goto(flash, slot_, kLabelIn);
}

void ImaginationQuestionPanel::OpenGuide(FlashSlots& flash, ImaginationPanelTexts& texts) {
  guide_open_ = true;
  Text(flash, slot_, kKeyGuide, texts.GuideLine(true));
  Goto(flash, slot_, kLabelOpen);
}

void ImaginationQuestionPanel::CloseGuide(FlashSlots& flash, ImaginationPanelTexts& texts) {
  if (guide_open_) {
    Text(flash, slot_, kKeyGuide, texts.GuideLine(false));
    Goto(flash, slot_, kLabelClose);
  }
  guide_open_ = false;
}

void ImaginationQuestionPanel::Hide(FlashSlots& flash) {
  state_ = kRelease;
  Goto(flash, slot_, guide_open_ ? kLabelOpenOut : kLabelOut);
}

void ImaginationQuestionPanel::Destroy(FlashSlots& flash) { ReleaseSlot(flash, &slot_); }

// ---------------------------------------------------------------- clear banner

void ImaginationClearBanner::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
  state_ = kSetUp;
}

void ImaginationClearBanner::Step(FlashSlots& flash) {
  switch (state_) {
    case kSetUp:
      state_ = kLoading;
      break;
    case kLoading:
      if (!Settled(flash, slot_)) break;
      flash.SetLayer(slot_, kLayer);
      flash.SetPriority(slot_, kPriority);
      state_ = kLoaded;
      break;
    case kLoaded:
      state_ = kIdle;
      break;
    case kComingIn:
      if (slot_ == -1 || flash.IsPlayEnd(slot_)) state_ = kIn;
      break;
    case kGoingOut:
      if (slot_ == -1 || flash.IsPlayEnd(slot_)) state_ = kIdle;
      break;
    case kRelease:
      ReleaseSlot(flash, &slot_);
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void ImaginationClearBanner::In(FlashSlots& flash) {
  state_ = kComingIn;
  Goto(flash, slot_, kLabelIn);
}

void ImaginationClearBanner::Out(FlashSlots& flash) {
  state_ = kGoingOut;
  Goto(flash, slot_, kLabelOut);
}

void ImaginationClearBanner::Destroy(FlashSlots& flash) { ReleaseSlot(flash, &slot_); }

// ---------------------------------------------------------------- miss flash

void ImaginationMissHolder::Update(float time_step) {
  time_step_ = time_step;
  if (active_ && --frames_left_ <= 0) active_ = false;
}

namespace {

struct MissKill {
  ImaginationMissTask** out;
};
struct MissUpdate {
  ImaginationMissTask* task;
  ImaginationMissRecord record;
};

constexpr int32_t kMissTriangleStrip = 5, kMissCompareAlways = 7, kMissVsColour = 4, kMissPsColour = 0;

}  // namespace

void ImaginationMissHolder::Step(DigKitHost& host) {
  switch (state_) {
    case kSetUp:
      if (DigTaskOf(task_) == nullptr) {
        DigPostCreate(&task_, &host);
      }
      state_ = kCreating;
      break;
    case kCreating:
      if (DigTaskOf(task_) != nullptr) state_ = kIdle;
      break;
    case kStarting:
    case kRunning:
      DigPost(
          [](void* p) {
            const auto& c = *static_cast<const MissUpdate*>(p);
            if (c.task != nullptr) c.task->SetRecord(c.record);
          },
          MissUpdate{DigTaskOf(task_), GetRecord()});
      state_ = kRunning;
      break;
    case kReleasing:
      if (DigTaskOf(task_) == nullptr) state_ = kIdle;
      break;
    default:
      break;
  }
}

ImaginationMissTask* ImaginationMissHolder::GetTask() const { return DigTaskOf(task_); }

void ImaginationMissHolder::Release() {
  state_ = kReleasing;
  DigPost(
      [](void* p) {
        const auto& c = *static_cast<const MissKill*>(p);
        DigKillTask(*c.out);
        DigSetTask(*c.out, static_cast<ImaginationMissTask*>(nullptr));
      },
      MissKill{&task_});
}

void ImaginationMissHolder::Destroy() {
  if (ImaginationMissTask* task = DigTaskOf(task_)) DigPostKill(task);
  DigSetTask(task_, static_cast<ImaginationMissTask*>(nullptr));
}

void ImaginationMissTask::PrePhase3() {
  drawn_ = false;
  if (!record_.visible || host_ == nullptr) return;
  const DigDrawPlace place = host_->Get2DLayer();
  if (place.env == nullptr || place.node == nullptr || place.env->packet() == nullptr) return;
  KtEnv* env = place.env;
  auto* v = static_cast<float*>(env->packet()->Alloc(4 * 2 * sizeof(float)));
  if (v == nullptr) return;
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  if (place.color != nullptr) env->SetRenderTarget(0, place.color);
  if (place.depth != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, place.depth);
  env->SetAlphaBlend();
  env->SetDepthTest(1, kMissCompareAlways);
  env->SetDepthWrite(0);
  env->SetCullMode(0);
  env->SetVertexShader(GetBuiltinVertexShader(kMissVsColour));
  env->SetPixelShader(GetBuiltinPixelShader(kMissPsColour));
  env->SetVertexDeclaration(GetVertexDeclarationP2());
  static const int32_t color = KtShaderParameterManager::GetInstance() != nullptr
                                   ? KtShaderParameterManager::GetInstance()->GetIndex("_kt_color")
                                   : -1;
  const int32_t a = int32_t(record_.alpha * 255.0f);
  env->SetShaderFloat4(color, 1.0f, 0.0f, 0.0f, float(a) / 255.0f);
  env->SetDefaultDrawCallback();
  static const float kQuad[4][2] = {{0.0f, -4.0f}, {1920.0f, -4.0f}, {0.0f, 1084.0f}, {1920.0f, 1084.0f}};
  for (int32_t i = 0; i < 4; ++i) ScreenToClip(kQuad[i][0], kQuad[i][1], &v[i * 2], &v[i * 2 + 1]);
  env->SetVertexStream(0, v, 2 * sizeof(float), 4);
  env->SetPrimitive(0, kMissTriangleStrip, 0, 4);
  // In front of every other part of the layer.
  drawn_ = env->AddDrawCommand(place.node, 0.0f, 0) != nullptr;
  env->PopState();
}
