#include "media/cri_byte_stream.h"

#include <algorithm>
#include <limits>

#include "files/file_system_glue.h"
#include "kernel/log.h"

CCriByteStream::CCriByteStream(const char* name) {
  KtFileHandle* handle = KtFileHandle::Open(name, true);
  if (handle == nullptr) {
    KtLog(KtLogLevel::kWarning, "movie %s: no read handle for it", name != nullptr ? name : "(null)");
    return;
  }
  if (!handle->IsReady() || handle->IsFailed() || handle->GetSize() < 0) {
    KtLog(KtLogLevel::kWarning, "movie %s: no such file", name);
    handle->Close();
    return;
  }
  handle_ = handle;
  size_ = static_cast<uint64_t>(handle->GetSize());
}

CCriByteStream::~CCriByteStream() { Close(); }

MovieStreamResult CCriByteStream::GetCapabilities(int32_t* capabilities) const {
  if (capabilities == nullptr) return MovieStreamResult::kPointer;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  *capabilities = kCapabilityReadable | kCapabilitySeekable;
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::GetLength(uint64_t* length) const {
  if (length == nullptr) return MovieStreamResult::kPointer;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  *length = size_;
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::GetCurrentPosition(uint64_t* position) const {
  if (position == nullptr) return MovieStreamResult::kPointer;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  *position = position_;
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::SetCurrentPosition(uint64_t position) {
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  if (position > size_) return MovieStreamResult::kInvalidArg;
  position_ = position;
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::IsEndOfStream(int32_t* end) const {
  if (end == nullptr) return MovieStreamResult::kPointer;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  *end = position_ >= size_ ? 1 : 0;
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::Read(uint8_t* buffer, uint32_t size, uint32_t* read) {
  if (buffer == nullptr || read == nullptr) return MovieStreamResult::kPointer;
  *read = 0;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  // The handle loads whole requests from its own position: ask only for what
  // the file still has, and advance by what arrived.
  const uint64_t left = size_ > position_ ? size_ - position_ : 0;
  const uint32_t asked = static_cast<uint32_t>(std::min<uint64_t>(size, left));
  if (asked == 0) return MovieStreamResult::kOk;
  handle_->SeekBytes(0, static_cast<int64_t>(position_));
  handle_->ReadBytes(buffer, asked, true);
  if (handle_->IsFailed()) return MovieStreamResult::kReadFault;
  const int64_t loaded = std::clamp<int64_t>(handle_->GetLoadedBytes(), 0, asked);
  *read = static_cast<uint32_t>(loaded);
  position_ += static_cast<uint64_t>(loaded);
  return MovieStreamResult::kOk;
}

MovieStreamResult CCriByteStream::Seek(int32_t origin, int64_t offset, uint64_t* position) {
  if (position == nullptr) return MovieStreamResult::kPointer;
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  const int64_t base = origin == 1 ? static_cast<int64_t>(position_) : 0;
  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0)
    return MovieStreamResult::kInvalidArg;
  const MovieStreamResult result = SetCurrentPosition(static_cast<uint64_t>(base + offset));
  *position = position_;
  return result;
}

MovieStreamResult CCriByteStream::Close() {
  if (handle_ == nullptr) return MovieStreamResult::kHandle;
  handle_->Close();
  handle_ = nullptr;
  return MovieStreamResult::kOk;
}

int64_t CCriByteStream::GetLength() { return handle_ != nullptr ? static_cast<int64_t>(size_) : -1; }

int64_t CCriByteStream::GetPosition() { return static_cast<int64_t>(position_); }

bool CCriByteStream::SetPosition(int64_t position) {
  return position >= 0 && SetCurrentPosition(static_cast<uint64_t>(position)) == MovieStreamResult::kOk;
}

int64_t CCriByteStream::Read(void* buffer, int64_t size) {
  if (size < 0) return -1;
  uint32_t read = 0;
  const uint32_t asked = static_cast<uint32_t>(std::min<int64_t>(size, std::numeric_limits<uint32_t>::max()));
  const MovieStreamResult result = Read(static_cast<uint8_t*>(buffer), asked, &read);
  if (result != MovieStreamResult::kOk) return -1;
  return read;
}
