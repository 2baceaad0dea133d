#pragma once
// TheoryArmingMusic: the argument battle's notes. Each beat of the current
// chart may spawn a note into one of 30 slots (tap, hold or mash, each with a
// word of the opponent's argument); notes grow towards their impact moment,
// the face buttons are judged against the oldest live note (CRITICAL, HIT or
// MISS by the base row's windows; a hold judged again at its release; a mash
// note filled to 10 by presses) and every judgement goes to the battle status.
// What a note shows goes to TheoryArmingNoteView (flash plays, the word
// sprite), whose base shows nothing.
#include <cstdint>

#include "tables/data_table_row.h"

class TheoryArmingHost;
class TheoryArmingParam;
struct TheoryArmingPad;
struct TheoryArmingStatus;

class TheoryArmingNoteView {
 public:
  // A slot's three flash instances.
  enum Part : int32_t { kNote = 0, kEffect = 1, kCover = 2 };
  virtual ~TheoryArmingNoteView() = default;
  virtual void StartLoad(int32_t /*stage_index*/) {}
  virtual bool IsReady() { return true; }
  virtual void Play(int32_t /*slot*/, int32_t /*part*/, const char* /*label*/) {}
  // The judgement effect of the slot has ended (the slot may be reused).
  virtual bool IsEffectEnded(int32_t /*slot*/) { return true; }
  // The word sprite: created (its handle, -1 when none), placed, hidden, shattered, released.
  virtual int32_t CreateWord(int32_t /*slot*/, const char16_t* /*word*/, int32_t /*priority*/) { return -1; }
  virtual void HideWord(int32_t /*slot*/) {}
  virtual void BreakWord(int32_t /*slot*/, float /*force*/, int32_t /*frames*/) {}
  virtual void ReleaseWord(int32_t /*slot*/) {}
  // The note, effect and cover at the note position with the note's scale;
  // the word's rotation and scale.
  virtual void Place(int32_t /*slot*/, float /*x*/, float /*y*/, float /*scale*/, float /*word_rotation*/,
                     float /*word_scale*/) {}
  virtual void SetCoverVisible(int32_t /*slot*/, bool /*visible*/) {}
  // A part of the slot's note art shows frame `frame` (its button glyph).
  virtual void SetNotePartFrame(int32_t /*slot*/, const char* /*part*/, int32_t /*frame*/) {}
  virtual void Release() {}
};

// The glyph frame of the note art for a button 0-3 in glyph set 1-4; -1 outside.
int32_t TheoryNoteGlyphFrame(int32_t button, int32_t glyph_set);
// The glyph set of the input settings: glyph style 1 or 2 gives its own set;
// otherwise input kind 2 (the pad family of the game server's pad kind 2)
// gives set 3 and any other set 4.
int32_t TheoryGlyphSet(int32_t glyph_style, int32_t input_kind);
// The note art's fever glyph, shown while the concentration holds at least
// two seconds of fever drain.
constexpr int32_t kTheoryNoteFeverGlyphFrame = 19;

class TheoryArmingMusic {
 public:
  static constexpr int32_t kSlots = 30;
  enum Kind : int32_t { kTap = 0, kHold = 1, kMash = 2 };
  enum Button : int32_t { kB = 0, kA = 1, kX = 2, kY = 3, kNone = 4 };
  // Judge answers.
  enum Judge : int32_t {
    kNoJudge = 0,
    kMashLive = 1,
    kPressMiss = 2,
    kPressHit = 3,
    kPressCritical = 4,
    kReleaseMiss = 5,
    kReleaseHit = 6,
    kReleaseCritical = 7
  };

  struct Slot {
    int32_t active = 0;
    int32_t kind = kTap;
    int32_t button = kNone;
    int32_t fever_button = -1;
    float x = 0.0f, y = 0.0f;
    float scale_start = 0.0f, scale_end = 0.0f;
    float rotation_start = 0.0f, rotation_end = 0.0f;
    float word_scale_start = 0.0f, word_scale_end = 0.0f;
    float elapsed = 0.0f;
    float lifetime = 0.0f;
    int32_t judged = 0;
    int32_t holding = 0;
    float held = 0.0f;
    int32_t hold_target = 0;
    int32_t result = 0;
    float scale = 0.0f;
    float word_rotation = 0.0f, word_scale = 0.0f;
    float mash_power = 0.0f;
    float mash_total = 0.0f;
    int32_t parity = 0;
    const char* voice = nullptr;
    const char16_t* word = nullptr;
    int32_t word_sprite = -1;
    int32_t word_priority = 0;
    uint32_t order = 0;  // spawn order: the input's target is the oldest live note
  };

  TheoryArmingMusic(TheoryArmingHost& host, TheoryArmingNoteView& view) : host_(host), view_(view) {}
  virtual ~TheoryArmingMusic() = default;

  void Load(int32_t stage_index);
  bool IsReady() const { return state_ == 3; }
  // `param` gives the base row (windows) and the charts.
  void Update(const TheoryArmingParam& param, TheoryArmingStatus& status);
  // One beat of `section`'s chart.
  void SpawnNote(const TheoryArmingParam& param, TheoryArmingStatus& status, int32_t section, const char* row_label);
  void HandleInput(const TheoryArmingParam& param, TheoryArmingStatus& status, const TheoryArmingPad& pad);
  void BreakNotes();
  void Release();
  void ApplyJudgement(TheoryArmingStatus& status, int32_t slot);

  // The judge of one slot (Judge): a held note's answer is its release's.
  int32_t Judge(const DataTableRow& base, int32_t slot) const;

  const Slot& GetSlot(int32_t i) const { return slots_[i >= 0 && i < kSlots ? i : 0]; }
  int32_t GetSpawnCount() const { return spawn_count_; }
  int32_t GetNotePriority() const { return note_priority_; }

 private:
  int32_t _FindTarget() const;
  void _Free(int32_t slot);
  void _Animate(TheoryArmingStatus& status, int32_t slot);
  void _TrackHold(TheoryArmingStatus& status, int32_t slot);
  // The button glyphs of a live note's art in the host's glyph set.
  void _ShowGlyphs(const TheoryArmingStatus& status, int32_t slot);

  TheoryArmingHost& host_;
  TheoryArmingNoteView& view_;
  uint32_t state_ = 0;
  int32_t note_priority_ = 10000;
  int32_t effect_priority_ = 30000;
  Slot slots_[kSlots];
  uint8_t word_style_ = 39;
  uint8_t word_font_ = 1;
  int32_t spawn_count_ = 0;
  uint32_t order_ = 0;
};
