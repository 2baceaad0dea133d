#pragma once
// The flash screens of the game: 400 numbered slots, each a flash player
// built on the window thread from a package (by path, or one the caller
// keeps), from flash data in memory, or as a further instance of another
// slot's data, and driven by labels from the logic thread.
//
// Threads: requests, queries and the per-slot operations run on the logic
// thread; each request claims its slot at once (so the next request finds it
// taken) and posts one command, and every operation on a player is posted
// through the slot's GameFlashHandle. The window thread runs the commands at
// its next frame, then Update builds the slots whose packages have loaded,
// advances every player by the advances posted since the last update
// (PostAdvanceAll posts each player's play speed once per logic frame, so
// movies run one frame per logic frame at speed 1.0 whatever the window frame
// rate) and frees released slots once their posted commands have run: after
// at least one update and one draw since the release, or more than four updates.
//
// A request that can never give a player (a path whose file does not exist,
// a package that cannot be read, flash data or textures refused) leaves the
// slot failed: IsFailed turns true, IsLoaded stays false, IsPlayEnd is true,
// and Release frees the slot.
//
// Files: game_flash_manager.cpp (slots, requests, update, release, queries),
// game_flash_manager_build.cpp (window-thread building and textures),
// game_flash_manager_ops.cpp (the posted per-slot operations).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "flash/flash_post_batch.h"
#include "flash/flash_slots.h"
#include "flash/game_flash_handle.h"
#include "flash/game_screen_item.h"

class GameFlashAnime3D;
class GameFlashUiItem;
class GxFlashPlayer;
class Kt2ResourceFile;
class Kt2Texture;
class PackageIndex;
struct GameFlashSlot;
struct KtPassNode;

class GameFlashManager final : public FlashSlots {
 public:
  static constexpr int32_t kSlotCount = 400;
  static constexpr int32_t kNameSize = 256;
  // The entries of a flash package.
  static constexpr const char* kFlashFileName = "flash.sfl";
  static constexpr const char* kTextureFileName = "texture.srd";
  static constexpr const char* kTable3DFileName = "data_3d.dat";

  static GameFlashManager* Create();  // once; later calls return the same object
  static GameFlashManager* GetInstance();  // null before Create
  // What an owner hands its screens: the manager, or the do-nothing slots before Create.
  static FlashSlots& GetSlots() {
    GameFlashManager* manager = GetInstance();
    return manager != nullptr ? static_cast<FlashSlots&>(*manager) : NoFlashSlots();
  }
  static void Destroy();  // tests and tools: frees every slot at once

  // ---- Requests (logic thread): the slot, or -1. slot -1: the first free one.
  // A flash package by path ("." first or 256 characters or more: refused).
  int32_t Load(const char* path, int32_t group, int32_t slot) override;
  // A package the caller has loaded and keeps.
  int32_t LoadFromPackage(PackageIndex* package, const char* name, int32_t slot);
  // Flash data and a texture file the caller keeps; the 3D table may be null.
  int32_t LoadFromMemory(const void* flash_data, size_t flash_size, Kt2ResourceFile* textures, const void* table_3d,
                         size_t table_3d_size, const char* name, int32_t slot) override;
  // A further player on a loaded slot's data and textures (released before its source).
  int32_t CreateInstance(int32_t source_slot, const char* name, int32_t slot) override;
  // Starts the release of a slot with a player or a failed one; nothing else.
  void Release(int32_t slot) override;

  // ---- Queries (logic thread; those below that return a pointer do not
  // lock: the window thread's, or the logic thread's under the slot lock)
  bool IsLoaded(int32_t slot) const override;  // used, ready, not failed
  bool IsFailed(int32_t slot) const override;
  // True for a slot out of range, unused, without a player, or whose main
  // timeline has stopped with no goto pending.
  bool IsPlayEnd(int32_t slot) const override;
  int32_t GetCurrentFrame(int32_t slot) const override;
  GxFlashPlayer* GetPlayer(int32_t slot) const;
  GameFlashHandle* GetHandle(int32_t slot) const;
  GameFlashUiItem* GetUiItem(int32_t slot) const;
  GameFlashAnime3D* GetAnime3DTable(int32_t slot) const;
  int32_t FindFreeSlot() const;
  int32_t GetLiveCount() const;
  // One past the highest slot that ever held a record (0: none yet); slots
  // from it on are empty.
  int32_t GetSlotEnd() const { return slot_end_.load(); }
  // The slot's texture file: the package's "texture.srd" or the caller's file;
  // null for an instance or while the package is not loaded.
  Kt2ResourceFile* GetTextureList(int32_t slot) const;
  Kt2Texture* GetTexture(int32_t slot, int32_t i) const;
  int32_t GetTextureCount(int32_t slot) const override;  // -1 without a list
  // What the window thread published of the player after its last update.
  bool GetPlacement(int32_t slot, FlashPlacement* out) const override;
  bool Is3DAnimationPlaying(int32_t slot) const override;
  bool GetChildState(int32_t slot, const char* name, FlashChildState* out) const override;
  Kt2Texture* FindTexture(int32_t slot, uint32_t name_hash) const;
  Kt2Texture* FindTextureByName(int32_t slot, const char* name) const;

