// The game's singletons, made once in a fixed order at start-up, and the late
// initialisation once the resident data has loaded.
#include <atomic>

#include "app/game.h"
#include "app/game_input_settings.h"
#include "flash/flash_dummy_textures.h"
#include "flash/flash_font_sprite_effects.h"
#include "flash/flash_shader_set.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_flash_manager.h"
#include "flash/game_particle_manager.h"
#include "flash/game_screen_manager.h"
#include "flash/game_sprite_manager.h"
#include "flash/sfl_res_cap.h"
#include "kernel/engine_servers.h"
#include "kernel/window_command_poster.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "media/stateless_frame_object.h"
#include "menus/menu_window.h"
#include "menus/save_load_screen.h"
#include "model_components/default_texture_set.h"
#include "model_components/game_render_manager.h"
#include "model_components/light_manager_list.h"
#include "postprocess/fade_screen_manager.h"
#include "resource/game_shader_set.h"
#include "save/save_bgm_gallery_marks.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/font_sprite_cameras.h"
#include "shell/game_server.h"
#include "world/stage/bg_model_task_slots.h"
#include "shell/loading_screen.h"
#include "shell/render_command_queue.h"
#include "shell/trophy_manager.h"
#include "shell/view_matrix_sets.h"
#include "tables/experiance_data_table.h"
#include "tables/game_resident_manager.h"
#include "tables/game_work_block.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"
#include "text/game_font_manager.h"
#include "text/game_font_sprite_manager.h"
#include "text/game_pad_icon.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_world_hook.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/camera_task.h"
#include "world/stage/game_lens_flare_links.h"
#include "world/characters/view_camera_handover.h"
#include "world/managers/world_managers.h"

namespace {

// The voice language of the save image's options (what the voice sheet follows).
int32_t SaveDataVoiceLanguage() {
  const SaveData* save = SaveData::GetInstance();
  return save != nullptr ? save->live.voice_language : kResidentVoiceJapanese;
}

// The settings that choose the pad icons' pictures, as the game server holds them.
GamePadIconSettings PadIconSettings() {
  const GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return GamePadIconSettings{};
  const GameServerSettings& settings = server->settings();
  return GamePadIconSettings{settings.GetPadHelpType(), settings.GetConfirmCancelSwap(), settings.GetPadKind()};
}

// What the resident data asks of the layers above it: the voice language and
// the sound manager's bank operations (the text language is set at start-up).
class SaveDataLanguages final : public IResidentLanguageService {
 public:
  int32_t VoiceLanguage() override { return SaveDataVoiceLanguage(); }
};

SaveDataLanguages g_resident_languages;

void InstallResidentServices() {
  ResidentServices services;
  services.language = &g_resident_languages;
  GameSoundManager::FillResidentServices(&services);
  SetResidentServices(services);
}

// The posted setters of the layers below the shell (font sprites, flash
// players, sprites) go through the render command queue.
class RenderQueuePoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    const bool posted = RenderCommandQueue::Instance().Post(function, payload, size);
    // Counted once queued: a poster that reads the serial after its own post
    // returned sees it moved.
    serial_.fetch_add(1);
    return posted;
  }
  uint64_t PostSerial() override { return serial_.load(); }

 private:
  std::atomic<uint64_t> serial_{0};
};

RenderQueuePoster g_window_command_poster;

// What flash players draw with of the game server: its views' targets,
// stencil regions and camera values, the postprocess captures, and the
// camera manager's yaws.
class GameServerFlashServices final : public GameFlashDrawServices {
 public:
  KtRenderTarget* GetViewTargetTexture(int32_t view) override {
    const GameViews* views = Views(view);
    return views != nullptr ? views->GetViewTarget(view) : nullptr;
  }
  KtRenderTarget* GetViewTexture(int32_t view) override {
    const GameViews* views = Views(view);
    KtIGraphicServer* graphic = KtGetEngineServers().graphic;
    return views != nullptr ? views->GetViewOutputTarget(view, graphic ? graphic->GetDisplayColorTarget() : nullptr)
                            : nullptr;
  }
  KtRenderTarget* GetCaptureTexture(int32_t index) override {
    KtIPostprocessServer* postprocess = KtGetEngineServers().postprocess;
    return postprocess != nullptr && index >= 0 && index < 4 ? postprocess->GetCaptureTexture(index) : nullptr;
  }
  int32_t GetViewStencilSwitch(int32_t view) override {
    const GameViews* views = Views(view);
    return views != nullptr ? views->GetViewRegion(view).has_region : 0;
  }
  int32_t GetViewStencilReference(int32_t view) override {
    const GameViews* views = Views(view);
    return views != nullptr ? views->GetViewRegion(view).stencil_reference : 0;
  }
  int32_t GetCurrentViewIndex() override {
    const GameServer* server = GameServer::GetInstance();
    return server != nullptr ? server->views().GetCurrentView() : 0;
  }
  float GetViewFov(int32_t view) override { return Views(view) ? Views(view)->GetViewFieldOfView(view) : 60.0f; }
  float GetViewNear(int32_t view) override { return Views(view) ? Views(view)->GetViewNearClip(view) : 0.1f; }
  float GetViewFar(int32_t view) override { return Views(view) ? Views(view)->GetViewFarClip(view) : 5000.0f; }
  // 0 for a camera outside 0-9 or before the camera manager exists.
  // Cameras 0-2 from the window thread's copy (they move on the logic thread).
  float GetCameraYaw(int32_t view) override {
    if (view >= 0 && view < GameCamera::kViewCount) return GetGameCameraViewYaw(view);
    CameraManager* cameras = CameraManager::GetInstance();
    const GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(view) : nullptr;
    return game_camera != nullptr ? game_camera->GetLookAtYaw() : 0.0f;
  }

