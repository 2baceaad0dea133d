#include "postprocess/postprocess_anime.h"

#include <bit>
#include <climits>
#include <cstring>

#include "kernel/log.h"
#include "postprocess/postprocess_anime_curve.h"

// Records are little-endian and read in place.
static_assert(std::endian::native == std::endian::little);

uint32_t PostprocessAnime::RecordWord(uint32_t offset) const {
  uint32_t value = 0;
  if (offset + 4 <= layout_.record_size) std::memcpy(&value, record_ + offset, 4);
  return value;
}

float PostprocessAnime::RecordFloat(uint32_t offset) const { return std::bit_cast<float>(RecordWord(offset)); }

void PostprocessAnime::SetRecordWord(uint32_t offset, uint32_t value) {
  if (offset + 4 <= layout_.record_size) std::memcpy(record_ + offset, &value, 4);
}

void PostprocessAnime::SetRecordFloat(uint32_t offset, float value) {
  SetRecordWord(offset, std::bit_cast<uint32_t>(value));
}

PostprocessAnimeValues PostprocessAnime::StartValues(int32_t index) const {
  const PostprocessAnimeTrack& track = layout_.tracks[index];
  PostprocessAnimeValues values;
  if (track.type == PostprocessAnimeTrackType::kFloat) {
    for (int32_t i = 0; i < track.count; ++i) values.f[i] = RecordFloat(track.values + 4 * i);
  } else {
    values.u = RecordWord(track.values);
  }
  return values;
}

PostprocessAnimeValues PostprocessAnime::Evaluate(int32_t index) const {
  const PostprocessAnimeTrack& track = layout_.tracks[index];
  const uint32_t curve = RecordWord(track.curve);
  const uint32_t duration = RecordWord(track.curve + 4);
  PostprocessAnimeValues values;
  switch (track.type) {
    case PostprocessAnimeTrackType::kFloat: {
      float from_to[2 * kPostprocessAnimeMaxValues];
      for (int32_t i = 0; i < 2 * track.count; ++i) from_to[i] = RecordFloat(track.values + 4 * i);
      AnimeLerpFloats(from_to, track.count, curve, duration, elapsed_, speed_, values.f);
      break;
    }
    case PostprocessAnimeTrackType::kUint:
    case PostprocessAnimeTrackType::kColor: {
      const uint32_t from_to[2] = {RecordWord(track.values), RecordWord(track.values + 4)};
      values.u = track.type == PostprocessAnimeTrackType::kUint
                     ? AnimeLerpInt(from_to, curve, duration, elapsed_, speed_)
                     : AnimeLerpColor(from_to, curve, duration, elapsed_, speed_);
      break;
    }
  }
  return values;
}

void PostprocessAnime::Write(int32_t index, PostprocessAnimeValues values) {
  const PostprocessAnimeTrack& track = layout_.tracks[index];
  if (track.scaled) {
    const float scale = GetScreenScale();
    for (int32_t i = 0; i < track.count; ++i) values.f[i] *= scale;
  }
  WriteTrack(index, values);
}

void PostprocessAnime::ReadTrack(int32_t index, PostprocessAnimeValues* values) const {
  const PostprocessAnimeTrack& track = layout_.tracks[index];
  uint32_t words[kPostprocessAnimeMaxValues] = {};
  if (!effect().ReadWords(track.parameter, track.first, track.count, words)) {
    KtLog(KtLogLevel::kError, "PostprocessAnime: kind %d track %d has no parameter \"%s\"", layout_.kind, index,
          track.parameter);
  }
  if (track.type == PostprocessAnimeTrackType::kFloat) {
    for (int32_t i = 0; i < track.count; ++i) values->f[i] = std::bit_cast<float>(words[i]);
  } else {
    values->u = words[0];
  }
}

void PostprocessAnime::Construct(const void* record) {
  const int32_t count = int32_t(layout_.tracks.size());
  if (record != nullptr) {
    std::memcpy(record_, record, layout_.record_size);
    AdjustRecord();
    WriteConstants();
  } else {
    // Start and end both the engine's value; curve words and durations stay 0.
    for (int32_t i = 0; i < count; ++i) {
      const PostprocessAnimeTrack& track = layout_.tracks[i];
      PostprocessAnimeValues values;
      ReadTrack(i, &values);
      if (track.type == PostprocessAnimeTrackType::kFloat) {
        for (int32_t k = 0; k < track.count; ++k) {
          SetRecordFloat(track.values + 4 * k, values.f[k]);
          SetRecordFloat(track.values + 4 * (track.count + k), values.f[k]);
        }
      } else {
        SetRecordWord(track.values, values.u);
        SetRecordWord(track.values + 4, values.u);
      }
    }
  }
  for (int32_t i = 0; i < count; ++i) Write(i, StartValues(i));
}

void PostprocessAnime::WriteTracks(int32_t first, int32_t end) {
  for (int32_t i = first; i < end; ++i) Write(i, Evaluate(i));
}

void PostprocessAnime::AdvanceElapsed(int32_t frames) {
  if (frames <= 0) return;
  elapsed_ = frames > INT32_MAX - elapsed_ ? INT32_MAX : elapsed_ + frames;
}

void PostprocessAnime::Update(int32_t frames) {
  AdvanceElapsed(frames);
  WriteTracks(0, int32_t(layout_.tracks.size()));
}
