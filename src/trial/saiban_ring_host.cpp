#include "trial/saiban_ring_host.h"

#include "files/package_index.h"
#include "files/package_manager.h"
#include "shell/render_command_queue.h"
#include "tables/resident_services.h"
#include "trial/saiban_ring.h"
#include "world/stage/bg_model.h"

namespace {

// The posted copy: the command and where its task goes.
struct PostedRingCommand {
  SaibanRingCommand command;
  KtTask* root;
  BgStageModel* stage;
};

void RunPostedRingCommand(void* payload) {
  const auto* posted = static_cast<const PostedRingCommand*>(payload);
  RunSaibanRingCommand(posted->command, posted->root, posted->stage);
}

}  // namespace

int32_t GameSaibanRingHost::TextLanguage() { return ResidentTextLanguageIndex(); }

bool GameSaibanRingHost::IsStageVisible() { return stage_ == nullptr || stage_->IsVisible(); }

bool GameSaibanRingHost::RequestPackage(const char* name, int32_t category) {
  return packages_.Request(name, category);
}
bool GameSaibanRingHost::IsPackageRequested(const char* name) { return packages_.IsRequested(name); }
bool GameSaibanRingHost::IsPackageLoaded(const char* name) { return packages_.IsLoaded(name); }
bool GameSaibanRingHost::IsPackageFailed(const char* name) { return packages_.IsFailed(name); }
void GameSaibanRingHost::ReleasePackage(const char* name) { packages_.Release(name); }

SaibanRingFiles GameSaibanRingHost::FindRingFiles(const char* name) {
  SaibanRingFiles files;
  const PackageIndex* package = packages_.Find(name);
  if (package == nullptr) return files;
  files.model = package->GetResourceFile(SaibanRing::kModelFile);
  if (package->Contains(SaibanRing::kShaderFile)) files.shader = package->GetResourceFile(SaibanRing::kShaderFile);
  return files;
}

void GameSaibanRingHost::Post(const SaibanRingCommand& command) {
  const PostedRingCommand posted{command, &root_, stage_ != nullptr ? &stage_->GetStageModel() : nullptr};
  RenderCommandQueue::Instance().Post(&RunPostedRingCommand, &posted, sizeof(posted));
}
