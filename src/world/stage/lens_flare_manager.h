#pragma once
// LensFlareManager: up to ten lens flares a stage places at points of the
// world (its settings' "レンズフレア" records). Each `LensFlare` loads its
// look from "screen_effect/lensflare%02d.ktc" (by the record's flare number;
// flares of one number share the package), fades in once a view has shown
// it, and has one `LensFlareTask` per view 0-2 that projects the light into
// its view and lays the sprites out (lens_flare_layout.h).
//
// Threads: the manager's slots belong to the logic thread alone. The window
// thread's `SetupFromStage` and `KillAll` only queue their work under a lock,
// which the next `Update` (logic thread) carries out, so set-up, kill and
// deletion never meet on a slot. A flare's parameters reach its tasks through
// commands posted to the window thread; the tasks' seen and done flags, the
// only things they hand back, are atomics. Tasks are made on the logic thread
// without sprites, their sprites made and dropped on the window thread, and
// they are deleted by a posted command once done.
//
// What the flares work on comes through `LensFlareLinks` (the package
// manager, the window thread's command queue, the views' projection and the
// sprites); its defaults do nothing, so a manager without links keeps its
// flags and switches alone (as the story's scripts see it in tests).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/engine_math.h"
#include "kernel/lazy_singleton.h"
#include "world/stage/lens_flare_layout.h"
#include "world/stage/lens_flare_tables.h"

class Kt2Texture;

// One "レンズフレア" record of the stage settings.
struct LensFlareStageRecord {
  int32_t id = -1;
  int32_t number = -1;
  KtVector position{0.0f, 0.0f, 0.0f, 0.0f};
  float size = 0.0f;
};

// What a loaded flare package gives: the two tables' bytes (copied from the
// package, so the flare may keep records past it) and the textures.
struct LensFlarePackageFiles {
  std::vector<uint8_t> parts;    // "parts.dat"; empty: missing
  std::vector<uint8_t> texture;  // "texture.dat"; empty: missing
  Kt2Texture* parts_texture = nullptr;  // texture 0 of "lensflare.srd"
  Kt2Texture* sun_texture = nullptr;    // texture 0 of "sun.srd"
  float parts_texture_width = 0.0f;
  float parts_texture_height = 0.0f;
};

// What a task's sprites are made from (window thread).
struct LensFlareSpriteSource {
  Kt2Texture* texture = nullptr;
  float texture_width = 0.0f;
  float texture_height = 0.0f;
  std::vector<LensFlarePart> parts;
  std::vector<LensFlareTextureRect> textures;
};

// A task's sprites in the sprite manager: one a part, and the glare (-1: none).
struct LensFlareSpriteSlots {
  std::vector<int32_t> parts;
  int32_t glare = -1;
};

class LensFlareLinks {
 public:
  virtual ~LensFlareLinks() = default;
  // Logic thread: the flare packages.
  virtual bool RequestPackage(const char* name) { (void)name; return false; }
  virtual bool IsPackageRequested(const char* name) { (void)name; return false; }
  virtual bool IsPackageLoaded(const char* name) { (void)name; return false; }
  virtual void ReleasePackage(const char* name) { (void)name; }
  // False when the package's files cannot be had.
  virtual bool ReadPackage(const char* name, LensFlarePackageFiles* out) { (void)name; (void)out; return false; }
  // Runs `command` on the window thread in order (the default runs it at once).
  virtual void PostToWindow(std::function<void()> command) { command(); }
  // Any thread: the views drawn now.
  virtual int32_t GetViewCount() { return 1; }
  // Window thread: (x, y, depth) of a world point on the virtual screen.
  virtual KtVector ProjectToVirtualScreen(int32_t view, const KtVector& point) {
    (void)view;
    (void)point;
    return KtVector{0.0f, 0.0f, -1.0f, 0.0f};
  }
  // Window thread: a view's sprites made (hidden), shown as laid out, dropped.
  virtual void CreateSprites(int32_t view, const LensFlareSpriteSource& source, const LensFlareLayout& uvs,
                             LensFlareSpriteSlots* slots) {
    (void)view;
    (void)source;
    (void)uvs;
    (void)slots;
  }
  virtual void ShowSprites(int32_t view, const LensFlareLayout& layout, const LensFlareSpriteSlots& slots) {
    (void)view;
    (void)layout;
    (void)slots;
  }
  virtual void ReleaseSprites(int32_t view, LensFlareSpriteSlots* slots) {
    (void)view;
    (void)slots;
  }
};

class LensFlare;

class LensFlareTask {
 public:
  static constexpr const char* kTaskName = "LensFlareTask";

  LensFlareTask(LensFlare* flare, int32_t view) : flare_(flare), view_index_(view) {}

  int32_t GetViewIndex() const { return view_index_; }
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  bool IsKillRequested() const { return kill_requested_.load(std::memory_order_acquire); }
  void RequestKill() { kill_requested_.store(true, std::memory_order_release); }
  void MarkDone() { done_.store(true, std::memory_order_release); }

  // Window thread: the sprites from the loaded package; then once a frame.
  void CreateSprites(LensFlareLinks& links, std::shared_ptr<const LensFlareSpriteSource> source);
  void Step(LensFlareLinks& links);
  // The posted parameters (window thread).
  void SetParameters(int32_t on, float alpha, const KtVector& position, float size);
  // Window thread: the sprites dropped (nothing when they are gone already).
  void ReleaseSprites(LensFlareLinks& links);

