#pragma once
// A file server whose loose files are those of a test's own folder.
// Links q7_files.
#include <cstdint>
#include <functional>

#include "files/file_server.h"
#include "platform/thread.h"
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

// Runs `frame` (with a short sleep after each) until `done` holds; false when
// `max_frames` ran out: a load that never settles fails a test, never hangs it.
inline bool FramesUntil(const std::function<bool()>& done, const std::function<void()>& frame,
                        int32_t max_frames = 5000) {
  for (int32_t i = 0; i < max_frames; ++i) {
    if (done()) return true;
    frame();
    platform::SleepMilliseconds(1);
  }
  return done();
}

}  // namespace q7test
