#pragma once
// The byte stream a movie is read through: the engine's streaming file handle
// (files/file_system_glue.h), which finds the file in the data archives and
// falls back to the data directory on disk. The decoder (platform/movie)
// reads and seeks through it as its MovieByteSource; the calls of the game's
// own byte-stream interface answer the result codes below.
#include <atomic>
#include <cstdint>

#include "platform/movie_source.h"

class KtFileHandle;

enum class MovieStreamResult : int32_t {
  kOk = 0,
  kInvalidArg,  // a position outside the file
  kPointer,     // a required pointer was null
  kHandle,      // the file is closed (or never opened)
  kNotImpl,     // writing, flushing, resizing
  kReadFault,   // the file could not be read
};

class CCriByteStream final : public platform::MovieByteSource {
 public:
  static constexpr int32_t kCapabilityReadable = 1;
  static constexpr int32_t kCapabilitySeekable = 4;

  // Opens `name` (relative to the data directory) and waits for its size.
  explicit CCriByteStream(const char* name);
  ~CCriByteStream() override;
  CCriByteStream(const CCriByteStream&) = delete;
  CCriByteStream& operator=(const CCriByteStream&) = delete;

  // False when the file was not found or cannot be read.
  bool IsOpen() const { return handle_ != nullptr; }

  MovieStreamResult GetCapabilities(int32_t* capabilities) const;
  MovieStreamResult GetLength(uint64_t* length) const;
  MovieStreamResult SetLength(uint64_t) const { return MovieStreamResult::kNotImpl; }
  MovieStreamResult GetCurrentPosition(uint64_t* position) const;
  // kInvalidArg (the position unchanged) beyond the size.
  MovieStreamResult SetCurrentPosition(uint64_t position);
  MovieStreamResult IsEndOfStream(int32_t* end) const;
  // Reads at the position, which advances by the bytes read (`read`).
  MovieStreamResult Read(uint8_t* buffer, uint32_t size, uint32_t* read);
  // Origin 1 moves from the position, any other origin from the start; the
  // result is checked as SetCurrentPosition checks it.
  MovieStreamResult Seek(int32_t origin, int64_t offset, uint64_t* position);
  MovieStreamResult Write(const uint8_t*, uint32_t, uint32_t*) const { return MovieStreamResult::kNotImpl; }
  MovieStreamResult Flush() const { return MovieStreamResult::kNotImpl; }
  MovieStreamResult Close();

  // platform::MovieByteSource
  int64_t GetLength() override;
  int64_t GetPosition() override;
  bool SetPosition(int64_t position) override;
  int64_t Read(void* buffer, int64_t size) override;

  // The references of the game's interface; the stream is owned by its movie,
  // the count only tells the callers' balance.
  uint32_t AddRef() { return ++references_; }
  uint32_t Release() { return --references_; }

 private:
  KtFileHandle* handle_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::atomic<uint32_t> references_{1};
};
