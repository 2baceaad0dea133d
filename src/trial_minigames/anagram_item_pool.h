#pragma once
// The anagram's letter items on the logic thread: up to 50 entries, each
// drawn on the window thread by its own AnagramItemTask. The pool creates and
// kills the tasks through posted commands, places the letters in cells of the
// field, hands out the letters of a sliding window of answer rows, drifts
// them (pushing neighbours aside, anagram_item_motion.cpp), recycles those
// that leave the stage and hit-tests the cursor. Once per logic frame
// the pool posts one ApplyAnagramItemParams record per entry in use, taking a
// trail sample at 60 Hz whatever the frame rate, and projecting a caught
// letter along its flight to the answer slot (it comes closer to the viewer
// on the way, scale 2 half-way, and lands at scale 1). When a caught letter
// is accepted the answer position moves on to the next row to be caught.
//
// Everything here runs on the logic thread and touches only the set; the
// tasks are written only by the posted commands, and the entries' task
// pointers are read here only once every command posted has been carried out.
#include <atomic>
#include <cstdint>

#include "kernel/engine_math.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/catch_kit_host.h"

class AnagramItemTask;
class Kt2PixelShader;
class Kt2ResourceFile;

struct AnagramItemEntry {
  enum State : uint32_t {
    kFree = 0,
    kOnField = 1,
    kInFlight = 2,   // caught, flying to the answer slot
    kFrozen = 3,     // left on the field when the minigame ends: hidden letter, trail fading
    kCollected = 4,  // leaving: hidden after its flight, drifting off the stage
    kGone = 5,       // off the stage, waiting for room to come back with a new letter
  };

  uint32_t state = kFree;
  AnagramItemTask* task = nullptr;  // null until the window thread has created it
  float x = 0.0f, y = 0.0f;         // virtual-screen pixels from the centre
  float vx = 0.0f, vy = 0.0f;       // motion, pixels per second
  uint32_t picture = 0;
  char16_t character = 0;
  float angle = 0.0f;  // radians
  float horizontal_scale = 1.0f;
  float vertical_scale = 1.0f;
  // The home cell (x, y, width, height): re-entries keep within its height.
  float cell_x = 0.0f, cell_y = 0.0f, cell_width = 0.0f, cell_height = 0.0f;
  float speed = 0.0f;      // dots per second
  float direction = 0.0f;  // +1 drifts right, -1 left
  uint32_t pushed = 0;     // blocked a mover without progress in this collision step
  const char* parameters = "";  // the answer row's options
};

// A letter ready to be handed out.
struct AnagramLetterEntry {
  char16_t letter = 0;  // 0: the mascot item
  const char* parameters = "";
  float angle = 0.0f;
  float mirror_x = 1.0f, mirror_y = 1.0f;
  uint32_t look = 0;
};

class AnagramItemPool {
 public:
  static constexpr uint32_t kMaxItems = 50;
  // Trail samples are counted in 1/360 s ticks: one sample per 6 ticks is 60 Hz.
  static constexpr int32_t kTicksPerSecond = 360;
  static constexpr int32_t kTicksPerSample = 6;
  static constexpr uint32_t kMaxKinds = 16;
  static constexpr uint32_t kLooks = 7;
  static constexpr uint32_t kMascotLook = 7;
  // The field letters are placed in, and the box they live in.
  static constexpr float kFieldLeft = -1024.0f, kFieldTop = -416.0f;
  static constexpr float kFieldWidth = 2048.0f, kFieldHeight = 832.0f;
  static constexpr float kLiveHalfWidth = 1024.5f, kLiveHalfHeight = 604.5f;
  static constexpr float kDiameter = 120.0f;  // of the collision circle
  static constexpr float kBox = 128.0f;       // of the hit box and the bubble

  // Task creation and release (Step): idle, requested, creating, waiting, releasing.
  enum LoadState : int32_t { kLoadIdle = 0, kLoadRequested = 1, kLoadCreating = 2, kLoadWaiting = 3, kLoadReleasing = 6 };

  enum Mode : uint32_t {
    kModeNone = 0,    // before the start
    kModeDrift = 1,   // the items drift
    kModeFlight = 2,  // one item flies to the answer slot; the others stand
    kModeEnded = 3,
  };

  AnagramItemPool() = default;
  AnagramItemPool(const AnagramItemPool&) = delete;
  AnagramItemPool& operator=(const AnagramItemPool&) = delete;

