#pragma once
// The byte layout of a flash file ("flash.sfl"): little-endian sections of
// records; timeline records hold frames, frames hold tags, action tags hold
// action records. Matrices and colour transforms are bit-packed with one
// presence bit per value. The file is read in place: nothing here copies it.
#include <cstddef>
#include <cstdint>

namespace flash_format {

// Section types; slot numbers of GameFlashResource's database table. The
// flash writer writes these very ids.
enum SectionType : uint32_t {
  kSectionPlace = 1,
  kSectionTexture = 2,
  kSectionShape = 3,
  kSectionText = 4,
  kSectionSprite = 5,
  kSectionMain = 6,
  kSectionTypeCount = 7,  // table size; entry 0 stays empty
};
// "place", "texture", "shape", "text", "sprite", "main"; null for other types.
const char* SectionName(uint32_t type);

// Tag codes acted on; all others are kept in the tag count and ignored.
enum TagCode : uint16_t {
  kTagShowFrame = 1,  // ends a frame as files write it; the player needs no tag for that
  kTagPlaceObject = 4,
  kTagRemoveObject = 5,
  kTagDoAction = 12,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagDoInitAction = 59,
};

// Kinds of a placed character.
enum Kind : uint8_t { kKindShape = 3, kKindText = 4, kKindSprite = 5 };

// Action codes acted on; all others are skipped by their length.
enum ActionCode : uint8_t {
  kActionEnd = 0x00,
  kActionNextFrame = 0x04,
  kActionPreviousFrame = 0x05,
  kActionPlay = 0x06,
  kActionStop = 0x07,
  kActionGotoFrame = 0x81,
  kActionGetUrl = 0x83,
  kActionSetTarget = 0x8B,
  kActionGotoLabel = 0x8C,
};

// PlaceObject / PlaceObject2 flag bits.
enum PlaceFlag : uint8_t {
  kPlaceMove = 0x01,          // PlaceObject2 only; the player does not read it
  kPlaceHasCharacter = 0x02,  // PlaceObject2 only
  kPlaceHasMatrix = 0x04,
  kPlaceHasColorTransform = 0x08,
  kPlaceHasName = 0x20,       // PlaceObject2 only
  kPlaceHasClipDepth = 0x40,  // PlaceObject2 only
};

constexpr size_t kFileHeaderSize = 16;
constexpr size_t kSectionHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 16;
constexpr size_t kFrameFixedSize = 8;  // tag block size, header size, tag count; the label follows
constexpr size_t kTagHeaderSize = 4;
constexpr size_t kActionHeaderSize = 4;
constexpr size_t kQuadSize = 24;
constexpr size_t kTextRecordMinSize = 40;

// Signed two's-complement field of `count` bits (0-32) read most significant bit
// first at *bit_position of `data`; the field's own top bit is its sign. A count
// of 0 reads 0 and consumes nothing. The caller makes sure the bits exist.
int32_t ReadSignedBits(const uint8_t* data, uint32_t* bit_position, uint32_t count);
// The same field unsigned.
uint32_t ReadUnsignedBits(const uint8_t* data, uint32_t* bit_position, uint32_t count);

}  // namespace flash_format

// A 2D affine transform for row vectors: rows (a, b, 0), (c, d, 0), (tx, ty, 1);
// (x, y) maps to (x a + y c + tx, x b + y d + ty). Translation in pixels.
struct GameFlashMatrix {
  float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

  static GameFlashMatrix Identity() { return {}; }
  // this x other (this transform first).
  GameFlashMatrix Multiply(const GameFlashMatrix& other) const;
  bool operator==(const GameFlashMatrix& other) const;
};

// Colour = colour x multiply + add, per channel r, g, b, a.
struct GameFlashColorTransform {
  float multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float add[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  static GameFlashColorTransform Identity() { return {}; }
  bool operator==(const GameFlashColorTransform& other) const;
};

// Both hand their floats on as the draw parameters' 9-float matrix and 8-float
// colour transform.
static_assert(sizeof(GameFlashMatrix) == 9 * sizeof(float));
static_assert(sizeof(GameFlashColorTransform) == 8 * sizeof(float));

// Decoders of the bit-packed encodings. Each reads at most `available` bytes from
// `data` and returns the bytes the encoding takes, or 0 when it runs past them
// (every encoding takes at least its presence byte).
size_t GameFlashDecodeMatrix(const uint8_t* data, size_t available, GameFlashMatrix* out);
size_t GameFlashDecodeColorTransform(const uint8_t* data, size_t available, GameFlashColorTransform* out);
