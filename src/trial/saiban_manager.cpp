#include "trial/saiban_manager.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "kernel/log.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "tables/game_resident_manager.h"

namespace {

// Made on the window thread at start-up, read on the logic thread.
std::atomic<SaibanManager*> g_instance{nullptr};

constexpr int32_t kRightStickX = 2;
constexpr int32_t kRightStickY = 3;

// The stands' answer until the stands give theirs.
const SaibanStandBaseSource g_no_stands;

SaibanCourtWorld& GameWorld() {
  static SaibanGameCourtWorld world(g_no_stands);
  return world;
}

}  // namespace

SaibanManager* SaibanManager::Create() {
  if (SaibanManager* manager = g_instance.load()) return manager;
  return Create(SaibanTableImages::FromResident(GameResidentManager::GetInstance()), GameWorld());
}

SaibanManager* SaibanManager::Create(const SaibanTableImages& images, SaibanCourtWorld& world) {
  if (SaibanManager* manager = g_instance.load()) return manager;
  SaibanManager* manager = new (std::nothrow) SaibanManager(images, world);
  if (manager == nullptr) {
    KtLog(KtLogLevel::kError, "SaibanManager: no memory");
    return nullptr;
  }
  g_instance.store(manager);
  return manager;
}

SaibanManager* SaibanManager::GetInstance() { return g_instance.load(); }

void SaibanManager::Destroy() { delete g_instance.exchange(nullptr); }

SaibanManager::SaibanManager(const SaibanTableImages& images, SaibanCourtWorld& world)
    : concentration_time_scale_(kConcentrationTimeScale), fast_forward_time_scale_(kFastForwardTimeScale) {
  // The cameras read the tables and write the request, both built beside them.
  tables_ = std::make_unique<SaibanDataTables>();
  dof_ = std::make_unique<SaibanDofRequest>();
  camera_ = std::make_unique<SaibanCameraDirector>(*tables_, *dof_, world);
  tables_->Load(images);
  for (int32_t v = 0; v < kViews; ++v) views_[v] = std::make_unique<SaibanCamera>(camera_->GetController(v));
}

void SaibanManager::Update(const SaibanLookInput& look, SaibanViewLook& view_look) {
  camera_->Update(look);
  dof_->Update(view_look);
  for (const std::unique_ptr<SaibanCourtPart>* part :
       {&stands_, &ring_, &nonstop_, &rebuttal_, &scrum_, &statements_, &spot_select_, &person_select_}) {
    if (*part) (*part)->Update();
  }
}

void SaibanManager::PrepareFrame() {
  // The ring's release countdown goes here once the ring model exists.
}

SaibanCamera* SaibanManager::GetCamera(int32_t view) {
  return view >= 0 && view < kViews ? views_[view].get() : nullptr;
}

void SaibanManager::SetCriminalVoice(const char* name) {
  std::snprintf(stage_.criminal_voice, sizeof(stage_.criminal_voice), "%s", name != nullptr ? name : "");
}

void SaibanCamera::SetTarget(int32_t chara, int32_t seat, int32_t frames, int32_t blend, int32_t a, float b,
                             int32_t c) {
  // A blend only makes sense from the seat the camera already looks at.
  const bool same_seat = target_.seat == seat;
  const int32_t count = target_.count + 1;
  target_ = Target{chara, seat, frames, blend != 0 && same_seat ? 1 : 0, count};
  controller_->Start(chara, seat, static_cast<float>(frames), blend, a, b, c);
}

void SaibanCamera::StartShake(int32_t frames, float amplitude) {
  shake_amplitude_ = amplitude;
  shake_frames_ = frames;
  controller_->SetShake(frames, amplitude);
}

void SaibanCamera::StopShake(int32_t frames) {
  shake_frames_ = frames;
  if (frames == 0) shake_amplitude_ = 0.0f;
  controller_->RestartShake(frames);
}

SaibanLookInput ReadSaibanLookInput() {
  // The right stick of the game's pad; the input actions give no mouse drag yet.
  SaibanLookInput look;
  const PadInputManager* input = PadInputManager::GetInstance();
  if (const KtPad* pad = input != nullptr ? input->pad() : nullptr) {
    look.stick_x = pad->axis(kRightStickX);
    look.stick_y = pad->axis(kRightStickY);
  }
  return look;
}
