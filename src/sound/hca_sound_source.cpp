#include "sound/hca_sound_source.h"

#include <cstring>
#include <new>

#include "formats/awb_bank.h"
#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "sound/sound_library.h"

HcaSoundSource* HcaSoundSource::CreateFromMemory(const uint8_t* data, uint32_t size, const HcaSourceOptions& options) {
  if (data == nullptr || size == 0) return nullptr;
  auto* source = new (std::nothrow) HcaSoundSource;
  if (source == nullptr) return nullptr;
  source->memory_ = data;
  source->size_ = size;
  if (!source->_Init(options)) {
    delete source;
    return nullptr;
  }
  return source;
}

HcaSoundSource* HcaSoundSource::CreateStreamed(AwbHandle* bank, uint64_t position, uint32_t size,
                                               const HcaSourceOptions& options) {
  if (bank == nullptr || size == 0) return nullptr;
  auto* source = new (std::nothrow) HcaSoundSource;
  if (source == nullptr) return nullptr;
  source->bank_ = bank;
  source->position_ = position;
  source->size_ = size;
  if (!source->_Init(options)) {
    delete source;
    return nullptr;
  }
  return source;
}

HcaSoundSource::~HcaSoundSource() {
  if (plugin_ != nullptr) plugin_->Destroy();
  SoundFree(work_);
  SoundFree(ring_);
  SoundFree(planar_);
}

int64_t HcaSoundSource::_Fetch(uint64_t offset, uint8_t* out, uint32_t n) {
  if (offset >= size_) return 0;
  if (n > size_ - offset) n = static_cast<uint32_t>(size_ - offset);
  if (memory_ != nullptr) {
    std::memcpy(out, memory_ + offset, n);
    return n;
  }
  const int64_t got = bank_->Read(position_ + offset, out, n);
  if (got < 0) ++read_errors_;
  return got;
}

bool HcaSoundSource::_Init(const HcaSourceOptions& options) {
  // The header first: its size, then the whole of it.
  uint8_t probe[8];
  if (_Fetch(0, probe, sizeof(probe)) != static_cast<int64_t>(sizeof(probe))) return false;
  int32_t header_size = 0;
  if (HcaHeader::ProbeSize(probe, sizeof(probe), &header_size) != kHcaHeaderOk) return false;
  if (header_size < 8 || static_cast<uint32_t>(header_size) > size_) return false;
  auto* header_bytes = static_cast<uint8_t*>(SoundAllocate(static_cast<uint32_t>(header_size)));
  if (header_bytes == nullptr) return false;
  HcaHeader header;
  const bool read = _Fetch(0, header_bytes, static_cast<uint32_t>(header_size)) == header_size;
  if (!read || HcaHeader::Parse(header_bytes, static_cast<size_t>(header_size), &header) != kHcaHeaderOk ||
      header.channels < 1 || header.channels > kHcaMaxChannels || header.block_size > kRingSize / 2) {
    SoundFree(header_bytes);
    return false;
  }
  const int32_t work_size = HcaCodecPlugin::WorkSize(header.channels, header.block_size);
  work_ = work_size > 0 ? SoundAllocate(static_cast<uint32_t>(work_size)) : nullptr;
  ring_ = static_cast<uint8_t*>(SoundAllocate(kRingSize));
  planar_ = static_cast<float*>(SoundAllocate(static_cast<uint32_t>(sizeof(float) * 128 * header.channels)));
  if (work_ != nullptr) plugin_ = HcaCodecPlugin::Create(header.channels, work_, work_size, header.block_size);
  if (plugin_ == nullptr || ring_ == nullptr || planar_ == nullptr) {
    SoundFree(header_bytes);
    return false;
  }
  int64_t start = options.start_sample > 0 ? options.start_sample : 0;
  if (!header.has_loop && start >= header.SampleCount()) start = header.SampleCount();
  plugin_->Start(start, options.loop);
  int32_t consumed = 0, produced = 0;
  float* outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < header.channels; ++c) outputs[c] = planar_ + c * 128;
  const int32_t result = plugin_->Decode(header_bytes, header_size, nullptr, 0, outputs, header.channels, 128,
                                         &consumed, &produced);
  SoundFree(header_bytes);
  if (result != 0 || !plugin_->HasHeader()) return false;
  channels_ = header.channels;
  rate_ = header.sample_rate;
  looping_ = plugin_->loop_length() > 0;
  limit_ = options.limit_samples;
  const uint64_t blocks_end = static_cast<uint64_t>(plugin_->BlockOffset(header.block_count));
  stream_end_ = blocks_end < size_ ? blocks_end : size_;
  fetch_ = static_cast<uint64_t>(plugin_->BlockOffset(plugin_->StartBlock()));
  if (looping_) {
    loop_begin_ = static_cast<uint64_t>(plugin_->BlockOffset(header.loop_start_block));
    loop_end_ = static_cast<uint64_t>(plugin_->BlockOffset(int64_t(header.loop_end_block) + 1));
    if (loop_end_ > stream_end_ || loop_begin_ >= loop_end_) looping_ = false;
  }
  _Refill();
  return !failed_;
}

