#pragma once
// The anagram's letter items on the logic thread: up to 50 entries, each
// drawn on the window thread by its own AnagramItemTask. Once per logic frame
// the set posts one ApplyAnagramItemParams record per entry in use, taking a
// trail sample at 60 Hz whatever the frame rate, and projecting a caught
// letter along its flight to the answer slot (it comes closer to the viewer
// on the way, scale 2 half-way, and lands at scale 1). When a caught letter
// is accepted the answer position moves on to the next row to be caught.
//
// Everything here runs on the logic thread and touches only the set; the
// tasks are written only by the posted commands.
#include <cstdint>

#include "kernel/engine_math.h"
#include "trial_minigames/anagram_answer_table.h"

class AnagramItemTask;
class Kt2PixelShader;
class Kt2ResourceFile;

struct AnagramItemEntry {
  enum State : uint32_t {
    kFree = 0,
    kOnField = 1,
    kInFlight = 2,   // caught, flying to the answer slot
    kFrozen = 3,     // left on the field when the minigame ends: hidden letter, trail fading
    kCollected = 4,  // hidden after its flight, until it comes back with a new letter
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
};

class AnagramItemSet {
 public:
  static constexpr uint32_t kMaxItems = 50;
  // Trail samples are counted in 1/360 s ticks: one sample per 6 ticks is 60 Hz.
  static constexpr int32_t kTicksPerSecond = 360;
  static constexpr int32_t kTicksPerSample = 6;

  enum Mode : uint32_t {
    kModeNone = 0,    // before the start
    kModeDrift = 1,   // the items drift
    kModeFlight = 2,  // one item flies to the answer slot; the others stand
    kModeEnded = 3,
  };

  AnagramItemSet() = default;
  AnagramItemSet(const AnagramItemSet&) = delete;
  AnagramItemSet& operator=(const AnagramItemSet&) = delete;

  // A new game: `item_count` entries in use with the answer `answer_table`
  // (which outlives the set's use of it); every entry free (tasks kept), tick
  // accumulator, answer position, flight and time step 0, not started.
  // Refused (false, a log line, an empty set) when the count is 0 or above
  // kMaxItems, or the table is missing or has no rows.
  bool Setup(uint32_t item_count, const AnagramAnswerTable* answer_table);
  void SetRotateMirror(uint32_t flag) { rotate_mirror_ = flag; }
  void SetResources(Kt2ResourceFile* file, uint32_t font_slot) {
    resource_file_ = file;
    font_slot_ = font_slot;
  }
  // The item shader and font shader of the in-view draw, and the no-mask
  // font shader of the 2D-layer draw, which every task gets at the start.
  void SetShaders(Kt2PixelShader* item_shader, Kt2PixelShader* font_shader, Kt2PixelShader* layer_font_shader);

  // Mode kModeDrift; posts each entry's InitAnagramItemTask (the set's
  // resources, the entry's position, picture, letter and glyph transform).
  // False, posting nothing, when no set-up was accepted.
  bool Start();
  // Once per logic frame after the start: the first call posts the items'
  // parameters with time step 0, every later one with Update's time step.
  void Step();
  // Stores the time step (seconds); in flight, the flight progress gains
  // twice that, up to 1. A step that is negative or not finite counts as 0.
  void Update(float time_step);
  // The entry `index` (one in use) flies from its position to the target:
  // mode kModeFlight, the entry kInFlight, progress 0. False, changing
  // nothing, for an index not in use.
  bool Throw(uint32_t index, float target_x, float target_y);
  bool IsFlightDone() const { return flight_progress_ >= 1.0f; }
  // One ApplyAnagramItemParams per entry in use, in entry order.
  void PostItemParams(float time_step);
  // The letter caught is right: mode kModeDrift; the answer position moves to
  // the next row to be caught (or the last row); flying entries are collected.
  void AcceptLetter();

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

 private:
  enum class Phase { kIdle, kFirstFrame, kRunning };

  // The trail push of this call's records, and the accumulator's update.
  uint32_t _TakeTrailSample(float time_step);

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
};
