#pragma once
// `PostprocessAnime`: an engine postprocess effect driven by a preset record
// of kinds 32-48 or 96. The record holds, per track, start and end values and
// then one curve word and one duration per track (postprocess_anime_curve.h);
// every update moves each track along its curve and writes the value into the
// engine effect's parameter. The kinds (postprocess_anime_kinds.h) give the
// layout of their record, the parameter each track drives and the values
// written only at construction.
//
// Window thread only: the view postprocess chain makes one per record, calls
// Update with the logic frames completed since the previous render frame, then
// draws the engine effect, and destroys it with the chain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "postprocess/postprocess_effect.h"

enum class PostprocessAnimeTrackType : uint8_t {
  kFloat,  // 1 to 9 floats interpolated together
  kUint,   // types, downsize levels, cycles
  kColor,  // packed RGBA8, each byte on its own
};

// One track of a record: the start values at `values` then as many end
// values, the curve word at `curve` and the duration (frames) after it. The
// track drives `count` values of the engine effect starting `first` values
// into the parameter labelled `parameter` (a group may run on into the
// parameters laid out after it); without a record they are read from there.
struct PostprocessAnimeTrack {
  uint16_t values;
  uint16_t curve;
  PostprocessAnimeTrackType type;
  uint8_t count;
  bool scaled;  // pixel offsets of the 1920-wide virtual screen
  const char* parameter;
  uint8_t first = 0;
};

constexpr PostprocessAnimeTrack PostprocessAnimeFloatTrack(const char* parameter, uint16_t values, uint16_t curve,
                                                           uint8_t count = 1) {
  return {values, curve, PostprocessAnimeTrackType::kFloat, count, false, parameter};
}
constexpr PostprocessAnimeTrack PostprocessAnimeOffsetTrack(const char* parameter, uint16_t values, uint16_t curve,
                                                            uint8_t count = 1) {
  return {values, curve, PostprocessAnimeTrackType::kFloat, count, true, parameter};
}
constexpr PostprocessAnimeTrack PostprocessAnimeUintTrack(const char* parameter, uint16_t values, uint16_t curve) {
  return {values, curve, PostprocessAnimeTrackType::kUint, 1, false, parameter};
}
constexpr PostprocessAnimeTrack PostprocessAnimeColorTrack(const char* parameter, uint16_t values, uint16_t curve) {
  return {values, curve, PostprocessAnimeTrackType::kColor, 1, false, parameter};
}

// A kind's record: its size in bytes and its tracks in update order.
struct PostprocessAnimeLayout {
  int32_t kind;
  uint32_t record_size;
  std::span<const PostprocessAnimeTrack> tracks;
};

constexpr int32_t kPostprocessAnimeMaxValues = 9;
constexpr uint32_t kPostprocessAnimeMaxRecord = 248;

// The values of one track: `f` for float tracks, `u` for the others.
struct PostprocessAnimeValues {
  float f[kPostprocessAnimeMaxValues] = {};
  uint32_t u = 0;
};

class PostprocessAnime {
 public:
  virtual ~PostprocessAnime() = default;
  PostprocessAnime(const PostprocessAnime&) = delete;
  PostprocessAnime& operator=(const PostprocessAnime&) = delete;

  int32_t kind() const { return layout_.kind; }
  const PostprocessAnimeLayout& layout() const { return layout_; }
  virtual KtPostprocessEffect& effect() = 0;
  virtual const KtPostprocessEffect& effect() const = 0;

  // Advances by `frames` (negative counts as 0: elapsed frames only grow) and
  // writes every track's value into the engine effect.
  virtual void Update(int32_t frames);

  int32_t elapsed() const { return elapsed_; }
  float speed() const { return speed_; }
  // The copy of the record (filled from the engine's defaults without one).
  std::span<const uint8_t> record() const { return {record_, layout_.record_size}; }
  // Track `index` at the elapsed frames, before any scaling.
  PostprocessAnimeValues Evaluate(int32_t index) const;

 protected:
  PostprocessAnime(const PostprocessAnimeLayout& layout, float speed) : layout_(layout), speed_(speed) {}

  // The factory calls this once the kind is built: copies `record` (layout().record_size bytes) and writes
  // its constants and every track's start value, or without a record takes
  // the engine effect's parameters as start and end values with curve words
  // and durations 0, so the effect stands still.
  void Construct(const void* record);
  // Evaluates tracks [first, end) and writes them.
  void WriteTracks(int32_t first, int32_t end);
  void AdvanceElapsed(int32_t frames);

  // Writes a track's values (offsets already scaled) into the engine effect.
  virtual void WriteTrack(int32_t index, const PostprocessAnimeValues& values) = 0;
  // Reads the engine effect's parameters of a track, unchanged (no scaling).
  void ReadTrack(int32_t index, PostprocessAnimeValues* values) const;
  // Values of a preset record written at construction only (none by default).
  virtual void WriteConstants() {}
  // Changes to a fresh copy of a preset record before its start values are written.
  virtual void AdjustRecord() {}

  uint32_t RecordWord(uint32_t offset) const;
  int32_t RecordInt(uint32_t offset) const { return int32_t(RecordWord(offset)); }
  float RecordFloat(uint32_t offset) const;
  void SetRecordWord(uint32_t offset, uint32_t value);
  void SetRecordFloat(uint32_t offset, float value);

 private:
  friend struct PostprocessAnimeFactory;

  PostprocessAnimeValues StartValues(int32_t index) const;
  void Write(int32_t index, PostprocessAnimeValues values);

  const PostprocessAnimeLayout& layout_;
  int32_t elapsed_ = 0;
  float speed_;
  alignas(4) uint8_t record_[kPostprocessAnimeMaxRecord] = {};
};

// Holds the engine effect in place.
template <class Effect>
class PostprocessAnimeOf : public PostprocessAnime {
 public:
  KtPostprocessEffect& effect() override { return effect_; }
  const KtPostprocessEffect& effect() const override { return effect_; }

 protected:
  using PostprocessAnime::PostprocessAnime;
  Effect effect_;
};

// The record kinds that make animated effects: 32-48 and 96.
std::span<const int32_t> PostprocessAnimeKinds();
// A kind's layout, null for any other kind.
const PostprocessAnimeLayout* FindPostprocessAnimeLayout(int32_t kind);

enum class PostprocessAnimeError : int32_t {
  kNone = 0,
  kUnknownKind,  // not 32-48 or 96
  kShortRecord,  // fewer bytes than the kind's record
  kNoMemory,
};

// Makes the animated effect of a preset record: `data` and `size` are the
// record's data as the preset holds it (null or 0 bytes: no record, the engine
// effect's defaults stand still); `speed` is the weight the preset is applied
// with. Bytes beyond the kind's record are ignored. Null, with the reason in
// `error` and a log line, for an unknown kind or a short record.
std::unique_ptr<PostprocessAnime> CreatePostprocessAnime(int32_t kind, const void* data, size_t size, float speed,
                                                         PostprocessAnimeError* error = nullptr);
