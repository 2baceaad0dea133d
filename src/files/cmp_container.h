#pragma once
// The engine's compressed container "$CMP": a 16-byte header, a 16-byte size
// record and the content as one or more chunks (see files/cmp_codecs.h), each
// made by its own codec. All header fields are big-endian.
//
// Decoding checks every size, count and length against the bytes given and the
// buffers' capacities; a container that lies about any of them fails (0).
#include <cstddef>
#include <cstdint>

constexpr size_t kCmpHeaderSize = 32;

// Codec numbers of the writer.
enum CmpCodec : int32_t {
  kCmpCodecStored = 0,   // "$CR0"
  kCmpCodecCl0 = 1,      // "$CL0", window 1023
  kCmpCodecCln = 2,      // "$CLN", window 255
  kCmpCodecCl1 = 3,      // "$CL1", window 511
  kCmpCodecCl2 = 4,      // "$CL2", format of "$CL0"
  kCmpCodecHuffman = 5,  // "$CH0"
  kCmpCodecClh = 6,      // "$CL0" then "$CH0" over its output
  kCmpCodecBestLz = 7,   // smallest of 0, 2, 3, 4
  kCmpCodecBest = 8,     // smallest of 0, 2, 3, 4, 5, 6
};

// Expands the whole container into out. `work` must hold the container's work
// size (CmpGetSizes) when it has "$CLH" blocks. Returns 1, or 0 on any fault.
int32_t CmpDecode(uint8_t* out, size_t outCapacity, uint8_t* work, size_t workCapacity, const uint8_t* container,
                  size_t containerSize);

// The size record's expanded size and work size (`work` may be null). False when
// the bytes are no "$CMP" container or too short to hold the size record.
bool CmpGetSizes(uint32_t* expanded, uint32_t* work, const uint8_t* container, size_t containerSize);

// Buffer sizes that suffice for CmpEncode: out = max(inputSize x 1.1, 10240),
// work = out for codecs that need one (6 and 8), else 0 (`workSize` may be null).
void CmpGetBufferSizes(size_t* outSize, size_t* workSize, int32_t codec, size_t inputSize);

// True for "$CMP" and, with chunkTagsToo, for the seven chunk tags; false when
// any of the first four bytes has its top bit set or fewer than 4 bytes are given.
bool IsCompressedTag(const uint8_t* bytes, size_t size, bool chunkTagsToo);

// Writes a container of `input` in blocks of blockKB KB (0 = one block) with the
// given codec; returns its size (a multiple of 16), or 0 when it does not fit
// in outCapacity (or work) or the codec cannot code the input.
size_t CmpEncode(uint8_t* out, size_t outCapacity, uint8_t* work, size_t workCapacity, const uint8_t* input,
                 size_t inputSize, int32_t blockKB, int32_t codec);

// Writes one chunk; codecs 7 and 8 pick the smallest candidate by its size
// estimate. Returns the chunk length or 0; `workUsed` gets the "$CLH"
// intermediate's length (else 0), `codecUsed` the codec written (both may be null).
size_t CmpEncodeBlock(uint8_t* chunkOut, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* input,
                      size_t n, int32_t codec, size_t* workUsed, int32_t* codecUsed);
