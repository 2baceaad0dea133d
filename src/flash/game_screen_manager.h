#pragma once
// `GameScreenManager`: the game's screen composition. A task under the root
// task, it merges the visible elements of the 2D managers (sprites, flash
// players, font items, font sprites, particle roots and the bonus modes' map
// sprites) into one draw list per window frame, sorted by priority, and draws
// it layer by layer: the frame asks for each 2D layer with `Draw2D`, and the
// draw entries reach the 3D elements through task phase 3 (pass 2 into the
// current view's OPAQ node, pass 17 into its 3DUI node). Task phase 2 runs
// the managers' window-frame updates; `PostLogicFrame` their logic-frame steps.
//
// Layer codes: 0-2 view n's DISP node (3D: pass 17), 10-12 its INIT node,
// 20-22 its OPAQ node (3D: pass 2), 30 / 31 / 32 any view's 0-2 / 10-12 /
// 20-22, -1 the INTEGRATE node and -2 the DISPLAY node (topmost).
//
// Threads: the list, Draw2D and the task hooks belong to the window thread;
// PostLogicFrame and SetLayerPaused run on the logic thread, which reaches
// the window thread's objects only through posted commands.
#include <cstdint>

#include "flash/game_screen_item.h"
#include "kernel/task.h"

struct KtPassNode;

// The bonus modes' map sprites (20 slots) live above this layer: their
// manager installs itself here while it exists, and the composition takes
// its active sprites as elements of kind 6. None is installed so far.
class GameScreenMapSprites {
 public:
  static constexpr int32_t kSlotCount = 20;
  virtual ~GameScreenMapSprites() = default;
  // False for a sprite that is not active.
  virtual bool GetScreenItem(int32_t slot, GameScreenItem* item) = 0;
  virtual void Update() = 0;  // window thread, once per frame
  virtual void Draw(int32_t slot, KtPassNode* node, float sort_key) = 0;
};

class GameScreenManager : public KtTask {
 public:
  static constexpr int32_t kDrawListCapacity = 10000;
  static constexpr int32_t kLayerIndexCount = 11;
  static constexpr int32_t kMaxLayerDrawsPerFrame = 32;

  enum Kind : int32_t {
    kSprite = 1,
    kFlash = 2,
    kFontItem = 3,
    kFontSprite = 4,
    kParticle = 5,
    kMapSprite = 6,
  };

  struct Entry {
    int32_t kind;
    int32_t slot;
    int32_t layer;
    int32_t priority;
    int32_t draw_3d;
    uint64_t sequence;
  };

  // One Draw2D or 3D pass the frame asked for, and where (for the frame's checks).
  struct LayerDraw {
    int32_t layer;
    KtPassNode* node;
  };

  // The one manager, a child of `parent` (the root task); later calls return it.
  static GameScreenManager* Create(KtTask* parent);
  static GameScreenManager* GetInstance();
  static void SetMapSprites(GameScreenMapSprites* map_sprites);  // null: none
  static GameScreenMapSprites* GetMapSprites();

  explicit GameScreenManager(KtTask* parent);
  ~GameScreenManager() override;

  // Window thread, once per frame before the draw entries: the font manager's
  // frame reset, then the list of this frame's elements, sorted.
  void BuildDrawList();
  // Window thread: the 2D elements of one layer code, in list order, into
  // `node` with `sort_key`. Nothing is drawn without a node.
  void Draw2D(KtPassNode* node, int32_t layer, float sort_key);
  // Window thread, by the draw entries for each drawn view: the view and its
  // nodes for the 3D draws (null nodes: nothing is drawn).
  void SetCurrentView(int32_t view, KtPassNode* opaq, KtPassNode* ui);
  // Logic thread: pauses or resumes every element on the layer of index 0-10
  // (codes 0, 1, 2, 10, 11, 12, 20, 21, 22, -1, -2) in every manager. One
  // posted command per change; repeating the last value posts nothing.
  void SetLayerPaused(int32_t index, int32_t paused);
  // Logic thread, once per logic frame: the flash players' advances and the
  // sprite, font-sprite and particle animation steps.
  void PostLogicFrame();

  using KtTask::PrePhase2;
  using KtTask::PrePhase3;
  // Task phase 2: the managers' window-frame updates.
  void PrePhase2() override;
  // Task phase 3 with a pass number: the 3D elements of passes 2 and 17.
  void PrePhase3(int32_t pass) override;

  // The layer code of a pause index, or kNoLayer outside 0-10.
  static constexpr int32_t kNoLayer = -100;
  static int32_t LayerCodeOfIndex(int32_t index);
  // Whether an element on `entry_layer` is drawn by a pass for `layer`.
  static bool LayerMatches(int32_t entry_layer, int32_t layer);
  // Sorts by priority, ascending; equal priorities keep the order the
  // elements were asked for (sequence, then the order collected), so a
  // frame's picture never depends on which slot numbers were free.
  static void SortByPriority(Entry* entries, int32_t count);

  int32_t entry_count() const { return entry_count_; }
  const Entry& entry(int32_t index) const { return entries_[index]; }
  // What this frame asked for, in order (the first kMaxLayerDrawsPerFrame).
  int32_t layer_draw_count() const { return layer_draw_count_; }
  const LayerDraw& layer_draw(int32_t index) const { return layer_draws_[index]; }
  int32_t draw3d_count() const { return draw3d_count_; }
  const LayerDraw& draw3d(int32_t index) const { return draw3d_[index]; }
  int32_t built_frames() const { return built_frames_; }

 private:
  void _Append(int32_t kind, int32_t slot, int32_t layer, int32_t priority, int32_t draw_3d, uint64_t sequence);
  void _Draw3D(KtPassNode* node, int32_t layer);
  static void _ApplyLayerPause(void* payload);

  Entry entries_[kDrawListCapacity];
  int32_t entry_count_ = 0;
  int32_t last_pause_[kLayerIndexCount] = {};
  LayerDraw layer_draws_[kMaxLayerDrawsPerFrame] = {};
  int32_t layer_draw_count_ = 0;
  LayerDraw draw3d_[kMaxLayerDrawsPerFrame] = {};
  int32_t draw3d_count_ = 0;
  int32_t current_view_ = 0;
  KtPassNode* current_opaq_ = nullptr;
  KtPassNode* current_ui_ = nullptr;
  int32_t built_frames_ = 0;
};
