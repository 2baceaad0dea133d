#pragma once
// HCA decoder and the player's codec plug-in over it.
//
// HcaDecoder lives in a caller's work area (no allocation after Create). It takes
// the header once, then one block at a time from one or two buffers (the player
// reads through a ring buffer), and gives up to 128 samples per channel per call.
// Output is PLANAR float: one array per channel, nominally [-1, 1] (never
// clamped; DecodeInt scales by 32768 and clamps to the int32 range).
//
// Typical use:
//   HcaDecoder::InitializeLibrary();
//   HcaDecoder* d; HcaDecoder::Create(channels, false, work, HcaDecoder::WorkSize(channels, false), &d);
//   d->DecodeHeader(bytes, n, nullptr, 0, &used);        // 9: more data, 10: skip `used` bytes
//   d->GetHeader(&h); d->SetRange(h.start_drop, h.SampleCount());  // else it never finishes
//   while (!d->IsFinished()) {
//     if (d->NeedsBlock()) { d->SetBlock(p1, n1, p2, n2, &used); ...advance by used... }
//     d->DecodeFloat(outputs, channels, 128, &written);   // 0-128 samples per channel
//   }
//
// HcaCodecPlugin adds the play range (start sample, start/end drops), looping and
// a restart when another header follows.
#include <cstdint>

#include "formats/hca_header.h"

// Decoder results.
enum : int32_t {
  kHcaOk = 0,
  kHcaBadArgument = 1,
  kHcaOutOfRange = 2,       // too small or out of range
  kHcaNotInitialized = 5,   // library not started
  kHcaNoHeader = 6,         // no header decoded yet
  kHcaNoMemory = 7,         // work area missing or too small
  kHcaLayoutError = 8,      // internal layout error (e.g. synthesis on a decoder made without it)
  kHcaNeedMoreData = 9,
  kHcaSkipBytes = 10,       // skip the reported byte count and retry
  kHcaUnsupported = 11,     // valid header this decoder cannot play
  kHcaBlockCrcError = 12,   // skip the reported byte count
};

class HcaDecoder {
 public:
  // Library start/end reference count; Create fails with 5 while it is 0.
  static void InitializeLibrary();
  static void FinalizeLibrary();
  static bool IsLibraryInitialized();
  // "\nHCA Decoder (Float) Ver.2.06.04 Build:Oct 18 2016 15:06:40\n"
  static const char* Version();

  // Work-area bytes for a decoder of `channels` channels whose block buffer holds
  // blocks up to `max_block_size` bytes (and at least 1024, which also joins a
  // header split across the two input buffers). 0 for bad arguments.
  static int32_t WorkSize(int32_t channels, bool without_synthesis, int32_t max_block_size = kHcaMaxBlockSize);
  // Places a decoder in `work` (any alignment). 2 for channels outside 1-16, 7 when
  // the area is missing or too small, 5 when the library is not started. Ends with Reset().
  static int32_t Create(int32_t channels, bool without_synthesis, void* work, int32_t work_size, HcaDecoder** out);
  void Destroy();
  // Clears the overlap state, the block counter and the skip, sets the remaining
  // count to its maximum, and forgets the header.
  void Reset();

  // Header from buffer 1 then buffer 2. 0: *consumed = header size. 9: wait for
  // more. 10: skip *consumed bytes (garbage up to the next byte whose low 7 bits
  // are 'H', or an invalid header). 11: more channels than this decoder holds, a
  // block larger than its buffer, resolutions other than 1-15, or a band layout
  // outside 128 bands.
  int32_t DecodeHeader(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2,
                       int32_t* consumed);
  // One block from buffer 1 then buffer 2. 0: *consumed = block size. 6: no header.
  // 9: fewer than block size bytes. 10 / 12 (sync / CRC): skip *consumed bytes, up
  // to the next 0xFF byte; the decoder keeps waiting for a block.
  int32_t SetBlock(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2, int32_t* consumed);

  // At most one subframe: *written = 0-128 samples per channel, at the start of
  // each outputs[c] (capacity >= 128, count >= channels, else 2). 6: no header;
  // 8: the decoder was created without synthesis state.
  int32_t DecodeFloat(float* const* outputs, int32_t count, int32_t capacity, int32_t* written);
  // As DecodeFloat, then x -> x x 32768 truncated towards zero, clamped to int32.
  int32_t DecodeInt(int32_t* const* outputs, int32_t count, int32_t capacity, int32_t* written);
  // As DecodeFloat but interleaved: `out` holds capacity frames of channels samples.
  int32_t DecodeFloatInterleaved(float* out, int32_t capacity_frames, int32_t* written);
  // One subframe without synthesis (HFR and intensity applied): the first total-bands
  // spectral values per channel, zeros up to 128. Ignores the play range.
  int32_t DecodeSpectrum(float* const* outputs, int32_t count, int32_t capacity, int32_t* written);

  // Samples to skip, then samples to deliver (both >= 0, else 1).
  int32_t SetRange(int64_t skip, int64_t remaining);
  // A 256-byte substitution table for scrambled blocks (must map 0->0 and 255->255,
  // else 2); null clears it. The table is referenced, not copied.
  int32_t SetCipherTable(const uint8_t* table, int32_t size);

