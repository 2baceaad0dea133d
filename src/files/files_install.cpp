#include "files/files_install.h"

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "kernel/engine_services.h"
#include "kernel/game_server.h"
#include "kernel/log.h"

namespace {

// The game's own join when its start-up record gives one; the kit's messages
// are dropped, as the game drops them.
class GameFileSystemHost final : public FileSystemHost {
 public:
  void JoinPath(char* out, int32_t size, const char* directory, const char* name) override {
    if (join != nullptr)
      join(out, size, directory, name);
    else
      FileSystemHost::JoinPath(out, size, directory, name);
  }
  KtPathJoinFunction join = nullptr;
};

GameFileSystemHost g_host;

// The file layer's values of the game server's start-up record.
void TakeSettings(const KtGameServerParameters& parameters) {
  FileSystemSettings settings;
  settings.host_root = parameters.host_root;
  settings.partitions = parameters.partitions;
  settings.partition_count = parameters.partition_count;
  settings.dsp_bus_setting_name = parameters.dsp_bus_setting_name;
  settings.cue_sheet_handle_count = parameters.cue_sheet_handle_count;
  settings.extra_voices = parameters.extra_voices;
  settings.voice_pools = parameters.voice_pools;
  settings.voice_pool_count = parameters.voice_pool_count;
  g_host.join = parameters.path_join;
  settings.host = &g_host;
  settings.sound_configuration = parameters.sound_configuration;
  SetFileSystemSettings(settings);
}

// The one file server, made from the file-system settings: it starts the file
// system and binds every partition archive (those marked to wait are checked at once).
void MakeFileServer() {
  if (KtFileServer::GetInstance() != nullptr) return;
  const FileSystemSettings& fs = GetFileSystemSettings();
  KtFileServerSettings settings;
  settings.host_root = fs.host_root;
  settings.partitions = fs.partitions;
  settings.partition_count = fs.partition_count;
  KtFileServer* server = new KtFileServer(settings);
  if (server == nullptr || !server->IsFileSystemReady()) return;
  for (int32_t i = 0; i < GetPartitionCount(); ++i) {
    if (IsPartitionBad(i))
      KtLog(KtLogLevel::kInfo, "partition %s is not bound: its files are read as loose files", GetPartitionPath(i));
  }
}

class FileService final : public KtIFileService {
 public:
  void PrepareFileSystem(const KtGameServerParameters& parameters) override { TakeSettings(parameters); }
  void CreateFileServer(const KtGameServerParameters& /*parameters*/) override { MakeFileServer(); }
  void UpdateFileServer() override { ::UpdateFileServer(); }
  void RunMiddlewareServer() override { ::RunMiddlewareServer(); }
};

FileService g_file_service;

}  // namespace

void KtFilesInstall() { KtGetEngineServices().file = &g_file_service; }
