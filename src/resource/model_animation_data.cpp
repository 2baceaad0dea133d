// Reader of animation blocks ("$ANM", also the ".san" files of a package).
#include <cstdint>
#include <cstring>
#include <new>

#include "resource/model_block_data.h"
#include "resource/model_data.h"
#include "kernel/resource_block.h"
#include "kernel/string_hash.h"

namespace {

// Float arrays of the block are read in place.
bool FloatAligned(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

constexpr uint32_t kTrackEntrySize = 40;
constexpr uint32_t kEventEntrySize = 24;

// Bytes of one key of each channel: key times are floats; translation and scale
// keys are four floats, rotation keys one packed 64-bit quaternion.
constexpr uint32_t kValueSizes[AnimationTrack::kChannelCount] = {16, 8, 16};

// The track tables in block order: kinds 0, 1, 3, 2.
constexpr int32_t kBlockKinds[Kt2ModelAnimationData::kKindCount] = {0, 1, 3, 2};

// Value-track kind codes 0 to 4 stay; the rest are stored 59 higher than their group.
int32_t EventKind(uint8_t code) { return code <= 4 ? code : int32_t(code) - 59; }

}  // namespace

Kt2ModelAnimationData::Kt2ModelAnimationData() : Kt2ResourceItem(kKt2TypeAnimation) {}

Kt2ModelAnimationData::~Kt2ModelAnimationData() { _Clear(); }

void Kt2ModelAnimationData::_Clear() {
  ::operator delete(storage_, std::align_val_t(16), std::nothrow);
  storage_ = nullptr;
  tracks_ = nullptr;
  events_ = nullptr;
  float_tracks_ = nullptr;
  for (int32_t k = 0; k < kKindCount; ++k) {
    kind_counts_[k] = 0;
    kind_tracks_[k] = nullptr;
  }
  duration_ = 0.0f;
  track_count_ = 0;
  event_count_ = 0;
}

uint32_t Kt2ModelAnimationData::MakeTrackKey(const char* name, uint32_t code) {
  uint32_t h = KtStringHash(name);
  for (int32_t i = 0; i < 4; ++i) h = (h + ((code >> (8 * i)) & 0xFF)) * 137;
  return h;
}

uint32_t Kt2ModelAnimationData::GetTrackCount(int32_t kind) const {
  return kind >= 0 && kind < kKindCount ? kind_counts_[kind] : 0;
}

const AnimationTrack* Kt2ModelAnimationData::GetTracks(int32_t kind) const {
  return kind >= 0 && kind < kKindCount ? kind_tracks_[kind] : nullptr;
}

bool Kt2ModelAnimationData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  read_error_ = "";
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 38))
    return _Fail("the animation block, its information block or its 38-byte header is cut or damaged");
  uint32_t tables[kKindCount], counts[kKindCount];  // in block order
  uint32_t total = 0;
  for (int32_t b = 0; b < kKindCount; ++b) {
    tables[b] = d.U32(8 + 4 * b);
    counts[b] = d.U16(28 + 2 * b);
    if (!d.Fits(tables[b], counts[b], kTrackEntrySize)) return _Fail("a track table runs past the block");
    total += counts[b];
  }
  const uint32_t event_table = d.U32(24);
  const uint32_t event_count = d.U16(36);
  if (!d.Fits(event_table, event_count, kEventEntrySize)) return _Fail("the value-track table runs past the block");

  // One block: the tracks in block order, the events, then the events' key data as the animation job reads it.
  const size_t bytes =
      total * sizeof(AnimationTrack) + event_count * (sizeof(AnimationEvent) + sizeof(AnimationFloatTrack));
  void* storage = nullptr;
  if (bytes != 0) {
    storage = ::operator new(bytes, std::align_val_t(16), std::nothrow);
    if (storage == nullptr) return _Fail("no memory for the tracks");
    std::memset(storage, 0, bytes);
  }
  auto* tracks = static_cast<AnimationTrack*>(storage);
  auto* events = reinterpret_cast<AnimationEvent*>(tracks + total);
  auto* float_tracks = reinterpret_cast<AnimationFloatTrack*>(events + event_count);
  auto fail = [this, storage](const char* reason) {
    ::operator delete(storage, std::align_val_t(16), std::nothrow);
    return _Fail(reason);
  };

  AnimationTrack* track = tracks;
  for (int32_t b = 0; b < kKindCount; ++b) {
    for (uint32_t i = 0; i < counts[b]; ++i, ++track) {
      const uint64_t entry = tables[b] + uint64_t(i) * kTrackEntrySize;
      track->name = d.Text(d.U32(entry));
      if (track->name == nullptr) return fail("a track's name lies outside the block");
      track->name_hash = KtStringHash(track->name);
      track->key = MakeTrackKey(track->name, uint32_t(kBlockKinds[b]));
      for (int32_t c = 0; c < AnimationTrack::kChannelCount; ++c) {
        const uint32_t keys = d.U32(entry + 4 + 4 * c);
        const uint32_t times = d.U32(entry + 16 + 4 * c);
        const uint32_t values = d.U32(entry + 28 + 4 * c);
        if (!d.Fits(times, keys, 4) || !d.Fits(values, keys, kValueSizes[c]))
          return fail("a track's keys run past the block");
        // Key times, translations and scales are read as floats where they lie;
        // rotations are read bytewise.
        if (keys != 0 && (!FloatAligned(d.At(times)) ||
                          (c != AnimationTrack::kRotation && !FloatAligned(d.At(values))))) {
          return fail("a track's key times or values are not 4-byte aligned");
        }
        track->key_counts[c] = keys;
        track->channels[c].times = reinterpret_cast<const float*>(d.At(times));
        track->channels[c].values = d.At(values);
      }
    }
  }
  for (uint32_t i = 0; i < event_count; ++i) {
    const uint64_t entry = event_table + uint64_t(i) * kEventEntrySize;
    AnimationEvent& event = events[i];
    event.name = d.Text(d.U32(entry));
    event.kind = EventKind(d.U8(entry + 4));
    // A code between 5 and 58 would name a negative group.
    if (event.name == nullptr) return fail("a value track's name lies outside the block");
    if (event.kind < 0) return fail("a value track's kind code lies between 5 and 58");
    const uint32_t keys = d.U32(entry + 8);
    const uint32_t times = d.U32(entry + 12);
    const uint32_t values = d.U32(entry + 16);
    if (!d.Fits(times, keys, 4) || !d.Fits(values, keys, 4)) return fail("a value track's keys run past the block");
    if (keys != 0 && (!FloatAligned(d.At(times)) || !FloatAligned(d.At(values))))
      return fail("a value track's key times or values are not 4-byte aligned");
    event.name_hash = KtStringHash(event.name);
    event.key = MakeTrackKey(event.name, uint32_t(event.kind));
    event.key_count = keys;
    event.times = reinterpret_cast<const float*>(d.At(times));
    event.values = reinterpret_cast<const float*>(d.At(values));
    event.default_value = d.F32(entry + 20);
    float_tracks[i] = {int32_t(keys), event.times, event.values, event.default_value};
  }

  storage_ = storage;
  duration_ = d.F32(4);
  track_count_ = total;
  tracks_ = total != 0 ? tracks : nullptr;
  AnimationTrack* first = tracks;
  for (int32_t b = 0; b < kKindCount; ++b) {
    const int32_t kind = kBlockKinds[b];
    kind_counts_[kind] = counts[b];
    kind_tracks_[kind] = counts[b] != 0 ? first : nullptr;
    first += counts[b];
  }
  events_ = event_count != 0 ? events : nullptr;
  float_tracks_ = event_count != 0 ? float_tracks : nullptr;
  event_count_ = event_count;
  return true;
}

