#pragma once
// Postprocess parameter blocks as a preset holds them, for the postprocess
// tests and the postprocess_anime_fuzz seeds: records by kind, and a record of
// each animated kind that moves.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_anime_curve.h"
#include "postprocess/postprocess_anime_kinds.h"
#include "postprocess/postprocess_record_walker.h"

namespace postprocess_block_fixture {

using Bytes = std::vector<uint8_t>;

// A parameter block as a preset holds it, assuming it starts 16-byte aligned.
class BlockBuilder {
 public:
  BlockBuilder() : bytes_(2, 0) {}
  void Add(uint8_t type, const std::vector<uint8_t>& data) {
    bytes_.push_back(type);
    const size_t size_at = bytes_.size();
    bytes_.push_back(0);
    if (!data.empty()) {
      while (bytes_.size() % 16 != 0) bytes_.push_back(0xEE);
      bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    bytes_[size_at] = uint8_t(bytes_.size() - size_at - 1);
  }
  // Copies the block (with its end record) into `out`, which must be 16-byte aligned.
  size_t Finish(uint8_t* out) {
    bytes_.push_back(0);
    std::memcpy(out, bytes_.data(), bytes_.size());
    return bytes_.size();
  }

 private:
  std::vector<uint8_t> bytes_;
};

// A record of `kind` whose tracks move along every curve and repeat mode.
inline std::vector<uint8_t> MovingRecord(int32_t kind) {
  const PostprocessAnimeLayout* layout = FindPostprocessAnimeLayout(kind);
  std::vector<uint8_t> data(layout->record_size, 0);
  for (size_t t = 0; t < layout->tracks.size(); ++t) {
    const PostprocessAnimeTrack& track = layout->tracks[t];
    for (int i = 0; i < 2 * track.count; ++i) {
      const uint32_t bits = track.type == PostprocessAnimeTrackType::kFloat ? std::bit_cast<uint32_t>(float(i) * 1.5f)
                                                                            : uint32_t(0x10203040u * (i + 1));
      std::memcpy(data.data() + track.values + 4 * i, &bits, 4);
    }
    const uint32_t curve[2] = {uint32_t(t % 5) | uint32_t(t % 3) << 8, uint32_t(3 + 7 * t)};
    std::memcpy(data.data() + track.curve, curve, 8);
  }
  return data;
}

}  // namespace postprocess_block_fixture
