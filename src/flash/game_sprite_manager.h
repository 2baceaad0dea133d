#pragma once
// The game's 2D and 3D sprites: 1000 numbered slots, each holding one sprite
// (made from a texture, a resource file, a package or as a copy) and, on
// request, its animation. Creating, releasing and configuring happen on any
// thread; the sprites' setters post to the window thread, whose Update frees
// released slots five updates after their release and builds package sprites
// once their package has loaded. The screen composition draws them. Every
// operation holds the manager's lock, so the logic thread's creations and
// releases never meet the window thread's update or draws half done.
#include <cstdint>
#include <mutex>
#include <vector>

#include "flash/game_screen_item.h"

class GameSprite;
class GameSpriteAnime;
class Kt2ResourceFile;
class Kt2Texture;
struct KtEnv;
struct KtPassNode;

struct GameSpriteSlot {
  static constexpr int32_t kPathSize = 256;
  char path[kPathSize + 1] = {};  // always terminated
  int32_t requested = 0;
  int32_t built = 0;
  int32_t want_anime = 0;
  int32_t direct = 0;
  int32_t copy_source = -1;
  GameSprite* sprite = nullptr;
  GameSpriteAnime* anime = nullptr;
  int32_t release_requested = 0;
  uint64_t sequence = 0;  // when the slot was last asked for (equal priorities draw in this order)
  int32_t package_option = 11;
};

class GameSpriteManager {
 public:
  static constexpr int32_t kSlotCount = 1000;
  static constexpr int32_t kMaskGroupCount = 10;
  static constexpr int32_t kReleaseDelay = 5;  // updates a released sprite stays

  static GameSpriteManager* Create();  // once; later calls return the same object
  static GameSpriteManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Creating operations: `slot` -1 takes the lowest free slot; each returns
  // the slot, or -1 (nothing made) for a null source, a slot outside 0-999
  // or no free slot. A name of null labels the sprite "Name Unknown".
  int32_t CreateFromTexture(Kt2Texture* texture, int32_t want_anime, const char* name, int32_t slot);
  int32_t CreateFromResource(Kt2ResourceFile* file, int32_t want_anime, const char* name, int32_t slot);
  int32_t Load(int32_t want_anime, const char* name, int32_t slot);
  // Requests the package and returns at once; a later Update builds the
  // sprite from texture 0 of the package's ".srd" of the same name.
  int32_t LoadFromPackage(const char* path, int32_t want_anime, int32_t package_option, int32_t slot);
  // A sprite "Copy" sharing the source's own texture as it is now.
  int32_t Copy(int32_t source_slot, int32_t want_anime, int32_t unused, int32_t slot);
  // Marks the slot's sprite released; Update frees it after five updates.
  void Release(int32_t slot);
  // Frees the slot at once (and its package when no other slot holds it).
  void DeleteSlot(int32_t slot);

  GameSprite* GetSprite(int32_t slot) const;
  GameSpriteAnime* GetSpriteAnime(int32_t slot) const;
  const GameSpriteSlot* GetSlot(int32_t slot) const;
  int32_t FindFreeSlot() const;
  // 0 while the slot waits for its package, 1 otherwise (free slots too).
  int32_t IsReady(int32_t slot) const;
  int32_t GetLiveCount() const;
  // One past the highest slot that holds an entry (0: none); for tests.
  int32_t GetSlotEnd() const;

  // Logic thread, once per logic frame: every animation's step, under the manager's lock.
  void UpdateAnimes();
  // Window thread, once per window frame: frees released slots, releases
  // sprites drawn once with release-after-draw, builds loaded package sprites,
  // updates every sprite.
  void Update();

  // The screen composition's view of a slot (window thread): false unless
  // the slot holds a visible sprite that is not released.
  bool GetScreenItem(int32_t slot, GameScreenItem* item) const;
  // GetScreenItem of every slot in order under one hold of the lock, with
  // `f(slot, item)` for each one that gives an item: the draw list asks for
  // all of them every frame, and a lock taken a slot cost more than the reads.
  template <class F>
  void ForEachScreenItem(F&& f) const {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    GameScreenItem item;
    for (int32_t slot = 0; slot < slot_end_; ++slot)
      if (slots_[slot] != nullptr && _ScreenItem(slot, &item)) f(slot, item);
  }
  // The slot's 2D or 3D draw into `node` with `sort_key`, in the current environment.
  void DrawSlot(int32_t slot, KtPassNode* node, float sort_key);
  void Draw3DSlot(int32_t slot, KtPassNode* node, float sort_key);
  // Pauses (or resumes) the animations of a layer's sprites; layers 30-32 are never paused.
  void SetLayerPaused(int32_t layer, int32_t paused);

  // The mask groups of triangle sprites: one batch per group per frame.
  int32_t DrawTriangleBatch(KtEnv* env, int32_t group, KtPassNode* node, float sort_key);
  int32_t IsGroupDrawn(int32_t group) const;
  int32_t CountGroupTriangles(int32_t group) const;

 private:
  GameSpriteManager() = default;
  ~GameSpriteManager();

  static bool _IsGroupTriangle(const GameSprite& sprite, int32_t group);
  // The slot to create into (-1 when none), its entry made; an occupied slot's sprite is retired.
  int32_t _TakeSlot(int32_t slot);
  // Puts a new sprite (and its animation when asked) into a taken slot.
  void _Fill(int32_t slot, GameSprite* sprite, int32_t want_anime);
  void _ReleasePackage(int32_t slot);
  GameSprite* _Sprite(int32_t slot) const;
  // GetScreenItem under the lock held.
  bool _ScreenItem(int32_t slot, GameScreenItem* item) const;
  void _BuildFromPackage(int32_t slot);
  // A sprite and animation moved out of a slot that was created into again.
  void _Retire(GameSpriteSlot* entry);

  struct Retired {
    GameSprite* sprite;
    GameSpriteAnime* anime;
  };

  // Recursive: an animation that ends releases its own slot from inside the
  // step, and a triangle sprite's draw reads the other slots of its batch.
  mutable std::recursive_mutex lock_;
  GameSpriteSlot* slots_[kSlotCount] = {};
  // One past the highest slot in use: every slot from it on is empty. The
  // walks of every frame stop there instead of reading all 1000 (most scenes
  // use none or a few low ones). Loops read it again each step, so a slot made
  // or deleted during a walk is seen as a full walk would see it.
  int32_t slot_end_ = 0;
  std::vector<Retired> retired_;
  int32_t live_count_ = 0;
  int32_t group_drawn_[kMaskGroupCount] = {};
};
