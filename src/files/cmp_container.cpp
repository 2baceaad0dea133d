#include "files/cmp_container.h"

#include <cstring>

#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"

namespace {

constexpr size_t kRecordSize = 16;
constexpr uint32_t kMaxField = 0xFFFFFFFFu;

bool IsContainer(const uint8_t* container, size_t containerSize) {
  return container != nullptr && containerSize >= kCmpHeaderSize && std::memcmp(container, "$CMP", 4) == 0;
}

// Offset of the size record, or 0 when it lies outside the bytes given.
size_t RecordOffset(const uint8_t* container, size_t containerSize) {
  const size_t offset = 16 + 16 * size_t(container[12]);
  return offset + kRecordSize <= containerSize ? offset : 0;
}

// Decodes one chunk that must expand to exactly `expected` bytes and whose
// length must lie within `available`; gives its length.
bool DecodeBlock(uint8_t* out, size_t expected, uint8_t* work, size_t workCapacity, const uint8_t* chunk,
                 size_t available, size_t* length) {
  if (available < kCmpChunkHeaderSize) return false;
  *length = ReadBe32(chunk + 8);
  if (*length < kCmpChunkHeaderSize || *length > available || ReadBe32(chunk + 4) != expected) return false;
  return CmpDecodeChunk(out, expected, work, workCapacity, chunk, *length) == 1;
}

// Codecs a choosing block tries, in the order that wins ties.
constexpr int32_t kCandidates[] = {kCmpCodecStored, kCmpCodecCln,     kCmpCodecCl1,
                                   kCmpCodecCl2,    kCmpCodecHuffman, kCmpCodecClh};

size_t Estimate(int32_t codec, uint8_t* work, size_t workCapacity, const uint8_t* input, size_t n) {
  switch (codec) {
    case kCmpCodecStored:
      return Cr0EstimateSize(input, n);
    case kCmpCodecCln:
      return ClnEstimateSize(input, n);
    case kCmpCodecCl1:
      return Cl1EstimateSize(input, n);
    case kCmpCodecCl2:
      return Cl2EstimateSize(input, n);
    case kCmpCodecHuffman:
      return Ch0EstimateSize(input, n);
    case kCmpCodecClh: {
      // The Huffman stage needs the real "$CL0" chunk to estimate.
      if (work == nullptr) return 0;
      const size_t inner = Cl0Encode(work, workCapacity, input, n);
      if (inner == 0) return 0;
      const size_t huffman = Ch0EstimateSize(work, inner);
      return huffman == 0 ? 0 : huffman + kCmpChunkHeaderSize;
    }
    default:
      return 0;
  }
}

size_t EncodeWith(int32_t codec, uint8_t* chunkOut, size_t capacity, uint8_t* work, size_t workCapacity,
                  const uint8_t* input, size_t n, size_t* workUsed) {
  switch (codec) {
    case kCmpCodecStored:
      return Cr0Encode(chunkOut, capacity, input, n);
    case kCmpCodecCl0:
      return Cl0Encode(chunkOut, capacity, input, n);
    case kCmpCodecCln:
      return ClnEncode(chunkOut, capacity, input, n);
    case kCmpCodecCl1:
      return Cl1Encode(chunkOut, capacity, input, n);
    case kCmpCodecCl2:
      return Cl2Encode(chunkOut, capacity, input, n);
    case kCmpCodecHuffman:
      return Ch0Encode(chunkOut, capacity, input, n);
    case kCmpCodecClh:
      if (work == nullptr) return 0;
      return ClhEncode(chunkOut, capacity, work, workCapacity, input, n, workUsed);
    default:
      return 0;
  }
}

// Alignment code of byte 13 and source kind of the size record.
void SourceKind(const uint8_t* input, size_t inputSize, uint8_t* alignmentCode, uint16_t* kind) {
  *alignmentCode = 0;
  *kind = 0;
  if (inputSize < 16 || std::memcmp(input, "$CFH", 4) != 0) return;
  const uint32_t shift = input[15] >> 4;
  // 16 << shift: 32 -> 1 ... 4096 -> 8, anything else 0.
  *alignmentCode = shift >= 1 && shift <= 8 ? uint8_t(shift) : 0;
  *kind = 1;
  const uint64_t next =
      16 + 16 * uint64_t(input[12]) + ((uint64_t(ReadBe32(input + 4)) + 15) & ~uint64_t(15)) + ReadBe32(input + 8);
  if (next + 4 <= inputSize && std::memcmp(input + next, "STPK", 4) == 0) *kind = 3;
}

}  // namespace

bool CmpGetSizes(uint32_t* expanded, uint32_t* work, const uint8_t* container, size_t containerSize) {
  if (!IsContainer(container, containerSize)) return false;
  const size_t record = RecordOffset(container, containerSize);
  if (record == 0) return false;
  if (expanded != nullptr) *expanded = ReadBe32(container + record);
  if (work != nullptr) *work = ReadBe32(container + record + 8);
  return true;
}

