#pragma once
// A font sprite's vertices of one copy kind for one batch, in frame memory:
// chunks of 80 vertices (20 quads), one draw command each, reached through a
// pointer array that starts with room for 10 chunks and doubles (copied into
// a new frame-memory array) when full. Everything dies with the frame.
#include <cstdint>
#include <cstring>

#include "kernel/dynamic_packet.h"

// Clip-space position, colour, texture coordinate (the built-in P2CT layout).
struct FontVertex2D {
  float x, y;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(FontVertex2D) == 20);

// Sprite-local position, colour, texture coordinate (P3CT).
struct FontVertex3D {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(FontVertex3D) == 24);

template <typename V>
class FontVertexList {
 public:
  static constexpr uint32_t kChunkVertices = 80;
  static constexpr int32_t kFirstChunkSlots = 10;

  struct Chunk {
    V* vertices;
    uint32_t capacity;
    uint32_t used;
  };

  explicit FontVertexList(KtDynamicPacket* packet) : packet_(packet) {}

  // `n` (at most one chunk) vertices at the end of the list; null when frame
  // memory runs out, and always for n = 0 or n > 80.
  V* Reserve(uint32_t n) {
    if (n == 0 || n > kChunkVertices) return nullptr;
    if (count_ == 0 || chunks_[count_ - 1]->used + n > chunks_[count_ - 1]->capacity) {
      if (!_AddChunk()) return nullptr;
    }
    Chunk* chunk = chunks_[count_ - 1];
    V* out = chunk->vertices + chunk->used;
    chunk->used += n;
    return out;
  }

  int32_t chunk_count() const { return count_; }
  const Chunk& chunk(int32_t i) const { return *chunks_[i]; }
  uint32_t vertex_count() const {
    uint32_t total = 0;
    for (int32_t i = 0; i < count_; ++i) total += chunks_[i]->used;
    return total;
  }

 private:
  bool _AddChunk() {
    if (packet_ == nullptr) return false;
    if (count_ == slots_) {
      const int32_t slots = slots_ == 0 ? kFirstChunkSlots : slots_ * 2;
      auto** grown = static_cast<Chunk**>(packet_->Alloc(uint64_t(slots) * sizeof(Chunk*)));
      if (grown == nullptr) return false;
      if (count_ > 0) std::memcpy(grown, chunks_, size_t(count_) * sizeof(Chunk*));
      chunks_ = grown;
      slots_ = slots;
    }
    // The header, then its vertices (frame memory hands out 16-byte units).
    constexpr uint64_t kHeader = (sizeof(Chunk) + 15) / 16 * 16;
    auto* bytes = static_cast<uint8_t*>(packet_->Alloc(kHeader + uint64_t(kChunkVertices) * sizeof(V)));
    if (bytes == nullptr) return false;
    auto* chunk = reinterpret_cast<Chunk*>(bytes);
    chunk->vertices = reinterpret_cast<V*>(bytes + kHeader);
    chunk->capacity = kChunkVertices;
    chunk->used = 0;
    chunks_[count_++] = chunk;
    return true;
  }

  KtDynamicPacket* packet_;
  Chunk** chunks_ = nullptr;
  int32_t slots_ = 0;
  int32_t count_ = 0;
};