 private:
  // The game server's views when `view` names one of their slots.
  static const GameViews* Views(int32_t view) {
    const GameServer* server = GameServer::GetInstance();
    return server != nullptr && view >= 0 && view < kGameViewSlotCount ? &server->views() : nullptr;
  }
};

GameServerFlashServices g_flash_services;

// ---- The cross-fade's screen capture and the experience of named events
// The cross-fade's still: the game server's screen channel, the screen as displayed.
class GameServerFadeCapture final : public FadeScreenCapture {
 public:
  void RequestCapture() override {
    if (GameServer* server = GameServer::GetInstance()) server->captures().RequestFullCapture();
  }
  bool IsCaptureDone() const override {
    const GameServer* server = GameServer::GetInstance();
    return server == nullptr || server->captures().IsCaptureDone();
  }
};

GameServerFadeCapture g_fade_capture;

// "Experiance.dat"'s experience goes to the live save image.
class SaveDataExperience final : public ExperienceReceiver {
 public:
  void AddExperience(uint32_t n) override { SaveData::AddExperience(n); }
};

SaveDataExperience g_experience;

// The flash slots that shape the three views (the story's cut-in panels),
// which WaitNextFrame posts with each logic frame.
class StoryViewShapes final : public MessageWindowSlotSource {
 public:
  int32_t GetMessageWindowSlot(int32_t view) override { return WrdScriptManager::GetMessageWindowSlot(view); }
};

StoryViewShapes g_view_shapes;

SaveBgmGalleryMarks g_bgm_gallery_marks;

// The story's screen effects on the game server's views: slots 0-2 in the
// views' 3D chains (priority 3), slots 3-5 in their post chains (priority 1).
// Bound to the server the program made (a run of tests makes several).
class GameServerScreenEffects final : public WrdScreenEffectSink {
 public:
  void Bind(GameServer& server) { server_ = &server; }
  void Apply(int32_t slot, int32_t view, const void* data, size_t size, float strength) override {
    if (server_ == nullptr || server_ != GameServer::GetInstance()) return;
    if (slot < 3) server_->SetViewPostprocess(view, 3, data, size, strength);
    else server_->SetViewPostChain(view, 1, data, size, strength);
  }

 private:
  GameServer* server_ = nullptr;
};

GameServerScreenEffects g_screen_effects;

}  // namespace

