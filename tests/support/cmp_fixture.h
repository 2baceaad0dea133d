#pragma once
// Compressed files for the tests of the file layer: content as a "$CMP"
// container, optionally behind the 16-byte compressed-package prefix.
// Links q7_files.
#include <gtest/gtest.h>

#include <cstring>

#include "files/cmp_container.h"
#include "files/file.h"
#include "support/sample_data.h"

namespace q7test {

inline Bytes CompressedFile(const Bytes& content, int32_t blockKB, int32_t codec, bool prefix) {
  size_t out_size = 0;
  size_t work_size = 0;
  CmpGetBufferSizes(&out_size, &work_size, codec, content.size());
  Bytes out(16 + out_size, 0);
  Bytes work(work_size > 0 ? work_size : 1);
  const size_t size = CmpEncode(out.data() + 16, out_size, work.data(), work.size(), content.data(), content.size(),
                                blockKB, codec);
  EXPECT_GT(size, 0u);
  out.resize(16 + size);
  if (!prefix) return Bytes(out.begin() + 16, out.end());
  const uint32_t magic = kKtFileCompressedPackageMagic;
  std::memcpy(out.data(), &magic, 4);  // a little-endian word
  return out;
}

}  // namespace q7test