  // A new game: `item_count` entries in use with the answer `answer_table`
  // (which outlives the set's use of it); every entry free (tasks kept), tick
  // accumulator, answer position, flight and time step 0, not started.
  // Refused (false, a log line, an empty set) when the count is 0 or above
  // kMaxItems, or the table is missing or has no rows.
  bool Setup(uint32_t item_count, const AnagramAnswerTable* answer_table);
  // The game's set-up: the above, then `kinds` answer rows offered at once
  // (1 to 16, not above the answer's rows) at `speed` (16 × speed dots a
  // second), the looks shuffled and the tasks requested (Step creates them).
  bool Setup(uint32_t item_count, const AnagramAnswerTable* answer_table, uint32_t kinds, float speed);
  void SetTransforms(uint32_t flag) { SetRotateMirror(flag); }
  // Texture 0 of "item.srd" as RGBA texels (kept by the caller): the hit test
  // reads its alpha. Without one the bubble's circle is the hit area.
  void SetHitMask(const uint8_t* rgba, uint32_t width, uint32_t height);
  void AllowMascot() { mascot_allowed_ = 1; }
  void ForbidMascot() { mascot_allowed_ = 0; }
  uint32_t IsMascotAllowed() const { return mascot_allowed_; }
  void SetRotateMirror(uint32_t flag) { rotate_mirror_ = flag; }
  void SetResources(Kt2ResourceFile* file, uint32_t font_slot) {
    resource_file_ = file;
    font_slot_ = font_slot;
  }
  // The item shader and font shader of the in-view draw, and the no-mask
  // font shader of the 2D-layer draw, which every task gets at the start.
  void SetShaders(Kt2PixelShader* item_shader, Kt2PixelShader* font_shader, Kt2PixelShader* layer_font_shader);

  // Cuts the field into one cell per item by halving, puts each item at a
  // random place of its cell drifting right (even numbers) or left, each with
  // a letter. Call before Start.
  void PlaceItems();
  // Mode kModeDrift; posts each entry's InitAnagramItemTask (the set's
  // resources, the entry's position, picture, letter and glyph transform).
  // False, posting nothing, when no set-up was accepted.
  bool Start();
  // Once per logic frame: the tasks' creation or release (with `host`'s task
  // parent), and after the start the draw records: the first call posts the
  // items' parameters with time step 0, every later one with Update's time step.
  void Step();
  void Step(CatchKitHost& host);
  // Stores the time step (seconds); in flight, the flight progress gains
  // twice that, up to 1; while the letters drift, they move and recycle.
  // A step that is negative or not finite counts as 0.
  void Update(float time_step);
  // The first floating item under the point (relative to the stage centre), or -1.
  int32_t HitTest(float x, float y) const;
  bool IsFloating(uint32_t index) const { return index < item_count_ && entries_[index].state == AnagramItemEntry::kOnField; }
  char16_t GetLetter(uint32_t index) const { return index < kMaxItems ? entries_[index].character : u'\0'; }
  static constexpr uint32_t Capacity() { return kMaxItems; }
  // The entry `index` (one in use) flies from its position to the target:
  // mode kModeFlight, the entry kInFlight, progress 0. False, changing
  // nothing, for an index not in use.
  bool Throw(uint32_t index, float target_x, float target_y);
  bool FlyToSlot(uint32_t index, float target_x, float target_y) { return Throw(index, target_x, target_y); }
  bool IsFlightDone() const { return flight_progress_ >= 1.0f; }
  bool HasArrived() const { return IsFlightDone(); }
  // One ApplyAnagramItemParams per entry in use, in entry order.
  void PostItemParams(float time_step);
  // The letter caught is right: mode kModeDrift; the answer position moves to
  // the next row to be caught (or the last row); flying entries are collected.
  void AcceptLetter();
  // The letter caught was wrong: mode kModeDrift; flying entries leave.
  void DropLetter();
  // The entry leaves the field (the mascot item once caught).
  void SendAway(uint32_t index);
  // The game's end: nothing moves any more; floating letters vanish and
  // their trails fade.
  void Freeze();
  // Kills every task (posted); Step goes idle once all are gone.
  void Release();
  bool IsIdle() const { return load_state_ == kLoadIdle; }
  int32_t GetLoadState() const { return load_state_; }

