#pragma once
// CRILAYLA: the LZ compression of archive entries. An image is
//
//   "CRILAYLA", u32 decoded size of the compressed part, u32 bit-stream size
//   (both little-endian), the bit stream, then the first 256 bytes of the data as is.
//
// The bit stream is read from its end back to its start, most significant bit
// first, and the data is produced from its end back towards its start:
//   0 + 8 bits                     literal byte
//   1 + 13-bit d + length code     copy n = 3 + L bytes from d + 3 bytes further up
// Length code: 2 bits (0-2), then 3 bits (3 + 0-6), then 5 bits (10 + 0-30), then
// 41 + a sum of 8-bit values that goes on while a value is 255.
//
// Decoding allocates nothing and may run in place: the image may share the
// destination buffer, and a stream whose output would overwrite bytes not read
// yet fails instead. The image is best put at the START of the destination
// (the output then trails the reader from above). At the end of the buffer the
// output runs towards the reader, which works only while the data decoded so far
// (its end) compresses poorly.
#include <cstddef>
#include <cstdint>

constexpr size_t kLaylaHeaderSize = 16;
constexpr size_t kLaylaPrefixSize = 256;  // the data's first bytes, kept plainly at the image's end
constexpr int32_t kLaylaDecoderWorkSize = 312;

// One decoder of the decode device, routines in the device's table order.
class CriFsDecoder {
 public:
  virtual void Release() = 0;
  // The decoded size on success, 0 on failure.
  virtual int64_t Decode(const uint8_t* image, int64_t image_length, uint8_t* dest, int64_t dest_size) = 0;
  // The full decoded size, or -1 when the bytes are no image of this decoder.
  virtual int64_t GetDecodedSize(const uint8_t* data, int64_t length) const = 0;
  virtual int32_t GetCodecId() const = 0;
  virtual bool IsLayla(const uint8_t* data, int64_t length) const = 0;
  virtual void Nop() = 0;

 protected:
  ~CriFsDecoder() = default;
};

class LaylaDecoder final : public CriFsDecoder {
 public:
  void Release() override {}
  // Keeps the image's last 256 bytes aside first, so `dest` may overlap the image.
  int64_t Decode(const uint8_t* image, int64_t image_length, uint8_t* dest, int64_t dest_size) override;
  int64_t GetDecodedSize(const uint8_t* data, int64_t length) const override;
  int32_t GetCodecId() const override { return 0; }
  bool IsLayla(const uint8_t* data, int64_t length) const override;
  void Nop() override {}

 private:
  uint8_t _saved_prefix[kLaylaPrefixSize];
};

// Places a decoder in a caller's work area of at least kLaylaDecoderWorkSize
// bytes; nothing else is allocated. Null (after a message) when it does not fit.
LaylaDecoder* crifsdecomplayla_Create(void* work, int32_t work_size);

// The two header values; false when the header is shorter than 16 bytes.
bool LaylaHeaderInfo(const uint8_t* header, int64_t length, uint32_t* decoded_part_size, uint32_t* stream_size);

// Decodes `input` (the bit stream) into the whole of `output`, from the end of
// both. The output size on success, 0 on failure: a read below `input`, a copy
// from beyond the bytes already produced or below `output`, or a write over
// input bytes not read yet.
int64_t LaylaDecodeCore(const uint8_t* input, int64_t input_length, uint8_t* output, int64_t output_size);

// The decode device's decoder slots. An archive's "Codec" value picks one: 128
// the second, 129 the third, anything else CRILAYLA. Only CRILAYLA is ever
// installed.
class CriFsDecodeDevice {
 public:
  CriFsDecodeDevice();
  // Null, after "E2011121404", for an empty slot.
  CriFsDecoder* GetDecoder(uint32_t codec);

 private:
  alignas(16) unsigned char _layla_work[kLaylaDecoderWorkSize];
  CriFsDecoder* _slots[3] = {};
};

// The loader's rules for a compressed archive entry, each failure reported
// through the error callback.
// Before the read: the entry must be loaded whole, from offset 0, into a buffer
// that holds its extracted size.
bool CriFsCheckCompressedLoad(int64_t offset, int64_t load_size, int64_t extracted_size, int64_t buffer_size);
// After the whole image was read: picks the decoder, asks it for the decoded
// size and decodes into `dest` (which may hold the image, see above). The
// decoded size, or -1.
int64_t CriFsDecodeCompressed(CriFsDecodeDevice* device, uint32_t codec, const uint8_t* image, int64_t image_length,
                              uint8_t* dest, int64_t dest_size);