  bool HasHeader() const { return _header_size != 0; }
  bool NeedsBlock() const { return _counter < 1 || _counter > 10; }
  bool IsFinished() const { return _remaining <= 0 && _counter > 10; }
  int32_t capacity() const { return _capacity; }
  int64_t skip() const { return _skip; }
  int64_t remaining() const { return _remaining; }

  // Getters: 6 before a header (volume then reads -1.0).
  int32_t GetChannels(int32_t* channels) const;
  int32_t GetSampleRate(int32_t* rate) const;
  int32_t GetBlockInfo(int32_t* block_count, int32_t* start_drop, int32_t* end_drop) const;
  int32_t GetBlockSize(int32_t* block_size) const;
  int32_t GetLoopInfo(int32_t* start_block, int32_t* start_skip, int32_t* end_block, int32_t* end_drop) const;
  int32_t GetTrackCount(int32_t* tracks) const;
  int32_t GetChannelLayout(int32_t* layout) const;
  int32_t GetVolume(float* volume) const;
  int32_t GetHeaderSize(int32_t* size) const;
  // The whole parsed record (its comment view cleared: the bytes are gone).
  int32_t GetHeader(HcaHeader* header) const;

  struct Channel;  // per-channel state, in the work area

 private:
  HcaDecoder() = default;
  int32_t DecodeSubframe(float* const* outputs, bool synthesize);
  void ReadFrameHeader();
  void SkipSubframe();

  int32_t _capacity = 0;
  bool _has_synthesis = false;
  // From the header.
  int32_t _channels = 0, _sample_rate = 0, _block_count = 0, _start_drop = 0, _end_drop = 0;
  int32_t _loop_start_block = 0, _loop_start_skip = 0, _loop_end_block = 0, _loop_end_drop = 0;
  int32_t _header_size = 0, _block_size = 0, _block_bits = 0;
  int32_t _total_bands = 0, _base_bands = 0, _stereo_bands = 0, _hfr_groups = 0, _bands_per_hfr_group = 0;
  int32_t _track_count = 0, _channel_layout = 0;
  float _volume = -1.0f;
  // Current frame.
  int32_t _level = 0, _level_fraction = 0;
  int32_t _counter = 0;  // 0 no block, 1 taken, 2 frame header read, 3-10 subframes read, 11 done
  bool _frame_unread = false;  // a subframe of this block was skipped unread; the rest are too
  int32_t _bit_position = 0;
  int64_t _skip = 0;
  int64_t _remaining = 0;
  uint8_t* _block = nullptr;  // block buffer, followed by zero padding for overrunning reads
  int32_t _block_capacity = 0;
  const uint8_t* _cipher_table = nullptr;
  Channel* _channel = nullptr;
  bool _has_stereo = false;
  HcaHeader _header;
};

// The player's codec for HCA streams. Work area: WorkSize(channels) bytes.
//
// Input: the caller feeds the stream's bytes in order (header, then blocks) as one
// or two buffers. With a start sample v, blocks are fed from block StartBlock() on
// (byte offset BlockOffset(StartBlock())), not from block 0. With looping, after
// the loop end block the caller feeds blocks again from the loop start block
// (BlockOffset(loop start block)); the plug-in restarts the range by itself.
class HcaCodecPlugin {
 public:
  static const char* Version();  // "HCA Codec Plugin Ver.1.04.01"
  static int32_t WorkSize(int32_t channels, int32_t max_block_size = kHcaMaxBlockSize);
  // Starts the decoder library; null when the area is too small or channels are outside 1-16.
  static HcaCodecPlugin* Create(int32_t channels, void* work, int32_t work_size, int32_t max_block_size = kHcaMaxBlockSize);
  // Ends the decoder library.
  void Destroy();

  // Before the first Decode (and to restart): the start sample and whether the
  // stream's loop (if it has one) is played. Forgets any header.
  void Start(int64_t start_sample, bool loop);

  // One step. Outputs are planar, `capacity` samples per channel (less than 128:
  // nothing happens). *consumed: input bytes to drop (header, blocks, or bytes
  // skipped over a bad block); *produced: samples written per channel.
  // Result 0 (including "waiting for more input"), -2 after "E2009100101:Failed to
  // decode HCA header.", or 10 / 12 for a bad block (already counted in *consumed).
  int32_t Decode(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2, float* const* outputs,
                 int32_t output_count, int32_t capacity, int32_t* consumed, int32_t* produced);

  bool HasHeader() const { return _header_decoded; }
  const HcaHeader& header() const { return _header; }  // valid once HasHeader()
  int32_t channels() const { return _header.channels; }
  int32_t block_size() const { return _header.block_size; }
  // Finished and nothing more will come (no loop, and no further header seen).
  bool IsFinished() const;
  int64_t StartBlock() const { return _start_block; }
  int64_t BlockOffset(int64_t block) const { return int64_t(_header.header_size) + block * _header.block_size; }
  int64_t loop_length() const { return _loop_length; }
  HcaDecoder* decoder() { return _decoder; }

 private:
  HcaCodecPlugin() = default;
  int32_t DecodeHeaderStep(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2,
                           int32_t* consumed);

  HcaDecoder* _decoder = nullptr;
  HcaHeader _header;
  bool _header_decoded = false;
  int64_t _start_sample = 0;
  bool _loop_requested = false;
  int64_t _loop_length = 0;
  int64_t _start_block = 0;
};
