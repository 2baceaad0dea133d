#pragma once
// The command records of the flash manager's requests and slot operations,
// posted from the logic thread and run on the window thread (engine-private).
// Each ends with the guard word; a step without it does nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flash/game_flash_handle.h"

class GameFlashAnime3D;
class Kt2ResourceFile;
class PackageIndex;

constexpr int32_t kFlashRecordNameSize = 256;

// Copies at most 255 characters; null gives an empty name.
inline void FlashCopyName(char (&out)[kFlashRecordNameSize], const char* name) {
  std::memset(out, 0, sizeof(out));
  if (name != nullptr) std::strncpy(out, name, kFlashRecordNameSize - 1);
}

// Load by path (only the slot), from a package, or from memory.
struct FlashLoadRecord {
  PackageIndex* package = nullptr;
  const void* data = nullptr;
  size_t data_size = 0;
  Kt2ResourceFile* textures = nullptr;
  const void* table = nullptr;
  size_t table_size = 0;
  int32_t slot = -1;
  char name[kFlashRecordNameSize] = {};
  uint32_t guard = GameFlashHandle::kGuard;
};

struct FlashInstanceRecord {
  int32_t source = -1;
  int32_t target = -1;
  char name[kFlashRecordNameSize] = {};
  uint32_t guard = GameFlashHandle::kGuard;
};

// Release and texture rebinding (value unused), dictionary creation (capacity).
struct FlashSlotRecord {
  int32_t slot;
  int32_t value;
  uint32_t guard;
};

struct FlashDictionaryRecord {
  enum Op : int32_t { kCreate, kDelete, kSet, kRemove };
  int32_t slot;
  int32_t op;
  int32_t capacity;
  uint32_t key;
  // kSet: the text's length; its characters and a terminator follow the
  // record in the payload (the caller's string may change before the window
  // frame runs).
  int32_t length;
  uint32_t guard;
};

struct FlashPlay3DRecord {
  GameFlashAnime3D* anime;
  int32_t slot;
  char label[kFlashRecordNameSize];
  uint32_t ticket;  // GameFlashSlot::Published's number of the request
  uint32_t guard;
};
