// HcaCodecPlugin: the player's side of the decoder (declared in hca_decoder.h).
#include <cstddef>
#include <new>

#include "formats/cri_error.h"
#include "formats/hca_decoder.h"

namespace {

constexpr size_t kAlign = 64;
size_t PluginSize() { return (sizeof(HcaCodecPlugin) + kAlign - 1) & ~(kAlign - 1); }

// Two input buffers with a read position across them.
struct Input {
  const uint8_t* data1;
  int32_t length1;
  const uint8_t* data2;
  int32_t length2;

  void Advance(int32_t count) {
    if (count < length1) {
      data1 += count;
      length1 -= count;
      return;
    }
    count -= length1;
    data1 = data2 + count;
    length1 = length2 - count;
    data2 = nullptr;
    length2 = 0;
  }
  int64_t Size() const { return int64_t(length1) + length2; }
  uint8_t First() const { return length1 > 0 ? data1[0] : data2[0]; }
};

}  // namespace

const char* HcaCodecPlugin::Version() { return "HCA Codec Plugin Ver.1.04.01"; }

int32_t HcaCodecPlugin::WorkSize(int32_t channels, int32_t max_block_size) {
  const int32_t decoder = HcaDecoder::WorkSize(channels, false, max_block_size);
  return decoder == 0 ? 0 : int32_t(kAlign - 1 + PluginSize()) + decoder;
}

HcaCodecPlugin* HcaCodecPlugin::Create(int32_t channels, void* work, int32_t work_size, int32_t max_block_size) {
  const int32_t needed = WorkSize(channels, max_block_size);
  if (work == nullptr || needed == 0 || work_size < needed) return nullptr;
  uint8_t* base = static_cast<uint8_t*>(work);
  uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(base) + kAlign - 1) & ~(kAlign - 1));
  HcaDecoder::InitializeLibrary();
  HcaDecoder* decoder = nullptr;
  const int32_t decoder_size = work_size - int32_t(aligned - base) - int32_t(PluginSize());
  if (HcaDecoder::Create(channels, false, aligned + PluginSize(), decoder_size, &decoder) != kHcaOk) {
    HcaDecoder::FinalizeLibrary();
    return nullptr;
  }
  HcaCodecPlugin* plugin = new (aligned) HcaCodecPlugin();
  plugin->_decoder = decoder;
  return plugin;
}

void HcaCodecPlugin::Destroy() {
  if (_decoder == nullptr) return;
  _decoder->Destroy();
  _decoder = nullptr;
  HcaDecoder::FinalizeLibrary();
}

void HcaCodecPlugin::Start(int64_t start_sample, bool loop) {
  _start_sample = start_sample > 0 ? start_sample : 0;
  _loop_requested = loop;
  _header_decoded = false;
  _loop_length = 0;
  _start_block = 0;
  if (_decoder != nullptr) _decoder->Reset();
}

bool HcaCodecPlugin::IsFinished() const {
  return _header_decoded && _loop_length <= 0 && _decoder != nullptr && _decoder->IsFinished();
}

int32_t HcaCodecPlugin::DecodeHeaderStep(const uint8_t* data1, int32_t length1, const uint8_t* data2,
                                         int32_t length2, int32_t* consumed) {
  _decoder->Reset();
  _decoder->SetCipherTable(nullptr, 0);  // no library-wide table in this system
  const int32_t result = _decoder->DecodeHeader(data1, length1, data2, length2, consumed);
  if (result != kHcaOk) return result;
  _decoder->GetHeader(&_header);
  _header_decoded = true;

  const HcaHeader& h = _header;
  constexpr int64_t kBlock = kHcaSamplesPerBlock;
  int64_t loop_length = (int64_t(h.loop_end_block) - h.loop_start_block + 1) * kBlock - h.loop_start_skip -
                        h.loop_end_drop;
  if (!_loop_requested || loop_length < 0) loop_length = 0;
  _loop_length = loop_length;
  int64_t v = _start_sample;
  if (loop_length > 0) {
    const int64_t a = int64_t(h.loop_start_block) * kBlock + h.loop_start_skip - h.start_drop;
    if (v >= loop_length + a) v = a + (v - a) % loop_length;
  }
  const int64_t end = loop_length > 0 ? (int64_t(h.loop_end_block) + 1) * kBlock - h.loop_end_drop
                                      : int64_t(h.block_count) * kBlock - h.end_drop;
  const int64_t skip = h.start_drop + v % kBlock;
  int64_t remaining = end - skip - (v - v % kBlock);
  if (remaining < 0) remaining = 0;
  _decoder->SetRange(skip, remaining);
  _start_block = v / kBlock;
  return kHcaOk;
}

int32_t HcaCodecPlugin::Decode(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2,
                               float* const* outputs, int32_t output_count, int32_t capacity, int32_t* consumed,
                               int32_t* produced) {
  if (consumed != nullptr) *consumed = 0;
  if (produced != nullptr) *produced = 0;
  if (_decoder == nullptr || consumed == nullptr || produced == nullptr || outputs == nullptr ||
      capacity < kHcaSamplesPerSubframe || length1 < 0 || length2 < 0 || (data1 == nullptr && length1 > 0) ||
      (data2 == nullptr && length2 > 0)) {
    return 0;
  }
  Input input{data1, length1, data2, length2};
  float* out[kHcaMaxChannels];
  for (;;) {
    if (!_header_decoded) {
      int32_t used = 0;
      const int32_t result = DecodeHeaderStep(input.data1, input.length1, input.data2, input.length2, &used);
      if (result == kHcaNeedMoreData) return 0;
      if (result != kHcaOk) {
        CriErrorReport("E2009100101:Failed to decode HCA header.");
        return -2;
      }
      if (output_count < _header.channels) return 0;
      input.Advance(used);
      *consumed += used;
    }
    if (_decoder->IsFinished()) {
      if (input.Size() > 0 && (input.First() & 0x7F) == 'H') {
        _header_decoded = false;  // another stream follows
        continue;
      }
      if (_loop_length <= 0) return 0;
      _decoder->SetRange(_header.loop_start_skip, _loop_length);
    }
    if (capacity - *produced < kHcaSamplesPerSubframe) return 0;
    if (_decoder->NeedsBlock()) {
      int32_t used = 0;
      const int32_t result = _decoder->SetBlock(input.data1, input.length1, input.data2, input.length2, &used);
      if (result == kHcaNeedMoreData) return 0;
      input.Advance(used);
      *consumed += used;
      if (result != kHcaOk) return result;
    }
    while (capacity - *produced >= kHcaSamplesPerSubframe && !_decoder->NeedsBlock()) {
      for (int32_t c = 0; c < _header.channels; ++c) out[c] = outputs[c] + *produced;
      int32_t written = 0;
      if (_decoder->DecodeFloat(out, _header.channels, capacity - *produced, &written) != kHcaOk) return 0;
      *produced += written;
    }
  }
}