bool Kt2ModelAnimationData::SetupFile(uint8_t* image, size_t size) {
  _Clear();
  read_error_ = "";
  if (image == nullptr || size < kKt2BlockHeaderSize) return _Fail("the file is shorter than a block header");
  const uint8_t* end = image + size;
  uint8_t* block = image;
  if (!Kt2ResourceBlock::IsValid(block, end)) return _Fail("the first block runs past the end of the file");
  if (Kt2ResourceBlock::GetTag(block) == kKt2TagFileHeader) {
    const uint64_t header = Kt2ResourceBlock::GetTotalSize(block);
    block = Kt2ResourceBlock::GetNext(block, end);
    if (block == nullptr) {
      return _Fail(header < size ? "the animation block runs past the end of the file"
                                 : "no block follows the file header");
    }
  }
  if (!Kt2ResourceBlock::IsValid(block, end)) return _Fail("the animation block runs past the end of the file");
  if (Kt2ResourceBlock::GetTag(block) != kKt2TagAnimation) return _Fail("the file's item is not an animation (\"$ANM\")");
  const uint8_t* last = Kt2ResourceBlock::GetNext(block, end);
  if (last == nullptr || Kt2ResourceBlock::GetTag(last) != kKt2TagTerminator)
    return _Fail("the file ends without its \"$CT0\" block");
  const Kt2ResourceBases bases{image, size, nullptr, 0, nullptr, 0};
  return ReadBlock(block, end, bases);
}
