// Reads arbitrary remote-storage files through the storefront over an
// in-memory file system. Input: a 4-byte offset and a 4-byte size (little
// endian), a file name up to the first 0 byte, then the file's bytes. A name
// the storage refuses is refused by every call alike; a valid one finds the
// file as it lies in the remote folder: its size, the bytes a read at the
// offset gives (never more than asked, nothing past the end), and after a
// write of the bytes read, those bytes again. Seeds: save-slot names with
// files of several sizes, and names the storage must refuse.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/file.h"
#include "platform/file_memory.h"
#include "platform/storefront.h"
#include "memory_storefront.h"
#include "fuzz_check.h"

namespace {

constexpr const char kRemote[] = "/fuzz/briselvekto-q7/remote/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint32_t offset = ReadLe32(data);
  const uint32_t want = ReadLe32(data + 4);
  const uint8_t* rest = data + 8;
  const size_t rest_size = size - 8;
  const void* zero = std::memchr(rest, 0, rest_size);
  const size_t name_size = zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - rest) : rest_size;
  const std::string name(reinterpret_cast<const char*>(rest), name_size);
  const std::vector<uint8_t> bytes(zero != nullptr ? rest + name_size + 1 : rest + rest_size, rest + rest_size);

  platform::MemoryFileSystem files;
  platform::ScopedFileSystem current(&files);
  platform::Storefront storefront(FuzzStorefrontOptions());
  platform::StorefrontRemoteStorage& storage = storefront.RemoteStorage();
  const bool valid = platform::StorefrontRemoteStorage::IsValidName(name.c_str());
  // A refused name reaches no file, whatever lies there.
  if (!valid) {
    Check(!storage.FileExists(name.c_str()) && storage.GetFileSize(name.c_str()) == 0);
    Check(storage.FileReadAsync(name.c_str(), offset, want, nullptr) == 0);
    Check(storage.FileWriteAsync(name.c_str(), bytes.data(), uint32_t(bytes.size()), nullptr) == 0);
    Check(!storage.FileDelete(name.c_str()));
    return 0;
  }
  files.AddFile(kRemote + name, bytes);
  Check(storage.FileExists(name.c_str()));
  Check(storage.GetFileSize(name.c_str()) == int32_t(bytes.size()));

  bool delivered = false;
  platform::StorefrontFileReadResult read;
  Check(storage.FileReadAsync(name.c_str(), offset, want, [&](const platform::StorefrontFileReadResult& result) {
    delivered = true;
    read = result;
  }) != 0);
  storefront.Pump().Run();
  Check(delivered && read.result == platform::StorefrontResult::kOk && read.offset == offset);
  const size_t begin = offset < bytes.size() ? offset : bytes.size();
  const size_t end = begin + (want < bytes.size() - begin ? want : bytes.size() - begin);
  Check(read.data == std::vector<uint8_t>(bytes.begin() + ptrdiff_t(begin), bytes.begin() + ptrdiff_t(end)));

  // What was read, written back whole, reads back whole.
  Check(storage.FileWriteAsync(name.c_str(), read.data.data(), uint32_t(read.data.size()), nullptr) != 0);
  std::vector<uint8_t> stored;
  Check(files.GetFile(kRemote + name, &stored) && stored == read.data);
  Check(storage.FileDelete(name.c_str()) && !storage.FileExists(name.c_str()));
  storefront.Pump().Run();
  return 0;
}
