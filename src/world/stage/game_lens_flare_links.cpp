#include "world/stage/game_lens_flare_links.h"

#include <cstring>
#include <new>
#include <utility>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "kernel/task.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "shell/game_draw_entry_host.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/view_matrix_sets.h"

namespace {

constexpr int32_t kFlarePackageCategory = 10;

void RunFlareCommand(void* payload) {
  auto* work = static_cast<std::function<void()>*>(payload);
  (*work)();
  delete work;
}

std::vector<uint8_t> FlareFileBytes(const PackageIndex& package, const char* name) {
  const void* data = package.GetData(name);
  const int32_t size = package.GetSize(name);
  if (data == nullptr || size <= 0) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

Kt2Texture* FlareFirstTexture(const PackageIndex& package, const char* name) {
  Kt2ResourceFile* file = package.GetResourceFile(name);
  return file != nullptr && file->GetTextureCount() > 0 ? file->GetTexture(0) : nullptr;
}

class LensFlareFrameTask;
LensFlareFrameTask* g_frame_task = nullptr;

// The window thread's step of the flares' tasks, once a frame in phase 2:
// by then every camera task has posed its view's camera for the frame.
class LensFlareFrameTask : public KtTask {
 public:
  explicit LensFlareFrameTask(KtTask* parent) : KtTask(parent, LensFlareTask::kTaskName) {}
  ~LensFlareFrameTask() override {
    if (g_frame_task == this) g_frame_task = nullptr;
  }
  void PrePhase2() override { LensFlareManager::StepTasks(GetGameLensFlareLinks()); }
};

}  // namespace

bool GameLensFlareLinks::RequestPackage(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->Request(name, kFlarePackageCategory);
}

bool GameLensFlareLinks::IsPackageRequested(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsRequested(name);
}

bool GameLensFlareLinks::IsPackageLoaded(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(name);
}

void GameLensFlareLinks::ReleasePackage(const char* name) {
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Release(name);
}

bool GameLensFlareLinks::ReadPackage(const char* name, LensFlarePackageFiles* out) {
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* package = packages != nullptr ? packages->Find(name) : nullptr;
  if (package == nullptr) return false;
  out->parts = FlareFileBytes(*package, "parts.dat");
  out->texture = FlareFileBytes(*package, "texture.dat");
  out->parts_texture = FlareFirstTexture(*package, "lensflare.srd");
  out->sun_texture = FlareFirstTexture(*package, "sun.srd");
  if (out->parts_texture != nullptr) {
    out->parts_texture_width = static_cast<float>(out->parts_texture->GetWidth());
    out->parts_texture_height = static_cast<float>(out->parts_texture->GetHeight());
  }
  return true;
}

void GameLensFlareLinks::PostToWindow(std::function<void()> command) {
  auto* held = new (std::nothrow) std::function<void()>(std::move(command));
  if (held == nullptr) return;
  // Refused only while quitting, when no flare draws any more.
  if (!queue_.Post(&RunFlareCommand, held, 0)) delete held;
}

int32_t GameLensFlareLinks::GetViewCount() {
  return server_ != nullptr ? server_->views().GetViewCount() : 1;
}

KtVector GameLensFlareLinks::ProjectToVirtualScreen(int32_t view, const KtVector& point) {
  KtVector p = point;
  p.w = 1.0f;
  KtVector out{0.0f, 0.0f, -1.0f, 0.0f};
  // The camera this frame's view draws with: the matrices kept by the last
  // drawn frame trail a moving camera by as many game frames as the window
  // skipped, and the ghosts would land off the light.
  KtMatrix view_projection;
  if (server_ != nullptr && ComputeFrameViewProjection(*server_, view, &view_projection)) {
    ProjectWithMatrix(&out, p, view_projection);
  } else {
    ::ProjectToVirtualScreen(&out, p, view);
  }
  return out;
}

void GameLensFlareLinks::CreateSprites(int32_t view, const LensFlareSpriteSource& source, const LensFlareLayout& uvs,
                                       LensFlareSpriteSlots* slots) {
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  if (sprites == nullptr) return;
  slots->parts.assign(source.parts.size(), -1);
  for (size_t i = 0; i < source.parts.size() && source.texture != nullptr; ++i) {
    const int32_t slot = sprites->CreateFromTexture(source.texture, 0, nullptr, -1);
    GameSprite* sprite = sprites->GetSprite(slot);
    slots->parts[i] = slot;
    if (sprite == nullptr) continue;
    const LensFlarePart& part = source.parts[i];
    const LensFlareTextureRect& rect = source.textures[static_cast<size_t>(part.texture)];
    const LensFlareSpriteState& uv = uvs.parts[i];
    sprite->SetVisible(0);
    sprite->SetUV(0, uv.u0, uv.v0);
    sprite->SetUV(1, uv.u1, uv.v1);
    // The table's scale is in percent.
    sprite->SetScale(part.scale / 100.0f, part.scale / 100.0f);
    sprite->SetSize(rect.w, rect.h);
    sprite->SetPivot(rect.w / 2.0f, rect.h / 2.0f);
    sprite->SetPriority(1);
    sprite->SetBlendMode(1);
    sprite->SetLayer(view);
  }
  slots->glare = sprites->Load(0, nullptr, -1);
  if (GameSprite* glare = sprites->GetSprite(slots->glare)) {
    glare->SetVisible(0);
    glare->SetPosition(0.0f, 0.0f);
    glare->SetSize(1920.0f, 1080.0f);
    glare->SetColor(-1, 1.0f, 1.0f, 1.0f, 1.0f);
    glare->SetPriority(2);
    glare->SetBlendMode(0);
    glare->SetLayer(view);
  }
}

void GameLensFlareLinks::ShowSprites(int32_t, const LensFlareLayout& layout, const LensFlareSpriteSlots& slots) {
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  if (sprites == nullptr) return;
  for (size_t i = 0; i < slots.parts.size() && i < layout.parts.size(); ++i) {
    GameSprite* sprite = sprites->GetSprite(slots.parts[i]);
    if (sprite == nullptr) continue;
    const LensFlareSpriteState& s = layout.parts[i];
    sprite->SetVisible(s.shown);
    if (s.shown == 0) continue;
    sprite->SetPosition(s.x, s.y);
    sprite->SetRotation(s.rotation);
    sprite->SetAlpha(s.alpha);
  }
  if (GameSprite* glare = sprites->GetSprite(slots.glare)) {
    glare->SetVisible(layout.glare_shown);
    if (layout.glare_shown != 0) glare->SetAlpha(layout.glare_alpha);
  }
}

void GameLensFlareLinks::ReleaseSprites(int32_t, LensFlareSpriteSlots* slots) {
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  if (sprites != nullptr) {
    for (int32_t slot : slots->parts)
      if (slot >= 0) sprites->Release(slot);
    if (slots->glare >= 0) sprites->Release(slots->glare);
  }
  slots->parts.clear();
  slots->glare = -1;
}

GameLensFlareLinks& GetGameLensFlareLinks() {
  static GameLensFlareLinks links(RenderCommandQueue::Instance(), nullptr);
  // Never the server of a game torn down before this one.
  links.SetServer(GameServer::GetInstance());
  return links;
}

void CreateLensFlareFrameTask(KtTask& parent) {
  if (g_frame_task == nullptr) g_frame_task = new (std::nothrow) LensFlareFrameTask(&parent);
}
