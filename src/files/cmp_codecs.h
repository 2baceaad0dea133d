#pragma once
// Chunk codecs of the engine's compressed container: stored ("$CR0"), three
// byte-oriented LZ77 variants ("$CLN" window 255, "$CL1" window 511, "$CL0" and
// its twin "$CL2" window 1023), a static byte Huffman code ("$CH0") and "$CL0"
// followed by "$CH0" ("$CLH").
//
// Every chunk starts with a 16-byte big-endian header: tag, expanded size n,
// chunk length L (header included), codec field.
//
// Decoders return 1 on success and 0 on a malformed chunk. They never write
// past `capacity`, never read past `chunkSize` (nor past the chunk's own L),
// and succeed only when they produced exactly n bytes.
// Encoders return L, or 0 when the chunk would not fit in `capacity` (or the
// input cannot be coded, see below). Estimators return the L their encoder
// would produce, or 0 when the encoder would fail for reasons other than
// capacity; callers choosing the smallest codec must skip 0.
#include <cstddef>
#include <cstdint>

constexpr size_t kCmpChunkHeaderSize = 16;
// The file server expands one block of a compressed file to at most this many bytes.
constexpr size_t kCmpBlockExpandedMax = 17408;
// The longest chunks our codecs can make of such a block: an LZ chunk of nothing
// but literal runs (one header byte per 127 bytes), and "$CLH", whose Huffman
// chunk of that LZ chunk carries a table of up to 256 four-byte entries.
constexpr size_t kCmpLzChunkMax = kCmpChunkHeaderSize + kCmpBlockExpandedMax + (kCmpBlockExpandedMax + 126) / 127;
constexpr size_t kCmpBlockLengthMax = 2 * kCmpChunkHeaderSize + 4 * 256 + kCmpLzChunkMax;

// Checks the header of one block of a compressed file (kCmpChunkHeaderSize
// bytes) against the limits of a block and the `remaining` bytes of content
// still to come. Null when it fits; else what is wrong, with the offending
// value (the length or the expanded size) in `*value`.
const char* CmpCheckBlockHeader(const uint8_t* header, uint64_t remaining, uint64_t* value);
// Longest code the "$CH0" table can hold.
constexpr int32_t kCh0MaxCodeLength = 19;

// "$CR0": the bytes as they are.
int32_t Cr0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t Cr0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t Cr0EstimateSize(const uint8_t* input, size_t n);

// "$CL0" (decoder also accepts "$CL2", which shares the format).
int32_t Cl0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t Cl0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t Cl0EstimateSize(const uint8_t* input, size_t n);

// "$CL2": "$CL0" under another tag.
int32_t Cl2Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t Cl2Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t Cl2EstimateSize(const uint8_t* input, size_t n);

// "$CL1".
int32_t Cl1Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t Cl1Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t Cl1EstimateSize(const uint8_t* input, size_t n);

// "$CLN".
int32_t ClnDecode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t ClnEncode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t ClnEstimateSize(const uint8_t* input, size_t n);

// "$CH0". Encoding fails (0) when a code would need more than 19 bits, which
// inputs of up to 17,710 bytes never do.
int32_t Ch0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize);
size_t Ch0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n);
size_t Ch0EstimateSize(const uint8_t* input, size_t n);

// "$CLH": the "$CL0" chunk of the input, Huffman-coded as a whole. `work` holds
// the intermediate "$CL0" chunk (its length is the header's codec field);
// `workUsed` (may be null) receives that length.
int32_t ClhDecode(uint8_t* out, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* chunk,
                  size_t chunkSize);
size_t ClhEncode(uint8_t* chunkOut, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* input, size_t n,
                 size_t* workUsed);

// Expands one chunk by its tag. Unknown tags fail (0).
int32_t CmpDecodeChunk(uint8_t* out, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* chunk,
                       size_t chunkSize);
