#pragma once
// Remote-debug data objects for the kernel tests and the remote_debug_blob_fuzz
// seeds: an object's blob, one with every kind of item.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/debug/remote_debug_data.h"
#include "kernel/debug/byte_buffer.h"
#include "kernel/debug/remote_debug_server.h"
#include "kernel/debug/split_string.h"
#include "kernel/heap.h"

namespace remote_debug_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes BlobOf(KtDebugRemoteData& data) {
  const uint8_t* blob = data.GetBlob();
  if (blob == nullptr) return {};
  return Bytes(blob, blob + data.GetBlobSize());
}

// One object with every kind of item; its blob is the reference for the round trip.
inline void FillMixed(KtDebugRemoteData* data) {
  KtDebugRemoteData inner;
  inner.AddInt(-2);
  inner.AddString("in");
  data->AddInt(0x01020304);
  data->AddFloat(-1.5f);
  data->AddColor(0x10, 0x20, 0x30);
  data->AddString("KtLib/Hardware");
  data->AddString(nullptr);
  data->AddItem(nullptr, 0);
  data->AddData(&inner);
  const uint8_t raw[3] = {9, 8, 7};
  data->AddItem(raw, 3);
}

}  // namespace remote_debug_fixture
