#include "trial/saiban_manager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_sprite_manager.h"
#include "trial/font_statement_sprites.h"
#include "trial/nonstop_debate.h"
#include "trial/person_select_world.h"
#include "trial/rebuttal_showdown.h"
#include "trial/saiban_person_select.h"
#include "trial/saiban_ring.h"
#include "trial/saiban_stands.h"
#include "trial/saiban_statement_board.h"
#include "trial/scrum_debate.h"
#include "trial/spot_select.h"
#include "trial/spot_select_world.h"
#include "trial/trial_sound_calls.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"

namespace {

// Made on the window thread at start-up, read on the logic thread.
std::atomic<SaibanManager*> g_instance{nullptr};


// Where the cameras find a character's stand: the game's stands once they
// are built, none before.
class GameStandBase final : public SaibanStandBaseSource {
 public:
  bool GetStandBase(int32_t chara, float* out3) const override {
    SaibanManager* manager = SaibanManager::GetInstance();
    SaibanStands* stands = manager != nullptr ? manager->GetStands() : nullptr;
    return stands != nullptr && stands->GetStandBase(chara, out3);
  }
};
const GameStandBase g_game_stands;

SaibanCourtWorld& GameWorld() {
  static SaibanGameCourtWorld world(g_game_stands);
  return world;
}

}  // namespace

SaibanManager* SaibanManager::Create() {
  if (SaibanManager* manager = g_instance.load()) return manager;
  SaibanManager* manager = Create(SaibanTableImages::FromResident(GameResidentManager::GetInstance()), GameWorld());
  if (manager != nullptr) manager->_BuildGameParts();
  return manager;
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

SaibanManager::~SaibanManager() {
  if (scrum_typed_ != nullptr) scrum_typed_->ReleaseIfActive();
}

void SaibanManager::_BuildGameParts() {
  CharaModelManager* charas = CharaModelManager::GetInstance();
  ObjModelManager* objects = ObjModelManager::GetInstance();
  BgModel* stage = BgModel::GetInstance();
  if (charas != nullptr && objects != nullptr && stage != nullptr) {
    SetStands(std::make_unique<SaibanStands>(SaibanStandWorld{*charas, *objects, *stage}));
  } else {
    KtLog(KtLogLevel::kWarning, "SaibanManager: the world's models are missing; the courtroom has no stands");
  }
  // Person selection draws nothing without the flash manager, but still runs.
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (sound != nullptr) {
    person_sound_ = std::make_unique<GameTrialSoundCalls>(*sound);
  } else {
    person_sound_ = std::make_unique<TrialSoundCalls>();
  }
  person_world_ = std::make_unique<GamePersonSelectWorld>(PadInputManager::GetInstance(), charas, sound,
                                                          *FadeScreenManager::GetInstance(), tables_.get());
  SetPersonSelect(
      std::make_unique<SaibanPersonSelect>(GameFlashManager::GetSlots(), *person_world_, *person_sound_, *camera_));
  spot_world_ = std::make_unique<GameSpotSelectWorld>(PadInputManager::GetInstance(), sound,
                                                      FadeScreenManager::GetInstance(), camera_.get());
  SetSpotSelect(std::make_unique<SpotSelectController>(GameFlashManager::GetSlots(), *spot_world_));
  if (GameFontSpriteManager* fonts = GameFontSpriteManager::GetInstance()) {
    board_sprites_ = std::make_unique<FontStatementSprites>(*fonts);
    SetStatementBoard(std::make_unique<SaibanStatementBoard>(*board_sprites_));
  } else {
    KtLog(KtLogLevel::kWarning, "SaibanManager: no font sprites; the courtroom has no statement board");
  }
}

void SaibanManager::SetStands(std::unique_ptr<SaibanStands> stands) {
  stands_typed_ = stands.get();
  stands_ = std::move(stands);
}

void SaibanManager::SetRebuttalShowdown(std::unique_ptr<RebuttalShowdown> showdown) {
  rebuttal_typed_ = showdown.get();
  rebuttal_ = std::move(showdown);
}

void SaibanManager::SetRing(std::unique_ptr<SaibanRing> ring) {
  ring_typed_ = ring.get();
  ring_ = std::move(ring);
}

void SaibanManager::InstallGameRing(KtTask& task_root) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) {
    KtLog(KtLogLevel::kWarning, "SaibanManager: no package manager; the courtroom has no ring");
    return;
  }
  // The old ring goes before the host it works on.
  SetRing(nullptr);
  ring_host_ = std::make_unique<GameSaibanRingHost>(*packages, BgModel::GetInstance(), task_root);
  SetRing(std::make_unique<SaibanRing>(*ring_host_));
}

void SaibanManager::SetPersonSelect(std::unique_ptr<SaibanPersonSelect> select) {
  person_select_typed_ = select.get();
  person_select_ = std::move(select);
}

void SaibanManager::SetSpotSelect(std::unique_ptr<SpotSelectController> select) {
  spot_select_typed_ = select.get();
  spot_select_ = std::move(select);
}

void SaibanManager::SetNonstopDebate(std::unique_ptr<NonstopDebate> debate) {
  nonstop_typed_ = debate.get();
  nonstop_ = std::move(debate);
}

void SaibanManager::SetStatementBoard(std::unique_ptr<SaibanStatementBoard> board) {
  statements_typed_ = board.get();
  statements_ = std::move(board);
}

void SaibanManager::SetScrumDebate(std::unique_ptr<ScrumDebate> scrum) {
  if (scrum_typed_ != nullptr) scrum_typed_->ReleaseIfActive();
  scrum_typed_ = scrum.get();
  scrum_ = std::move(scrum);
}

void SaibanManager::SetSeatMode(int32_t mode) {
  stage_.seat_mode = mode;
  if (stands_typed_ != nullptr) stands_typed_->SetLayout(mode);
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
  if (ring_typed_ != nullptr) ring_typed_->TickRelease();
}

SaibanCamera* SaibanManager::GetCamera(int32_t view) {
  return view >= 0 && view < kViews ? views_[view].get() : nullptr;
}

void SaibanManager::SetCriminalVoice(const char* name) {
  std::snprintf(stage_.criminal_voice, sizeof(stage_.criminal_voice), "%s", name != nullptr ? name : "");
  // It is the voice person selection plays on a right answer.
  if (person_select_typed_ == nullptr) return;
  PersonSelectVoice voice;
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length == 0 || length > sizeof(voice.name)) {
    if (length > sizeof(voice.name)) KtLog(KtLogLevel::kWarning, "SaibanManager: the voice \"%s\" is too long", name);
    person_select_typed_->SetVoice(nullptr);
    return;
  }
  std::memcpy(voice.name, name, length);
  person_select_typed_->SetVoice(&voice);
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
  // The camera stick, and a mouse drag while the game is in mouse mode.
  SaibanLookInput look;
  if (const PadInputManager* input = PadInputManager::GetInstance()) {
    look.stick_x = input->GetCameraStickX();
    look.stick_y = input->GetCameraStickY();
    look.mouse_drag = input->GetCameraMouseDrag(&look.mouse_x, &look.mouse_y);
  }
  return look;
}
