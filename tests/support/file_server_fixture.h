#pragma once
// A file server whose loose files are those of a test's own folder.
// Links q7_files.
#include <cstdint>

#include "files/file_server.h"
#include "support/temp_folder.h"

namespace q7test {

// Over the given partitions, if any; the caller deletes the server before the folder goes.
inline KtFileServer* NewFileServer(const TempFolder& folder, const PartitionDescriptor* partitions = nullptr,
                                   int32_t partition_count = 0) {
  KtFileServerSettings settings;
  settings.host_root = folder.text().c_str();
  settings.partitions = partitions;
  settings.partition_count = partition_count;
  return new KtFileServer(settings);
}

}  // namespace q7test