void CreateGameSingletons() {
  GameResidentManager::Create();
  // (The engine's four game hooks do nothing in this program.)
  ResetViewMatrices();
  GameWorkBlock::Create();
  StatelessFrameObject::Create();
  CreateSaveData();
  // The sound manager is made by its first use; it is made here, before the
  // logic thread that steps it runs.
  GameSoundManager::GetInstance()->SetBgmGalleryMarks(&g_bgm_gallery_marks);
  InstallResidentServices();
  KtSetWindowCommandPoster(&g_window_command_poster);
  CreateGameShaderSet();
  GameSetFlashDrawServices(&g_flash_services);
  CreateFlashShaders();  // shared by flash players, sprites and the bonus modes' screens
  RegisterSflCapsuleClasses();
  GameFlashManager::Create();
  GameSpriteManager::Create();
  GameParticleManager::Create();
  GameScreenManager::Create(GetTaskRoot());
  GameFontManager::Create();
  GameSetPadIconSettingsSource(&PadIconSettings);
  TrophyManager::Create();
  CreateInputAndCameraManagers();
  PadInputManager* input = PadInputManager::GetInstance();  // made with "config.txt"'s keys when the start-up read one
  // The start-up made the manager before the engine's servers: its keyboard
  // joins the keyboard server now.
  input->keyboard().Attach();
  if (GameServer* server = GameServer::GetInstance()) {
    InstallGameInputSettings(*server, *input);
    server->SetMessageWindowSlotSource(&g_view_shapes);
    g_screen_effects.Bind(*server);
    WrdScriptManager::SetScreenEffectSink(&g_screen_effects);
  }
  if (MenuWindow* menu = MenuWindow::Create()) menu->ResetToIdle();
  if (SaveLoadScreen* screen = SaveLoadScreen::Create()) screen->ResetForStartUp();
  InstallLogicFrameServices();
  FadeScreenManager::SetCapture(&g_fade_capture);
  ExperianceDataTable::SetReceiver(&g_experience);
  // The stage's engine model is stepped and drawn by its task; the stage is
  // made here, before the logic thread that loads stages runs.
  if (BgModel* stage = BgModel::GetInstance(); stage != nullptr && GetTaskRoot() != nullptr) {
    new (std::nothrow) BgStageModelTask(GetTaskRoot(), stage->GetStageModel());
    stage->SetOwnedStageSlots(std::make_unique<BgModelTaskSlots>(GetTaskRoot(), stage->GetStageModel(),
                                                                 GameServer::GetInstance(),
                                                                 RenderCommandQueue::Instance()));
    stage->SetLightParent(GetTaskRoot());
  }
}

namespace {

// The game model's stand-in textures, from the resident files the flash
// players' stand-ins come from.
void CreateDefaultModelTextures() {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  if (resident == nullptr) return;
  const char* const* names = Op::DefaultTextureSet::kFileNames;
  Op::DefaultTextureSet::CreateFromFiles(resident->GetResourceFile(names[0]), resident->GetResourceFile(names[1]),
                                         resident->GetResourceFile(names[2]));
}

}  // namespace

void InitAfterResidentLoad() {
  SaveData::ResetOptions();
  StxTableSet::Create();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  sound->LoadSoundBanks();
  SaveData::ApplyLoadedSettings();  // the options' volumes into the sound manager
  FlashDummyTextures::Create();
  CreateDefaultModelTextures();
  if (Op::Light::GetManagerList() == nullptr) Op::Light::CreateManagerList();
  if (GameFontManager* fonts = GameFontManager::GetInstance()) fonts->LoadFonts();
  GameFontSpriteManager::Create();
  SetGameFontSpriteEffects(FlashFontSpriteEffects::Get());  // windows and pieces over the flash and sprite managers
  InstallFontSpriteCameras();
  if (WrdScriptManager* story = WrdScriptManager::Create()) story->SetTaskParent(GetTaskRoot());
  GameRenderManager::Create();
  LoadingScreen::Create();
  // Cameras 0-2 composite their views onto the screen from here on.
  if (GetTaskRoot() != nullptr) CreateCameraTasks(*GetTaskRoot());
  // The lens flares' tasks step there too.
  if (GetTaskRoot() != nullptr) CreateLensFlareFrameTask(*GetTaskRoot());
  // The courtroom is made among the world managers, through its hook (its
  // ring's task after the cameras' and the flares').
  InstallSaibanWorldHook(GetTaskRoot());
  CreateWorldManagers();
  if (TrophyManager* trophies = TrophyManager::GetInstance()) trophies->Start();
}

void DestroyGameWorld() {
  // The courtroom goes through its hook, before the world's models and stage it reaches.
  DestroyWorldManagers();
}

void DestroyGameSingletons() {
  // The late initialisation's first: they reach the ones made before them.
  LoadingScreen::Destroy();
  GameRenderManager::Destroy();
  Op::DefaultTextureSet::Destroy();
  WrdScriptManager::Destroy();
  GameFontSpriteManager::Destroy();
  FlashDummyTextures::Destroy();
  StxTableSet::Destroy();
  SaveLoadScreen::Destroy();
  MenuWindow::Destroy();
  CameraManager::Destroy();
  TrophyManager::Destroy();
  GameFontManager::Destroy();
  GameParticleManager::Destroy();
  GameSpriteManager::Destroy();
  GameFlashManager::Destroy();
  ReleaseFlashShaders();
  ReleaseGameShaderSet();
  if (GameSoundManager::Exists()) GameSoundManager::Destroy();
  SaveData::Destroy();
  StatelessFrameObject::Destroy();
  GameResidentManager::Destroy();
  // The input actions' settings and mouse read this game's server: they go
  // with it (its mouse leaves the mouse server's slot while that is still
  // there), and the next game installs its own.
  RemoveGameInputSettings(PadInputManager::GetInstance());
  // Made by the start-up's config step, before the servers.
  PadInputManager::Destroy();
}