  // Window thread, for tests and debug displays: what the last step laid out.
  const LensFlareLayout& GetLayout() const { return layout_; }

 private:
  LensFlare* flare_;
  std::atomic<bool> kill_requested_{false};
  std::atomic<bool> done_{false};
  int32_t view_index_;
  // Window thread from here on.
  int32_t on_ = 0;
  float alpha_ = 0.0f;
  KtVector position_{0.0f, 0.0f, 0.0f, 0.0f};
  float size_ = 0.0f;
  bool has_sprites_ = false;
  LensFlareSpriteSlots slots_;
  std::shared_ptr<const LensFlareSpriteSource> source_;
  LensFlareLayout layout_;
  LensFlareLayoutConstants constants_;
};

class LensFlare {
 public:
  enum State : int32_t { kNone = 0, kLoading = 1, kFadingIn = 2, kShown = 3, kFadingOut = 4 };
  static constexpr int32_t kViews = 3;

  LensFlare(int32_t slot, LensFlareLinks* links) : slot_(slot), links_(links) {}
  ~LensFlare();

  void Request(int32_t number);
  void Update();
  void Kill();
  // `shared` when another slot holds a flare of the same number (its package stays).
  void Release(bool shared);

  int32_t GetSlot() const { return slot_; }
  int32_t GetState() const { return state_; }
  int32_t GetNumber() const { return number_; }
  const char* GetPackageName() const { return package_name_; }
  float GetAlpha() const { return alpha_; }
  int32_t GetId() const { return id_; }
  int32_t IsEnabled() const { return enabled_; }
  int32_t IsVisible() const { return visible_; }
  bool IsRemovalFinished() const { return removal_finished_ != 0; }
  const std::vector<LensFlarePart>& GetParts() const { return parts_; }
  const std::vector<LensFlareTextureRect>& GetTextureRects() const { return texture_rects_; }
  LensFlareTask* GetTask(int32_t view) const { return view >= 0 && view < kViews ? tasks_[view] : nullptr; }

  void SetRecord(const LensFlareStageRecord& record);
  void SetEnabled(int32_t on) { enabled_ = on != 0 ? 1 : 0; }
  void SetVisible(int32_t on) { visible_ = on != 0 ? 1 : 0; }
  // Set by a task that has run (window thread).
  void MarkSeen() { seen_.store(true, std::memory_order_release); }

 private:
  void _LoadStep();
  void _FadeStep();
  void _DeleteTasks();

  LensFlareTask* tasks_[kViews] = {nullptr, nullptr, nullptr};
  int32_t slot_;
  int32_t state_ = kNone;
  int32_t removal_requested_ = 0;
  int32_t removal_finished_ = 0;
  int32_t number_ = -1;
  char package_name_[128] = {};
  Kt2Texture* parts_texture_ = nullptr;
  Kt2Texture* sun_texture_ = nullptr;
  std::vector<LensFlarePart> parts_;
  std::vector<LensFlareTextureRect> texture_rects_;
  std::atomic<bool> seen_{false};
  KtVector position_{0.0f, 0.0f, 0.0f, 0.0f};
  float size_ = 0.0f;
  int32_t id_ = -1;
  int32_t enabled_ = 0;
  int32_t visible_ = 1;
  float alpha_ = 0.0f;
  // What the tasks were last handed (the position and size never change).
  bool posted_ = false;
  int32_t posted_on_ = 0;
  float posted_alpha_ = 0.0f;
  LensFlareLinks* links_;
};

class LensFlareManager : public KtLazySingleton<LensFlareManager> {
 public:
  static constexpr int32_t kFlareCount = 10;
  static constexpr const char* kSingletonName = "LensFlareManager";

  static LensFlareManager* CreateInstance() { return GetInstance(); }
  static void DestroyInstance() { Destroy(); }

  // The game's links (null: the do-nothing defaults); set before any flare.
  void SetLinks(LensFlareLinks* links) { links_ = links != nullptr ? links : &default_links_; }
  LensFlareLinks& GetLinks() { return *links_; }

  // Window thread (or any): queued for the next Update.
  void SetupFromStage(const std::vector<LensFlareStageRecord>& records);
  void KillAll();
  // Logic thread, once per logic frame (not while the world is paused).
  void Update();

  // Logic thread: every flare of that id takes the switch; every flare the
  // visible switch (the concentration view hides them all).
  void SetFlareEnabled(int32_t id, int32_t on);
  void SetAllVisible(int32_t on);

  // Logic thread: 1 when some flare of that id is enabled.
  int32_t IsFlareEnabled(int32_t id) const;
  int32_t GetCount() const { return count_; }
  LensFlare* GetFlare(int32_t slot) const { return slot >= 0 && slot < kFlareCount ? flares_[slot] : nullptr; }

  // Window thread, once a frame: the step of every task whose sprites are
  // made (the list is the window thread's own and outlives the manager).
  static void StepTasks(LensFlareLinks& links);

 private:
  friend class KtLazySingleton<LensFlareManager>;
  LensFlareManager() = default;
  ~LensFlareManager();
  void _Setup(const std::vector<LensFlareStageRecord>& records);
  void _KillAll();

  LensFlare* flares_[kFlareCount] = {};
  int32_t count_ = 0;
  LensFlareLinks default_links_;
  LensFlareLinks* links_ = &default_links_;
  // Queued by the window thread.
  std::mutex pending_lock_;
  struct Pending {
    bool kill = false;
    std::vector<LensFlareStageRecord> records;
  };
  std::vector<Pending> pending_;
};
