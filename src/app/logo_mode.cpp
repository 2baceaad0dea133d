// Mode 0: the logo. The boot movie, the logo picture fading from and to
// black, then the caution screens (logo_sequence.h); with a start script the
// logo only waits for the boot and its task and hands over to the story.
#include <cstdio>
#include <cstring>

#include "app/logo_sequence.h"
#include "app/mode_run_loop.h"
#include "files/file_server.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/log.h"
#include "kernel/task.h"
#include "media/game_movie.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "save/save_options.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"

namespace {

constexpr const char* kLogoMovie = "boot/movie_logo.mp4";
constexpr int32_t kStartupCategory = kMemoryScreenEtc;
constexpr const char* kCautionFlash[2] = {"caution_download.sfl", "caution_gro.sfl"};

// The logo mode's task ("LogoTask"): the logo picture (texture 0 of its resource file)
// over the whole screen, its colour scaled by the alpha so that it fades
// from and to black. Its fields change only through posted commands.
class LogoTask : public KtTask {
 public:
  LogoTask(KtTask* parent, const char* name) : KtTask(parent, name) {}
  void PrePhase2() override {}
  void PrePhase3() override;

  Kt2ResourceFile* texture_file = nullptr;
  float alpha = 0.0f;
  int32_t reserved = 0;
};

void LogoTask::PrePhase3() {
  if (texture_file == nullptr || alpha == 0.0f) return;
  Kt2Texture* texture = texture_file->GetTexture(0);
  GameServer* server = GameServer::GetInstance();
  KtEnv* env = server != nullptr ? server->main_env() : nullptr;
  KtPassNode* node = server != nullptr ? server->views().GetFront2DCamera() : nullptr;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (texture == nullptr || env == nullptr || node == nullptr || graphic == nullptr || env->packet() == nullptr) return;
  struct Vertex {
    float x, y, u, v;
  };
  auto* vertices = static_cast<Vertex*>(env->packet()->Alloc(4 * sizeof(Vertex)));
  if (vertices == nullptr) return;
  static const int32_t color_index = KtShaderParameterManager::GetInstance()->GetIndex("_kt_color");
  constexpr int32_t kTriangleStrip = 5, kSrcAlpha = 4, kInvSrcAlpha = 5, kCompareAlways = 7;
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  // The frame target, as the debug text: the frame end copies it over the display target.
  env->SetRenderTarget(kKtRenderTargetColor0, graphic->GetRenderColorTarget());
  env->SetRenderTarget(kKtRenderTargetDepth, graphic->GetRenderDepthTarget());
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetBlendEnable(0, 1);
  env->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
  env->SetBlendOp(0, 0);
  env->SetColorWriteMask(0, 15);
  env->SetVertexShader(GetBuiltinVertexShader(2));  // position and texture coordinates
  env->SetPixelShader(GetBuiltinPixelShader(10));   // the texture times _kt_color
  env->SetVertexDeclaration(GetVertexDeclarationP2T());
  env->SetShaderFloat4(color_index, alpha, alpha, alpha, 1.0f);
  env->SetTexture(0, texture);
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  env->SetDefaultDrawCallback();
  const float corners[4][4] = {{0, 0, 0, 0}, {1920, 0, 1, 0}, {0, 1080, 0, 1}, {1920, 1080, 1, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(corners[i][0], corners[i][1], &vertices[i].x, &vertices[i].y);
    vertices[i].u = corners[i][2];
    vertices[i].v = corners[i][3];
  }
  env->SetPrimitive(0, kTriangleStrip, 0, 0);
  env->SetVertexStream(0, vertices, sizeof(Vertex), 4);
  env->AddDrawCommand(node, 0.0f, 0);
  env->PopState();
}

const ModeTaskOf<LogoTask> kLogoTask;

// The records carry the task they were posted for (the mode's task).
struct LogoTextureRecord {
  KtTask* task;
  Kt2ResourceFile* file;
};
struct LogoAlphaRecord {
  KtTask* task;
  float alpha;
  int32_t pad;
};
static_assert(sizeof(LogoTextureRecord) == 16 && sizeof(LogoAlphaRecord) == 16);

void SetLogoTexture(void* payload) {
  const auto* record = static_cast<const LogoTextureRecord*>(payload);
  if (record->task != nullptr) static_cast<LogoTask*>(record->task)->texture_file = record->file;
}

void SetLogoAlpha(void* payload) {
  const auto* record = static_cast<const LogoAlphaRecord*>(payload);
  if (record->task != nullptr) static_cast<LogoTask*>(record->task)->alpha = record->alpha;
}

// The logo picture of a start-up package: its one ".srd" entry that is
// neither caution screen's texture. Null when there is not exactly one.
Kt2ResourceFile* FindLogoTexture(PackageIndex* package, const char* const (&cautions)[2]) {
  if (package == nullptr) return nullptr;
  Kt2ResourceFile* found = nullptr;
  int32_t count = 0;
  for (uint32_t i = 0; i < package->GetCount(); ++i) {
    const PackageEntry* entry = package->GetEntry(i);
    if (entry == nullptr || entry->name == nullptr) continue;
    const size_t length = std::strlen(entry->name);
    if (length < 4 || std::strcmp(entry->name + length - 4, ".srd") != 0) continue;
    if (std::strcmp(entry->name, cautions[0]) == 0 || std::strcmp(entry->name, cautions[1]) == 0) continue;
    found = entry->resource_file;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

class GameLogoServices : public LogoServices {
 public:
  explicit GameLogoServices(int32_t language) : language_(language) {
    const char* code = GetLanguageCode(language);
    if (code == nullptr) code = "US";
    std::snprintf(package_, sizeof(package_), "boot/startup_%s.KTC", code);
    std::snprintf(cautions_[0], sizeof(cautions_[0]), "caution_download_%s.srd", code);
    std::snprintf(cautions_[1], sizeof(cautions_[1]), "caution_gro_%s.srd", code);
  }
  const char* package() const { return package_; }

  void UpdateMovie() override { ::UpdateMovie(); }
  bool IsMoviePrepared() override { return ::IsMoviePrepared(); }
  void StartMovie() override { ::StartMovie(); }
  void StopMovie() override { ::StopMovie(); }
  bool IsMovieFinished() override { return ::IsMovieFinished(); }
  void ReleaseMovie() override { ::ReleaseMovie(); }
  bool IsMovieIdle() override { return ::IsMovieIdle() != 0; }
  void Report(const char* event) override {
    if (platform::InputDevice* device = KtMediaGetInputDevice()) device->Report(event);
  }
  bool IsAnyKeyTrigger() override {
    const PadInputManager* input = PadInputManager::GetInstance();
    return input != nullptr && input->IsAnyKeyTrigger() != 0;
  }
  bool IsStartupPackageDone() override {
    PackageManager* packages = PackageManager::GetInstance();
    return packages == nullptr || packages->IsLoaded(package_) || packages->IsFailed(package_);
  }
  // Made and not yet killed; once the kill is posted, until the engine has
  // freed the task (so the window thread has run the kill).
  bool HasLogoTask() override {
    if (CurrentModeTask() != nullptr) return true;
    const int32_t serial = CurrentModeTaskSerial();
    return serial != 0 && ModeTaskExists(serial);
  }
  int32_t BootState() override { return ModeBootState(); }
  void WaitPartitionBinds() override {
    if (KtFileServer* files = KtFileServer::GetInstance()) files->WaitPartitions(-1);
  }
  int32_t LoadCaution(int32_t which) override {
    PackageManager* packages = PackageManager::GetInstance();
    PackageIndex* package = packages != nullptr && packages->IsLoaded(package_) ? packages->Find(package_) : nullptr;
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (package == nullptr || flash == nullptr) return -1;
    const void* data = package->GetData(kCautionFlash[which]);
    const int32_t size = package->GetSize(kCautionFlash[which]);
    Kt2ResourceFile* textures = package->GetResourceFile(cautions_[which]);
    if (data == nullptr || size <= 0 || textures == nullptr) {
      KtLog(KtLogLevel::kWarning, "%s: no caution screen %s with %s", package_, kCautionFlash[which], cautions_[which]);
      return -1;
    }
    return flash->LoadFromMemory(data, size_t(size), textures, nullptr, 0, nullptr, -1);
  }
  void PostLogoTexture() override {
    PackageManager* packages = PackageManager::GetInstance();
    PackageIndex* package = packages != nullptr && packages->IsLoaded(package_) ? packages->Find(package_) : nullptr;
    const char* const cautions[2] = {cautions_[0], cautions_[1]};
    Kt2ResourceFile* logo = FindLogoTexture(package, cautions);
    if (package != nullptr && logo == nullptr)
      KtLog(KtLogLevel::kWarning, "%s: no logo picture (one \".srd\" besides %s and %s)", package_, cautions_[0],
            cautions_[1]);
    const LogoTextureRecord record{CurrentModeTask(), logo};
    RenderCommandQueue::Instance().Post(&SetLogoTexture, &record, sizeof(record));
  }
  void PostLogoAlpha(float alpha) override {
    const LogoAlphaRecord record{CurrentModeTask(), alpha, 0};
    RenderCommandQueue::Instance().Post(&SetLogoAlpha, &record, sizeof(record));
  }
  bool IsScreenReady(int32_t slot) override {
    const GameFlashManager* flash = GameFlashManager::GetInstance();
    return slot < 0 || flash == nullptr || flash->IsLoaded(slot) || flash->IsFailed(slot);
  }
  bool IsPlayEnd(int32_t slot) override {
    const GameFlashManager* flash = GameFlashManager::GetInstance();
    return flash == nullptr || flash->IsPlayEnd(slot);
  }
  void SetLayer(int32_t slot, int32_t layer) override {
    if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->SetLayer(slot, layer);
  }
  void SetPriority(int32_t slot, int32_t priority) override {
    if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->SetPriority(slot, priority);
  }
  void GotoLabel(int32_t slot, uint32_t label_hash) override {
    if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->GotoLabel(slot, label_hash, 1);
  }
  void ReleaseScreen(int32_t slot) override {
    if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->Release(slot);
  }
  bool IsChineseText() override { return language_ == kTextLanguageCn || language_ == kTextLanguageZh; }
  void PostKillLogoTask() override { PostModeTaskKill(); }
  void ReleaseStartupPackage() override {
    if (PackageManager* packages = PackageManager::GetInstance()) packages->Release(package_);
  }
  void ResetFrameDrawList() override { ModeEnvironment().ResetFrameDrawList(); }

 private:
  int32_t language_;
  char package_[64] = {};
  char cautions_[2][64] = {};
};

int32_t CurrentTextLanguage() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

}  // namespace

void RunLogoMode() {
  GameLogoServices services(CurrentTextLanguage());
  const char* script = ModeEnvironment().StartScript();
  const bool story = script != nullptr && script[0] != '\0';
  if (!story) {
    LogoLabels::Get();
    PrepareMovie(kLogoMovie, 1.0f);
    if (PackageManager* packages = PackageManager::GetInstance()) packages->Request(services.package(), kStartupCategory);
  }
  LogoSequence sequence(services);
  bool killed = false;
  bool over = false;
  RunMode(
      kGameModeLogo,
      [&] {
        if (!story) {
          over = sequence.Step();
          return over;
        }
        // A start script: the story follows as soon as the boot has ended and the task exists.
        if (!killed) {
          if (ModeBootState() < 3 || !services.HasLogoTask()) return false;
          services.PostKillLogoTask();
          killed = true;
        }
        if (services.HasLogoTask()) return false;
        StartNewGameStory(script);
        // A story started from the command line has nobody at the buttons
        // (tests, headless runs): its message window advances by itself.
        SaveOptions::SetAutoMode(1);
        over = true;
        return true;
      },
      kLogoTask);
  // Quitting mid-way: the sequence lets go of what it holds.
  if (!over) {
    sequence.Abandon();
    return;
  }
  if (!story) SetGameMode(kGameModeTitle);
}
