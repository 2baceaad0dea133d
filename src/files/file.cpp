#include "files/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "kernel/byte_order.h"
#include "kernel/deferred_release.h"
#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

bool TopBitsClear(const uint8_t* p) { return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0; }

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// An alignment the heaps can honour, or 0 when the value is damage.
uint32_t SaneAlignment(uint32_t value) {
  return IsPowerOfTwo(value) && value <= uint32_t(kKtFileMaxHeaderAlignment) ? value : 0;
}

// Bytes of the first sector that belong to the file.
int32_t HeaderBytes(int32_t size) { return std::clamp(size, 0, kKtFileHeaderSize); }

char* MakePath(const char* dir, const char* name) {
  if (dir == nullptr) dir = "";
  if (name == nullptr) name = "";
  const size_t length = std::strlen(dir) + std::strlen(name) + 1;
  // "KtFile::file path"
  char* path = static_cast<char*>(KtHeapAlloc(kKtHeapKernel, length, 16, kKtHeapBack));
  if (path != nullptr) std::snprintf(path, length, "%s%s", dir, name);
  return path;
}

// The joined name the queries look up: one leading '/' dropped from the
// directory, or from the name when there is no directory.
bool JoinQueryPath(const char* dir, const char* name, char* out, size_t size) {
  if (name == nullptr) name = "";
  int length = 0;
  if (dir != nullptr && *dir != '\0') {
    if (*dir == '/') ++dir;
    length = std::snprintf(out, size, "%s%s", dir, name);
  } else {
    if (*name == '/') ++name;
    length = std::snprintf(out, size, "%s", name);
  }
  return length >= 0 && size_t(length) < size;
}

}  // namespace

// --- construction ---

KtFile::KtFile(const char* dir, const char* name, void* buffer, int32_t capacity) {
  _Init(dir, name, buffer, capacity, KtHeapFindIndex(buffer), kKtFileDefaultAlignment);
  if (KtFileServer* server = KtFileServer::GetInstance()) server->_Register(this);
}

KtFile::KtFile(const char* dir, const char* name, int32_t heapIndex) : KtFile(dir, name, heapIndex, 16) {}

KtFile::KtFile(const char* dir, const char* name, int32_t heapIndex, int32_t alignment) {
  _Init(dir, name, nullptr, 0, heapIndex, alignment);
  if (KtFileServer* server = KtFileServer::GetInstance()) server->_Register(this);
}

KtFile::KtFile(const char* name, void* buffer, int32_t capacity) : KtFile("", name, buffer, capacity) {}
KtFile::KtFile(const char* name, int32_t heapIndex) : KtFile("", name, heapIndex, 16) {}
KtFile::KtFile(const char* name, int32_t heapIndex, int32_t alignment) : KtFile("", name, heapIndex, alignment) {}

KtFile::KtFile() {
  if (KtFileServer* server = KtFileServer::GetInstance()) server->_Register(this);
}

KtFile::~KtFile() {
  // The load thread must have let go of the file before its memory is touched.
  _Unqueue();
  if (server_ != nullptr) server_->_Unregister(this);
  _ReleaseOwned();
}

void KtFile::_ClearFields() {
  size_sectors_ = 0;
  progress_.store(0, std::memory_order_release);
  path_ = nullptr;
  priority_ = 0;
  size_ = 0;
  destination_ = nullptr;
  owned_buffer_ = nullptr;
  capacity_ = 0;
  heap_index_ = 0;
  alignment_ = kKtFileDefaultAlignment;
  allocation_side_ = 1;
  data_ = nullptr;
  package_ = 0;
  block_compressed_ = 0;
  expanded_size_ = 0;
  resource_container_ = 0;
  SetState(kKtFileEmpty);
}

void KtFile::_Init(const char* dir, const char* name, void* buffer, int32_t capacity, int32_t heapIndex,
                   int32_t alignment) {
  _ClearFields();
  path_ = MakePath(dir, name);
  destination_ = buffer;
  data_ = buffer;
  capacity_ = buffer != nullptr ? std::max(capacity, 0) : 0;
  heap_index_ = heapIndex;
  alignment_ = alignment;
  SetState(kKtFileInitialised);
}

void KtFile::_ReleaseOwned() {
  if (GetState() == kKtFileEmpty) return;
  if (owned_buffer_ != nullptr) {
    Free(owned_buffer_);
    if (destination_ == owned_buffer_) destination_ = nullptr;
    if (data_ == owned_buffer_) data_ = nullptr;
    owned_buffer_ = nullptr;
  }
  if (path_ != nullptr) {
    KtHeapFree(path_);
    path_ = nullptr;
  }
}

void KtFile::_Unqueue() {
  if (server_ != nullptr) server_->Unqueue(this);
}

void KtFile::Reopen(const char* dir, const char* name, void* buffer, int32_t capacity) {
  _Unqueue();
  _ReleaseOwned();
  _Init(dir, name, buffer, capacity, KtHeapFindIndex(buffer), kKtFileDefaultAlignment);
}

void KtFile::Reopen(const char* dir, const char* name, int32_t heapIndex) { Reopen(dir, name, heapIndex, 16); }

void KtFile::Reopen(const char* dir, const char* name, int32_t heapIndex, int32_t alignment) {
  _Unqueue();
  _ReleaseOwned();
  _Init(dir, name, nullptr, 0, heapIndex, alignment);
}

void KtFile::Reopen(const char* name, void* buffer, int32_t capacity) { Reopen("", name, buffer, capacity); }
void KtFile::Reopen(const char* name, int32_t heapIndex) { Reopen("", name, heapIndex, 16); }
void KtFile::Reopen(const char* name, int32_t heapIndex, int32_t alignment) { Reopen("", name, heapIndex, alignment); }

