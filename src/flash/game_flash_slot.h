#pragma once
// One used slot of the flash manager: what a request asked for, the player
// built for it on the window thread and what the player is built on. The
// logic thread allocates the record when a request claims the slot; the
// window thread builds, updates and frees it (GameFlashManager).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "flash/flash_slots.h"

class GameFlashAnime3D;
class GameFlashHandle;
class GameFlashResource;
class GameFlashUiItem;
class GxFlashPlayer;
class Kt2ResourceFile;
class PackageIndex;

struct GameFlashSlot {
  static constexpr int32_t kPathSize = 256;
  static constexpr int32_t kDefaultGroup = 11;

  // Package path of a path load; empty for memory and package loads and instances.
  char path[kPathSize] = {};
  // 1 from the moment a request claims the slot.
  std::atomic<int32_t> requested{0};
  // 0 while a request is outstanding; 1 once the window thread carried it out.
  std::atomic<int32_t> ready{0};
  // 1 when the request can never give a player: the file does not exist, the
  // package could not be read, or its flash data was refused. The game sees
  // it (IsFailed) and gives the slot back with Release.
  std::atomic<int32_t> failed{0};
  // 1 once a release of a slot without a player has run: freed at the next update.
  std::atomic<int32_t> release_without_player{0};
  // 1 when built from a caller's package or memory image (never released here).
  int32_t external = 0;
  // The slot an instance was made from; -1 otherwise.
  int32_t source_slot = -1;
  // When the slot was last asked for (equal priorities draw in this order);
  // written by a request on the logic thread, read by the window thread's draw list.
  std::atomic<uint64_t> sequence{0};
  std::atomic<GxFlashPlayer*> player{nullptr};
  GameFlashResource* resource = nullptr;  // null in an instance slot
  GameFlashUiItem* ui_item = nullptr;
  GameFlashHandle* handle = nullptr;
  GameFlashAnime3D* anime3d = nullptr;
  // The caller's package, or flash data, textures and 3D table (not owned).
  PackageIndex* package = nullptr;
  const void* memory_data = nullptr;
  size_t memory_size = 0;
  Kt2ResourceFile* memory_textures = nullptr;
  // Flash frames to advance at the next update: the posted advances summed.
  float advance = 0.0f;
  // PackageManager::Request's option of a path load.
  int32_t group = kDefaultGroup;

  // What the logic thread reads of the player (GetPlacement,
  // Is3DAnimationPlaying), published by the window thread after each update
  // under the lock: the player itself is the window thread's alone. A 3D
  // play counts from its request (asked) until the window thread has run it
  // (done) and its table has reached the end.
  // Named children the logic thread asked about (GetChildState) are
  // looked up and published with it; a slot watches a few at most.
  static constexpr int32_t kWatchedChildren = 8;
  struct WatchedChild {
    uint32_t name_hash = 0;
    int32_t found = 0;  // 1 once a window frame found the child
    FlashChildState state;
  };
  struct Published {
    FlashPlacement placement;
    int32_t anime3d_running = 0;
    uint32_t play3d_asked = 0, play3d_done = 0;
    WatchedChild children[kWatchedChildren];
    int32_t child_count = 0;
  };
  mutable std::mutex published_lock;
  Published published;

  // The window thread's step after each update of the player, and after a
  // posted 3D play has run (`ticket`: the request's number, 0 for none).
  void Publish(const GxFlashPlayer& player, uint32_t ticket);
  // The watched child's state (false until a window frame found it); a name
  // not yet watched is watched from now on while there is room.
  bool WatchChild(uint32_t name_hash, FlashChildState* out);
  // The logic thread's number for a 3D play it posts.
  uint32_t AskPlay3D();

  // Deletes the 3D table, the player, the UI item and the flash data, the
  // player before the data it was built on (window thread).
  void DeleteObjects();
};