  // ---- Posted per-slot operations (logic thread; game_flash_manager_ops.cpp).
  // Nothing happens for a slot out of range, unused or without a player.
  void SetPlaySpeed(int32_t slot, float speed) override;  // at once: the next advances and gotos carry it
  int32_t GotoFrame(int32_t slot, int32_t frame, int32_t rebuild) override;
  int32_t GotoLabel(int32_t slot, uint32_t label_hash, int32_t rebuild) override;
  int32_t GotoLabelName(int32_t slot, const char* label, int32_t rebuild) override;
  void SetPosition(int32_t slot, float x, float y) override;
  void SetPositionVec(int32_t slot, const float* xyzw);
  void SetScale(int32_t slot, float x, float y) override;
  void SetScaleVec(int32_t slot, const float* xyzw);
  void SetRotation(int32_t slot, float degrees) override;
  void SetRotationVec(int32_t slot, const float* xyz_degrees);
  void SetColor(int32_t slot, float r, float g, float b, float a) override;
  void SetAlpha(int32_t slot, float a) override;
  void SetVisible(int32_t slot, int32_t visible) override;
  void SetActive(int32_t slot, int32_t active) override;  // inactive: neither updated nor drawn
  void SetPriority(int32_t slot, int32_t priority) override;
  void SetLayer(int32_t slot, int32_t layer) override;
  void SetClipMaskMode(int32_t slot, int32_t on) override;
  void SetDraw3D(int32_t slot, int32_t on) override;
  void SetDepthTest(int32_t slot, int32_t on) override;
  void SetBillboard(int32_t slot, int32_t on) override;
  void SetNo3DRotation(int32_t slot, int32_t on) override;
  void SetUse3DTransform(int32_t slot, int32_t on) override;
  void Set3DPosition(int32_t slot, const float* xyzw) override;
  void Set3DAngles(int32_t slot, const float* xyzw_degrees) override;
  void Set3DScale(int32_t slot, const float* xyzw) override;
  void SetRuby(int32_t slot, int32_t on, float scale);
  void SetTexture(int32_t slot, int32_t index, Kt2Texture* texture);
  // Texture entry `index` holds no texture: what it textures is not drawn
  // (until RebindTextures or SetTexture).
  void ClearTexture(int32_t slot, int32_t index);
  // Texture entry `index` drawn with the game server's screen texture (kind 0-4, -1 none).
  void SetTextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source_index) override;
  // Texture `index` shows entry `item` of the slot's list (entries outside: nothing).
  void SetTextureItem(int32_t slot, int32_t index, int32_t item) override;
  void SetTextureFrom(int32_t slot, int32_t index, int32_t source_slot, int32_t item) override;
  void ReserveSpriteLabels(int32_t slot, int32_t capacity) override;
  void RebindTextures(int32_t slot) override;  // undoes SetTexture
  void SetPackageTexture(int32_t slot, int32_t index, const char* package, int32_t picture) override;
  // The slot's text dictionary (keys are KtStringHash values of tag names).
  void CreateTextDictionary(int32_t slot, int32_t capacity) override;
  void DeleteTextDictionary(int32_t slot) override;
  // The text is copied into the command (at most kDictionaryTextMax
  // characters; a longer one is cut, with a log line); null removes the key.
  static constexpr int32_t kDictionaryTextMax = 4096;
  void SetDictionaryText(int32_t slot, uint32_t key, const char16_t* text) override;
  void RemoveDictionaryText(int32_t slot, uint32_t key) override;
  void Play3DAnimation(int32_t slot, const char* label) override;
  // Child operations, by one instance name or an id path.
  void SetChild(int32_t slot, GameFlashHandle::ChildOp op, const GameFlashIdPath& path,
                const GameFlashHandle::Values& values);
  void SetChildVisible(int32_t slot, const char* name, int32_t visible) override;
  void SetChildColor4(int32_t slot, const char* name, float r, float g, float b, float a) override;
  void SetChildAlpha(int32_t slot, const char* name, float a) override;
  void SetChildPosition(int32_t slot, const char* name, float x, float y) override;
  void SetChildScale(int32_t slot, const char* name, float x, float y) override;
  void SetChildRotation(int32_t slot, const char* name, float degrees) override;
  void SetChildTexture(int32_t slot, const char* name, Kt2Texture* texture);
  void SetChildTextureIndex(int32_t slot, const char* name, int32_t index) override;
  // The child shows the slot's texture of that name (nothing when not found).
  void SetChildTextureByName(int32_t slot, const char* name, const char* texture) override;
  void SetChildTextureItem(int32_t slot, const char* name, int32_t source_slot, int32_t item) override;
  // The list is looked up once for all of them.
  void SetChildTextureItems(int32_t slot, const char* const* names, int32_t source_slot, const int32_t* items,
                            int32_t count) override;
  void SetChildPackageTexture(int32_t slot, const char* name, const char* package, int32_t index) override;
  void SetChildPackageTextureByName(int32_t slot, const char* name, const char* package,
                                    const char* texture) override;
  void SetChildTexCoords4(int32_t slot, const char* name, float u0, float v0, float u1, float v1);
  void RestartText(int32_t slot, const char* name) override;

  // ---- Window thread
  // Once per window frame (the screen composition's frame update).
  void Update();
  void DrawSlot(int32_t slot, KtPassNode* node, float sort_key);
  void Draw3DSlot(int32_t slot, KtPassNode* node, float sort_key);
  // Players on the layer pause or resume; those on layers 30-32 never.
  void SetPausedByLayer(int32_t layer, int32_t paused);
  // The screen composition's view of a slot: false unless its player is visible.
  bool GetScreenItem(int32_t slot, GameScreenItem* item) const;
  // Frees a slot at once: its player, data, UI item, handle, 3D table and package.
  void DeleteSlot(int32_t slot);
  // The posted advance of a slot's player (frames).
  void AddAdvance(int32_t slot, float amount);
  // Builds a slot from flash data and textures: 1 built, 0 refused.
  int32_t BuildSlot(const void* flash_data, size_t flash_size, Kt2ResourceFile* textures, const void* table_3d,
                    size_t table_3d_size, int32_t slot, const char* name);

  // ---- Logic thread, once per logic frame: each live player's advance.
  void PostAdvanceAll();

 private:
  GameFlashManager() = default;
  ~GameFlashManager();

  GameFlashSlot* _Slot(int32_t slot) const;
  // Chooses the slot of a request and makes its record and handle; -1 when none is free.
  // Claims *slot (-1: the first free one, written back); null when none can be had.
  GameFlashSlot* _Claim(int32_t* slot);
  void _Post(void (*function)(void*), const void* record, size_t size);
  bool _IsPackageShared(int32_t slot) const;
  void _ReleasePackage(int32_t slot);
  void _UnloadSlot(int32_t slot);
  void _ReleasePlayer(int32_t slot);
  int32_t _BuildFromPackage(PackageIndex* package, int32_t slot, const char* name);
  void _CompleteLoad(int32_t slot);
  // The update's free pass: a slot the game released, unless a request has
  // claimed it again since (its load replaces the old player in the record).
  void _FreeReleased(int32_t slot);

  // Window-thread steps of the posted requests.
  static void _ApplyLoad(void* payload);
  static void _ApplyLoadFromPackage(void* payload);
  static void _ApplyLoadFromMemory(void* payload);
  static void _ApplyCreateInstance(void* payload);
  static void _ApplyRelease(void* payload);
  static void _ApplyRebindTextures(void* payload);
  static void _ApplyDictionary(void* payload);
  static void _ApplyPlay3D(void* payload);
  void _RebindTextures(int32_t slot);

  // The slot lock: the window thread frees a record or its player under it
  // (DeleteSlot, a reload), and every logic-thread request, query and
  // operation reads the record under it, so nothing goes while the logic
  // thread reads it. Recursive: a query may ask another.
  mutable std::recursive_mutex lock_;
  // A logic-thread entry's hold: the slot lock, with the entry's posts kept
  // until the lock is let go (the members go in reverse order), so the logic
  // thread never waits for the window thread while it holds the lock.
  struct _LogicHold {
    explicit _LogicHold(std::recursive_mutex& lock) : hold(lock) {}
    FlashPostBatch batch;
    std::lock_guard<std::recursive_mutex> hold;
  };
  std::atomic<GameFlashSlot*> slots_[kSlotCount] = {};
  // One past the highest slot that ever held a record: every slot from it on
  // is empty. It only grows, and is raised before a record is stored, so a
  // walk that stops there (reading it at each step) misses no record a walk
  // of all 400 would have seen. The frame's walks of both threads stop there.
  std::atomic<int32_t> slot_end_{0};
  // Stores a new record, the end raised first.
  void _StoreNewSlot(int32_t slot, GameFlashSlot* record);
  // 1 once the game posted a slot's release: from then on the window thread
  // may free the slot's record at any frame (kept here, not in the record,
  // for that reason); a new claim of the slot clears it. Written by the logic
  // thread under the slot lock, read by the free pass under it.
  uint8_t released_by_game_[kSlotCount] = {};
  // 1 while the slot's player has been released (GxFlashPlayer::IsReleased):
  // written by the window thread where it releases a slot's player or puts a
  // new one in, so the logic thread's advance pass reads these few lines
  // instead of a line of every player.
  std::atomic<uint8_t> player_released_[kSlotCount] = {};
};
