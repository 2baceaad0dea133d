// Parses arbitrary bytes as an HCA header, as given and with its CRC made
// right (so the fuzzer reaches the chunk and value checks), and writes every
// accepted header back: the canonical bytes must parse to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/hca_header.h"
#include "kernel/byte_order.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void RoundTrip(const HcaHeader& h) {
  HcaHeader copy = h;
  copy.header_size = copy.CanonicalSize();
  std::vector<uint8_t> out(size_t(copy.header_size));
  if (copy.Write(out.data(), out.size()) != kHcaHeaderOk) return;  // e.g. a loop skip the writer cannot hold
  Check(HcaCrc16(out.data(), out.size()) == 0);
  HcaHeader back;
  Check(HcaHeader::Parse(out.data(), out.size(), &back) == kHcaHeaderOk);
  Check(back.channels == h.channels && back.sample_rate == h.sample_rate && back.block_count == h.block_count);
  Check(back.block_size == h.block_size && back.total_bands == h.total_bands && back.base_bands == h.base_bands);
  Check(back.stereo_bands == h.stereo_bands && back.bands_per_hfr_group == h.bands_per_hfr_group);
  Check(back.hfr_group_count == h.hfr_group_count && back.cipher_type == h.cipher_type);
  Check(back.comment_length == h.comment_length);
  Check(h.comment_length == 0 || std::memcmp(back.comment, h.comment, size_t(h.comment_length)) == 0);
}

void ParseOne(const uint8_t* data, size_t size) {
  HcaHeader h;
  const int32_t result = HcaHeader::Parse(data, size, &h);
  Check(result >= 0 && result <= 9);
  int32_t probe_size = 0;
  HcaHeader::ProbeSize(data, size, &probe_size);
  if (result != kHcaHeaderOk) return;
  Check(h.header_size <= int32_t(size) && h.Check() == kHcaHeaderOk);
  if (h.comment != nullptr) {
    const uint8_t* text = reinterpret_cast<const uint8_t*>(h.comment);
    Check(text >= data && text + h.comment_length <= data + size);
  }
  HcaChannelType roles[kHcaMaxChannels];
  HcaChannelRoles(h, roles);
  for (HcaChannelType role : roles) Check(int(role) <= 2);
  RoundTrip(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copies, so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  ParseOne(bytes.data(), bytes.size());
  if (size >= 8) {
    const size_t header_size = ReadBe16(data + 6);
    if (header_size >= 2 && header_size <= size) {
      const uint16_t crc = HcaCrc16(bytes.data(), header_size - 2);
      bytes[header_size - 2] = uint8_t(crc >> 8);
      bytes[header_size - 1] = uint8_t(crc);
      ParseOne(bytes.data(), bytes.size());
    }
  }
  return 0;
}