  // Entry `index` of the 50, or null beyond them.
  AnagramItemEntry* GetEntry(uint32_t index) { return index < kMaxItems ? &entries_[index] : nullptr; }
  const AnagramItemEntry* GetEntry(uint32_t index) const { return index < kMaxItems ? &entries_[index] : nullptr; }
  // The answer row being asked (a null row without a table).
  AnagramAnswerCursor GetAnswerRow() const { return AnagramAnswerCursor(answer_table_, answer_position_); }

  uint32_t GetMode() const { return mode_; }
  Kt2ResourceFile* GetResourceFile() const { return resource_file_; }
  uint32_t GetFontSlot() const { return font_slot_; }
  uint32_t GetItemCount() const { return item_count_; }
  const AnagramAnswerTable* GetAnswerTable() const { return answer_table_; }
  uint32_t GetRotateMirror() const { return rotate_mirror_; }
  float GetTickAccumulator() const { return tick_accumulator_; }
  uint32_t GetAnswerPosition() const { return answer_position_; }
  float GetFlightProgress() const { return flight_progress_; }
  float GetTimeStep() const { return time_step_; }
  uint32_t GetKinds() const { return kinds_; }
  const uint32_t* GetLooks() const { return looks_; }
  uint32_t GetQueueLength() const { return queue_count_; }

  // Gives the entry the next letter of the window (refilling it when empty).
  void GiveLetter(AnagramItemEntry& entry);
  // A free height for entry `index` re-entering at edge x within [low, high];
  // false when the other items leave no room.
  bool FindEntryHeight(uint32_t index, float edge_x, float low, float high, uint32_t start, float* y) const;

 private:
  enum class Phase { kIdle, kFirstFrame, kRunning };

  // The trail push of this call's records, and the accumulator's update.
  uint32_t _TakeTrailSample(float time_step);
  void _StepTasks(CatchKitHost& host);
  // The task's first data: the pool's resources and the entry's place and look.
  void _PostInit(const AnagramItemEntry& entry) const;
  void _ShuffleLooks();
  void _RefillQueue();
  void _Float(float dt);
  void _Collide(uint32_t index, float dt);
  bool _IsFreeMove(uint32_t index, float mx, float my) const;
  void _TryReenter(uint32_t index);

  uint32_t mode_ = kModeNone;
  Kt2ResourceFile* resource_file_ = nullptr;
  uint32_t font_slot_ = 0;
  uint32_t item_count_ = 0;  // at most kMaxItems
  const AnagramAnswerTable* answer_table_ = nullptr;
  uint32_t rotate_mirror_ = 0;  // letters take angle and mirroring from their answer row
  AnagramItemEntry entries_[kMaxItems];
  float tick_accumulator_ = 0.0f;  // ticks not yet turned into a trail sample
  uint32_t answer_position_ = 0;   // the answer-table row being asked
  // The flight as a curve in homogeneous coordinates (w unused): position
  // start + velocity s + acceleration s^2 / 2, shown at (x / z, y / z) with
  // scale 1 / z, for s from 0 to 1.
  KtVector flight_start_ = {};
  KtVector flight_velocity_ = {};
  KtVector flight_acceleration_ = {};
  float flight_progress_ = 0.0f;
  float time_step_ = 0.0f;
  Kt2PixelShader* item_shader_ = nullptr;
  Kt2PixelShader* font_shader_ = nullptr;
  Kt2PixelShader* layer_font_shader_ = nullptr;
  Phase phase_ = Phase::kIdle;
  int32_t load_state_ = kLoadIdle;
  // The task commands posted (logic thread) and those the window thread has
  // carried out (each counts once, whatever it found). The entries' task
  // pointers are the window thread's until the two agree: only then does the
  // logic thread read them, after the acquiring load.
  uint32_t commands_posted_ = 0;
  std::atomic<uint32_t> commands_done_{0};
  uint32_t kinds_ = 1;
  float speed_ = 0.0f;
  uint32_t looks_[kLooks] = {0, 1, 2, 3, 4, 5, 6};
  AnagramLetterEntry queue_[kMaxKinds];
  uint32_t queue_count_ = 0;
  uint32_t mascot_allowed_ = 1;
  const uint8_t* hit_mask_ = nullptr;
  uint32_t hit_mask_width_ = 0, hit_mask_height_ = 0;
};