int32_t CmpDecode(uint8_t* out, size_t outCapacity, uint8_t* work, size_t workCapacity, const uint8_t* container,
                  size_t containerSize) {
  if (!IsContainer(container, containerSize)) return 0;
  const size_t record = RecordOffset(container, containerSize);
  if (record == 0) return 0;
  const uint32_t total = ReadBe32(container + 4);
  // The total is stored twice; both copies must agree and cover the blocks given.
  if (total < 16 || ReadBe32(container + record + 4) != total) return 0;
  const size_t blocksStart = record + kRecordSize;
  const size_t blocksLength = size_t(total) - 16;
  if (blocksLength > containerSize - blocksStart) return 0;
  const uint8_t* blocks = container + blocksStart;
  const size_t expanded = ReadBe32(container + record);
  if (expanded > outCapacity || (expanded > 0 && out == nullptr)) return 0;
  const size_t blockSize = size_t(ReadBe16(container + record + 12)) * 1024;
  size_t used = 0;
  if (blockSize == 0) {
    if (!DecodeBlock(out, expanded, work, workCapacity, blocks, blocksLength, &used)) return 0;
  } else {
    for (size_t done = 0; done < expanded;) {
      const size_t part = expanded - done < blockSize ? expanded - done : blockSize;
      size_t length = 0;
      if (!DecodeBlock(out + done, part, work, workCapacity, blocks + used, blocksLength - used, &length)) return 0;
      used += length;
      done += part;
    }
  }
  // Bytes between the last block and the stored total mean the sizes lie.
  return used == blocksLength ? 1 : 0;
}

void CmpGetBufferSizes(size_t* outSize, size_t* workSize, int32_t codec, size_t inputSize) {
  const size_t grown = size_t(float(inputSize) * 1.1f);
  const size_t size = grown > 10240 ? grown : 10240;
  if (outSize != nullptr) *outSize = size;
  if (workSize != nullptr) *workSize = codec == kCmpCodecClh || codec == kCmpCodecBest ? size : 0;
}

bool IsCompressedTag(const uint8_t* bytes, size_t size, bool chunkTagsToo) {
  if (bytes == nullptr || size < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (bytes[i] & 0x80) return false;
  if (std::memcmp(bytes, "$CMP", 4) == 0) return true;
  if (!chunkTagsToo) return false;
  static const char* const kChunkTags[] = {"$CR0", "$CL0", "$CL1", "$CL2", "$CLN", "$CH0", "$CLH"};
  for (const char* tag : kChunkTags)
    if (std::memcmp(bytes, tag, 4) == 0) return true;
  return false;
}

size_t CmpEncodeBlock(uint8_t* chunkOut, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* input,
                      size_t n, int32_t codec, size_t* workUsed, int32_t* codecUsed) {
  if (workUsed != nullptr) *workUsed = 0;
  if (codecUsed != nullptr) *codecUsed = codec;
  if (input == nullptr && n > 0) return 0;
  int32_t chosen = codec;
  if (codec == kCmpCodecBestLz || codec == kCmpCodecBest) {
    const size_t candidates = codec == kCmpCodecBestLz ? 4 : sizeof(kCandidates) / sizeof(kCandidates[0]);
    size_t best = 0;
    chosen = -1;
    for (size_t i = 0; i < candidates; ++i) {
      // 0 means the codec cannot code this input at all.
      const size_t estimate = Estimate(kCandidates[i], work, workCapacity, input, n);
      if (estimate != 0 && (chosen < 0 || estimate < best)) {
        best = estimate;
        chosen = kCandidates[i];
      }
    }
    if (chosen < 0) return 0;
  }
  if (codecUsed != nullptr) *codecUsed = chosen;
  size_t used = 0;
  const size_t length = EncodeWith(chosen, chunkOut, capacity, work, workCapacity, input, n, &used);
  if (length != 0 && workUsed != nullptr) *workUsed = used;
  return length;
}

size_t CmpEncode(uint8_t* out, size_t outCapacity, uint8_t* work, size_t workCapacity, const uint8_t* input,
                 size_t inputSize, int32_t blockKB, int32_t codec) {
  if (out == nullptr || outCapacity < kCmpHeaderSize || (input == nullptr && inputSize > 0)) return 0;
  if (blockKB < 0 || blockKB > 0xFFFF || codec < 0 || codec > kCmpCodecBest || inputSize > kMaxField) return 0;
  const size_t blockSize = size_t(blockKB) * 1024;
  const bool single = blockKB == 0 || blockSize >= inputSize;
  size_t position = kCmpHeaderSize;
  size_t largestWork = 0;
  for (size_t done = 0; done < inputSize || (done == 0 && position == kCmpHeaderSize);) {
    const size_t part = single ? inputSize : (inputSize - done < blockSize ? inputSize - done : blockSize);
    size_t used = 0;
    const size_t length = CmpEncodeBlock(out + position, outCapacity - position, work, workCapacity, input + done, part,
                                         codec, &used, nullptr);
    if (length == 0) return 0;
    position += length;
    done += part;
    if (used > largestWork) largestWork = used;
  }
  const size_t total = position - kCmpHeaderSize + 16;
  const size_t padded = (position + 15) & ~size_t(15);
  if (total > kMaxField || padded > outCapacity) return 0;
  std::memset(out + position, 0, padded - position);
  uint8_t alignmentCode = 0;
  uint16_t kind = 0;
  SourceKind(input, inputSize, &alignmentCode, &kind);
  std::memset(out, 0, kCmpHeaderSize);
  std::memcpy(out, "$CMP", 4);
  WriteBe32(out + 4, uint32_t(total));
  out[13] = alignmentCode;
  WriteBe32(out + 16, uint32_t(inputSize));
  WriteBe32(out + 20, uint32_t(total));
  WriteBe32(out + 24, uint32_t(largestWork));
  WriteBe16(out + 28, single ? 0 : uint32_t(blockKB));
  WriteBe16(out + 30, kind);
  return padded;
}
