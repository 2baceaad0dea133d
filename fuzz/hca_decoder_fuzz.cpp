// Decodes arbitrary bytes as an HCA stream: through the decoder with blocks
// split across two buffers, and through the codec plug-in. A second pass makes
// the header's and every block's CRC right first, so the fuzzer reaches the bit
// stream. Outputs must stay finite-sized and the decoder in bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/cri_error.h"
#include "formats/hca_decoder.h"
#include "kernel/byte_order.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Quiet(CriErrorSeverity, const char*, void*) {}

struct Fixture {
  std::vector<uint8_t> work;
  HcaDecoder* decoder = nullptr;
  std::vector<uint8_t> plugin_work;
  HcaCodecPlugin* plugin = nullptr;
  Fixture() {
    HcaDecoder::InitializeLibrary();
    // A modest block buffer, so that the "block too large" path is reachable.
    work.resize(size_t(HcaDecoder::WorkSize(kHcaMaxChannels, false, 0x2000)));
    HcaDecoder::Create(kHcaMaxChannels, false, work.data(), int32_t(work.size()), &decoder);
    plugin_work.resize(size_t(HcaCodecPlugin::WorkSize(kHcaMaxChannels, 0x2000)));
    plugin = HcaCodecPlugin::Create(kHcaMaxChannels, plugin_work.data(), int32_t(plugin_work.size()), 0x2000);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void Reseal(std::vector<uint8_t>* bytes) {
  std::vector<uint8_t>& b = *bytes;
  if (b.size() < 8) return;
  const size_t header_size = ReadBe16(b.data() + 6);
  if (header_size < 2 || header_size > b.size()) return;
  uint16_t crc = HcaCrc16(b.data(), header_size - 2);
  b[header_size - 2] = uint8_t(crc >> 8);
  b[header_size - 1] = uint8_t(crc);
  HcaHeader h;
  if (HcaHeader::Parse(b.data(), header_size, &h) != kHcaHeaderOk) return;
  for (size_t at = header_size; at + size_t(h.block_size) <= b.size(); at += size_t(h.block_size)) {
    b[at] = 0xFF;
    b[at + 1] = 0xFF;
    crc = HcaCrc16(b.data() + at, size_t(h.block_size) - 2);
    b[at + size_t(h.block_size) - 2] = uint8_t(crc >> 8);
    b[at + size_t(h.block_size) - 1] = uint8_t(crc);
  }
}

void RunDecoder(const std::vector<uint8_t>& b) {
  HcaDecoder* d = Shared().decoder;
  d->Reset();
  static float planes[kHcaMaxChannels][128];
  static int32_t ints[kHcaMaxChannels][128];
  float* outputs[kHcaMaxChannels];
  int32_t* int_outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < kHcaMaxChannels; ++c) outputs[c] = planes[c], int_outputs[c] = ints[c];
  size_t at = 0;
  int32_t used = 0;
  for (int32_t tries = 0; tries < 64 && at < b.size(); ++tries) {
    const int32_t result = d->DecodeHeader(b.data() + at, int32_t(b.size() - at), nullptr, 0, &used);
    Check(used >= 0 && size_t(used) <= b.size() - at);
    if (result == kHcaOk) break;
    if (result != kHcaSkipBytes) return;
    at += size_t(used);
  }
  if (!d->HasHeader()) return;
  at += size_t(used);
  // The range comes from the stream's own bytes.
  const uint8_t knob = b.size() > 9 ? b[9] : 0;
  d->SetRange(int64_t(knob & 7) * 300, (knob & 8) ? 5000 : INT64_MAX);
  int32_t steps = 0;
  while (at < b.size() && steps < 4096) {
    ++steps;
    if (d->NeedsBlock()) {
      const size_t rest = b.size() - at;
      const size_t split = rest / 2 + (steps % 3);  // across the "ring buffer's" end
      const size_t first = split < rest ? split : rest;
      const int32_t result =
          d->SetBlock(b.data() + at, int32_t(first), b.data() + at + first, int32_t(rest - first), &used);
      Check(used >= 0 && size_t(used) <= rest);
      if (result == kHcaNeedMoreData) break;
      if (result != kHcaOk) {
        if (used == 0) break;
        at += size_t(used);
        continue;
      }
      at += size_t(used);
    }
    int32_t written = 0;
    int32_t result;
    switch (steps % 3) {
      case 0: result = d->DecodeFloat(outputs, kHcaMaxChannels, 128, &written); break;
      case 1: result = d->DecodeInt(int_outputs, kHcaMaxChannels, 128, &written); break;
      default: result = d->DecodeSpectrum(outputs, kHcaMaxChannels, 128, &written); break;
    }
    Check(result == kHcaOk && written >= 0 && written <= 128);
    if (steps % 3 == 0) {
      for (int32_t i = 0; i < written; ++i) Check(std::isfinite(planes[0][i]));
    }
    if (d->IsFinished()) break;
  }
}

void RunPlugin(const std::vector<uint8_t>& b) {
  HcaCodecPlugin* p = Shared().plugin;
  const uint8_t knob = b.size() > 10 ? b[10] : 0;
  p->Start(int64_t(knob) * 37, (knob & 1) != 0);
  static float planes[kHcaMaxChannels][512];
  float* outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < kHcaMaxChannels; ++c) outputs[c] = planes[c];
  size_t at = 0;
  for (int32_t steps = 0; steps < 256 && at < b.size(); ++steps) {
    const size_t rest = b.size() - at;
    const size_t first = rest / 3;
    int32_t consumed = 0, produced = 0;
    const int32_t result = p->Decode(b.data() + at, int32_t(first), b.data() + at + first, int32_t(rest - first),
                                     outputs, kHcaMaxChannels, 512, &consumed, &produced);
    Check(consumed >= 0 && size_t(consumed) <= rest && produced >= 0 && produced <= 512);
    if (result < 0) break;
    if (consumed == 0 && produced == 0) break;
    at += size_t(consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  CriErrorSetCallback(Quiet, nullptr);
  std::vector<uint8_t> bytes(data, data + size);
  RunDecoder(bytes);
  RunPlugin(bytes);
  Reseal(&bytes);
  RunDecoder(bytes);
  RunPlugin(bytes);
  return 0;
}