void KtFile::Reset() {
  _Unqueue();
  _ReleaseOwned();
  _ClearFields();
}

// --- hooks ---

void KtFile::OnQueued(int32_t priority) {
  SetState(kKtFileQueued);
  priority_ = std::clamp(priority, -100, 100);
}

void KtFile::OnCancelled() {
  SetState(kKtFileCancelled);
  priority_ = 0;
}

void KtFile::OnNotFound() { SetState(kKtFileNotFound); }

void KtFile::SetSize(int32_t bytes, uint32_t sectors) {
  size_ = bytes;
  size_sectors_ = sectors;
}

bool KtFile::ParseHeader(const uint8_t* p) {
  package_ = 0;
  block_compressed_ = 0;
  expanded_size_ = 0;
  resource_container_ = 0;
  const int32_t valid = HeaderBytes(size_);
  if (p == nullptr || valid < 4) return true;
  const uint32_t word = ReadLe32(p);
  int32_t offset = 0;
  if (word == kKtFilePackageMagic) {
    package_ = 1;
  } else if (word == kKtFileCompressedPackageMagic) {
    block_compressed_ = 1;
    package_ = 1;
    offset = kKtFilePrefixSize;
  } else if (TopBitsClear(p)) {
    if (std::memcmp(p, "$CMP", 4) == 0) block_compressed_ = 1;
    if (std::memcmp(p, "$CFH", 4) == 0) resource_container_ = 1;
  }
  if (block_compressed_ == 0) return true;
  // The container header and its size record must lie inside the first
  // sector and the file; the expanded size must fit the 32-bit size fields.
  const uint8_t* container = p + offset;
  if (offset + 16 > valid || std::memcmp(container, "$CMP", 4) != 0) return false;
  const int32_t record = offset + 16 + 16 * int32_t(container[12]);
  if (record + 16 > valid) return false;
  const uint32_t expanded = ReadBe32(p + record);
  if (expanded > uint32_t(INT32_MAX)) return false;
  expanded_size_ = int32_t(expanded);
  return true;
}

bool KtFile::PrepareBuffer(const uint8_t* p) {
  const int32_t valid = p != nullptr ? HeaderBytes(size_) : 0;
  const int32_t offset = valid >= 4 && ReadLe32(p) == kKtFileCompressedPackageMagic ? kKtFilePrefixSize : 0;
  uint32_t header_alignment = 0;
  if (package_ != 0 && offset + 16 <= valid) {
    header_alignment = ReadLe32(p + offset + 12);
  } else if (resource_container_ != 0 && offset + 16 <= valid) {
    header_alignment = 16u << (p[offset + 15] >> 4);
  }
  uint32_t alignment = std::max(SaneAlignment(header_alignment), SaneAlignment(uint32_t(alignment_)));
  alignment = std::max<uint32_t>(alignment, (heap_index_ == kKtHeapIoram || heap_index_ == kKtHeapVram) ? 4096 : 16);
  const int32_t size = std::max(size_, expanded_size_);
  // An own buffer left from an earlier read of a different size is made again.
  if (owned_buffer_ != nullptr && capacity_ < size) {
    Free(owned_buffer_);
    owned_buffer_ = destination_ = data_ = nullptr;
    capacity_ = 0;
  }
  if (destination_ == nullptr) {
    void* block = Allocate(size, int32_t(alignment));
    if (block == nullptr) {
      KtLog(KtLogLevel::kError, "file %s: no buffer of %d bytes", GetPath(), size);
      return false;
    }
    capacity_ = size;
    owned_buffer_ = destination_ = data_ = block;
    return true;
  }
  if (capacity_ < GetDataSize()) {
    KtLog(KtLogLevel::kError, "file %s: its destination holds %d bytes, the file needs %d", GetPath(), capacity_,
          GetDataSize());
    return false;
  }
  return true;
}

void KtFile::OnReadStart() { SetState(kKtFileReading); }

void KtFile::SetProgress(uint32_t sectors) { progress_.store(sectors, std::memory_order_release); }

void KtFile::OnLoaded() {
  progress_.store(size_sectors_, std::memory_order_release);
  SetState(kKtFileLoaded);
}

void KtFile::OnFailed() { SetState(kKtFileFailed); }

void* KtFile::Allocate(int64_t size, int32_t alignment) {
  const int32_t heap = heap_index_ >= kKtHeapMain && heap_index_ <= kKtHeapVram ? heap_index_ : kKtHeapMain;
  // "file read buffer"
  return size > 0 ? KtHeapAlloc(heap, uint64_t(size), alignment, allocation_side_) : nullptr;
}

void KtFile::Free(void* block) {
  if (block == nullptr) return;
  // The render thread may still read buffers of the graphics heaps.
  if (heap_index_ == kKtHeapIoram || heap_index_ == kKtHeapVram) {
    KtDeferredFree(block);
  } else {
    KtHeapFree(block);
  }
}

// --- queries ---

int64_t GetFileSize(const char* dir, const char* name) {
  char path[KtFileHandle::kPathSize];
  if (!JoinQueryPath(dir, name, path, sizeof(path))) return -1;
  return GetMiddlewareFileSize(path);
}

int64_t GetFileSize(const char* name) { return GetFileSize(nullptr, name); }
bool FileExists(const char* name) { return GetFileSize(name) >= 0; }
bool FileExists(const char* dir, const char* name) { return GetFileSize(dir, name) >= 0; }
