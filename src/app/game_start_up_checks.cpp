// The checks that end the start-up with a message instead of a game that
// cannot run: the data directory and the partition archives.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game.h"
#include "shell/game_server.h"
#include "shell/partition_table_file.h"
#include "files/file_system_glue.h"
#include "platform/file.h"

namespace {

std::string ArchivePath(const char* data_path, const char* name) {
  return std::string(data_path) + "/" + (name != nullptr ? name : "");
}

}  // namespace

bool Game::CheckDataDirectory() {
  std::vector<platform::FileEntry> entries;
  const char* path = server_->data_path();
  const platform::FileResult result = platform::ListFolder(path, &entries);
  if (result == platform::FileResult::kOk) return true;
  FailStartUp("The data directory \"" + std::string(path) + "\" cannot be read (" +
              platform::FileResultName(result) + "). Give the folder that holds data/WIN with -dir.");
  return false;
}

bool Game::CheckPartitions() {
  // Archives not bound while the file server started are checked now, so that
  // a bad one is named here rather than missed later.
  WaitPartitions(-1);
  for (int32_t i = 0; i < GetPartitionCount(); ++i) {
    const PartitionCheck check = GetPartitionCheck(i);
    const PartitionEntry* entry = GetPartitionEntry(i);
    const PartitionDescriptor* descriptor = entry != nullptr ? entry->descriptor : nullptr;
    if (descriptor == nullptr) continue;
    const std::string path = ArchivePath(server_->data_path(), descriptor->path);
    if (check.state == PartitionCheckState::kUnreadable) {
      FailStartUp("The data archive \"" + path + "\" is damaged: it cannot be read as an archive.");
      return false;
    }
    // An archive the data's own table lists is part of that data: without it
    // the game would start with no message and its story end at once. (A
    // language archive of another language was left out before binding, and
    // a missing one of the played language made the game play in English.)
    if (check.state == PartitionCheckState::kAbsent && partitions_listed_) {
      FailStartUp("The data archive \"" + path + "\" is missing: the data directory's " +
                  kPartitionTableFileName + " lists it.");
      return false;
    }
    if (check.state != PartitionCheckState::kMismatch) continue;
    char text[256];
    std::snprintf(text, sizeof text, "size %" PRId64 " bytes (expected %" PRId64 "), %d entries (expected %d)",
                  check.size, descriptor->expected_size, check.file_count, descriptor->expected_count);
    FailStartUp("The data archive \"" + path + "\" does not match the game's table: " + text + ".");
    return false;
  }
  return true;
}