void HcaSoundSource::_Refill() {
  // Top the ring up while it is at most half full, in feeding order.
  while (!fetch_done_ && ring_fill_ < kRingSize) {
    const uint64_t end = looping_ ? loop_end_ : stream_end_;
    if (fetch_ >= end) {
      if (looping_) {
        fetch_ = loop_begin_;
        continue;
      }
      fetch_done_ = true;
      break;
    }
    const uint32_t write_at = (ring_read_ + ring_fill_) % kRingSize;
    uint32_t room = kRingSize - ring_fill_;
    if (room > kRingSize - write_at) room = kRingSize - write_at;
    if (room > end - fetch_) room = static_cast<uint32_t>(end - fetch_);
    const int64_t got = _Fetch(fetch_, ring_ + write_at, room);
    if (got <= 0) {
      // A failed or short read ends the sound here rather than feeding garbage.
      if (got < 0) failed_ = true;
      fetch_done_ = true;
      break;
    }
    ring_fill_ += static_cast<uint32_t>(got);
    fetch_ += static_cast<uint64_t>(got);
  }
}

bool HcaSoundSource::_DecodeMore() {
  if (finished_) return false;
  float* outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < channels_; ++c) outputs[c] = planar_ + c * 128;
  // A few rounds: a block may be taken without a subframe decoded yet.
  for (int32_t round = 0; round < 4; ++round) {
    if (ring_fill_ < kRingSize / 2) _Refill();
    const uint32_t first = ring_fill_ < kRingSize - ring_read_ ? ring_fill_ : kRingSize - ring_read_;
    const uint32_t second = ring_fill_ - first;
    int32_t consumed = 0, produced = 0;
    const int32_t result =
        plugin_->Decode(ring_ + ring_read_, static_cast<int32_t>(first), second > 0 ? ring_ : nullptr,
                        static_cast<int32_t>(second), outputs, channels_, 128, &consumed, &produced);
    if (consumed < 0) consumed = 0;
    if (static_cast<uint32_t>(consumed) > ring_fill_) consumed = static_cast<int32_t>(ring_fill_);
    ring_read_ = (ring_read_ + static_cast<uint32_t>(consumed)) % kRingSize;
    ring_fill_ -= static_cast<uint32_t>(consumed);
    if (result == -2) {
      failed_ = true;
      ++decode_errors_;
      finished_ = true;
      return false;
    }
    if (result == kHcaSkipBytes || result == kHcaBlockCrcError) ++decode_errors_;
    if (produced > 0) {
      pending_ = produced > 128 ? 128 : produced;
      pending_at_ = 0;
      return true;
    }
    if (plugin_->IsFinished()) break;
    if (consumed == 0 && fetch_done_ && ring_fill_ == 0) break;  // nothing more will come
    if (consumed == 0 && result == 0 && ring_fill_ > 0 && round > 0) break;  // stuck on a partial block
  }
  finished_ = true;
  return false;
}

int32_t HcaSoundSource::Read(float* out, int32_t frames) {
  int32_t done = 0;
  while (done < frames) {
    if (limit_ >= 0 && delivered_ >= limit_) break;
    if (pending_at_ >= pending_ && !_DecodeMore()) break;
    int32_t run = pending_ - pending_at_;
    if (run > frames - done) run = frames - done;
    if (limit_ >= 0 && run > limit_ - delivered_) run = static_cast<int32_t>(limit_ - delivered_);
    for (int32_t i = 0; i < run; ++i) {
      for (int32_t c = 0; c < channels_; ++c) out[(done + i) * channels_ + c] = planar_[c * 128 + pending_at_ + i];
    }
    pending_at_ += run;
    done += run;
    delivered_ += run;
  }
  return done;
}
