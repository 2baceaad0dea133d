#pragma once
// Blocks of the resource container (".srd"): a tree of tagged blocks.
//
// Header (16 bytes): tag (4 ASCII bytes, compared as a big-endian word), data
// size and child size (big-endian), extra header length in 16-byte units, 3
// unread bytes. Data follows the (extra) header, padded to 16; the children
// follow the padded data; every list of blocks ends with "$CT0". Inside block
// data everything is little-endian.
//
// The data comes from files: every helper that moves to another block takes
// `end`, the end of the region the block lies in, and refuses to step outside.
#include <cstddef>
#include <cstdint>

// "$CT0" -> 0x24435430: the tag as the big-endian word the blocks are compared by.
// (A loop, not ReadBe32: this one is made at compile time.)
constexpr uint32_t Kt2Tag(const char (&tag)[5]) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = word << 8 | uint8_t(tag[i]);
  return word;
}

constexpr uint32_t kKt2BlockHeaderSize = 16;

// Every block tag the readers and the writers share, defined here once.
// The container's own blocks.
constexpr uint32_t kKt2TagFileHeader = Kt2Tag("$CFH");
constexpr uint32_t kKt2TagTerminator = Kt2Tag("$CT0");
constexpr uint32_t kKt2TagInfo = Kt2Tag("$RSI");
constexpr uint32_t kKt2TagContainerHeader = Kt2Tag("$RSF");  // the writer's container header block
// Items the resource factory makes.
constexpr uint32_t kKt2TagTexture = Kt2Tag("$TXR");
constexpr uint32_t kKt2TagVertexBuffer = Kt2Tag("$VTX");
constexpr uint32_t kKt2TagVertexShader = Kt2Tag("$VSD");
constexpr uint32_t kKt2TagPixelShader = Kt2Tag("$PSD");
constexpr uint32_t kKt2TagComputeShader = Kt2Tag("$CSD");
// Model data blocks.
constexpr uint32_t kKt2TagTextureInfo = Kt2Tag("$TXI");
constexpr uint32_t kKt2TagMaterial = Kt2Tag("$MAT");
constexpr uint32_t kKt2TagMesh = Kt2Tag("$MSH");
constexpr uint32_t kKt2TagScene = Kt2Tag("$SCN");
constexpr uint32_t kKt2TagSceneTree = Kt2Tag("$TRE");
constexpr uint32_t kKt2TagSkeleton = Kt2Tag("$SKL");
constexpr uint32_t kKt2TagAnimation = Kt2Tag("$ANM");
constexpr uint32_t kKt2TagCollisionMesh = Kt2Tag("$COL");
constexpr uint32_t kKt2TagLight = Kt2Tag("$LGT");
constexpr uint32_t kKt2TagCloth = Kt2Tag("$CLT");
constexpr uint32_t kKt2TagVolumeTree = Kt2Tag("$VTR");
constexpr uint32_t kKt2TagRendererVolumeTree = Kt2Tag("$OVT");  // the model renderer's own volume tree
// Script command programs.
constexpr uint32_t kKt2TagGscFile = Kt2Tag("$GSF");  // the top block our writer wraps a program in
constexpr uint32_t kKt2TagGscHeader = Kt2Tag("$GSH");
constexpr uint32_t kKt2TagGscCode = Kt2Tag("$GSC");
constexpr uint32_t kKt2TagGscData = Kt2Tag("$GSD");
constexpr uint32_t kKt2TagGscEntry = Kt2Tag("$GSA");

// The base array: container image and its companions, with their sizes.
struct Kt2ResourceBases {
  uint8_t* image = nullptr;
  size_t image_size = 0;
  uint8_t* srdi = nullptr;
  size_t srdi_size = 0;
  uint8_t* srdv = nullptr;
  size_t srdv_size = 0;
};

// "$RSI" data layout (offsets from the start of the "$RSI" data).
enum : uint32_t {
  kKt2InfoLocationCount = 3,     // uint8
  kKt2InfoAttributeCount = 4,    // uint16
  kKt2InfoRelocationCount = 6,   // uint16, zeroed once applied
  kKt2InfoAttributeTable = 8,    // uint16 offset
  kKt2InfoRelocationTable = 10,  // uint16 offset
  kKt2InfoName = 12,             // uint32 offset of a NUL-terminated name
  kKt2InfoLocations = 16,        // 16-byte data-location entries
  kKt2InfoLocationEntrySize = 16,
};

// Bases of a data-location word (bits 29-31); bits 0-28 are the offset.
enum : uint32_t {
  kKt2LocationInfo = 0,  // inside the "$RSI" data
  kKt2LocationSrdi = 1,
  kKt2LocationSrdv = 2,
};

class Kt2ResourceBlock {  // all static; `end` = the end of the region the block lies in
 public:
  // Header, data and children lie before end (and the block pointer is not null).
  static bool IsValid(const uint8_t* block, const uint8_t* end);
  static uint32_t GetTag(const uint8_t* block);
  static uint32_t GetDataSize(const uint8_t* block);
  static uint32_t GetChildSize(const uint8_t* block);
  static uint32_t GetExtraHeaderSize(const uint8_t* block);  // in bytes
  static uint8_t* GetData(uint8_t* block);                   // null when the data size is 0
  static const uint8_t* GetData(const uint8_t* block);
  static uint8_t* GetFirstChild(uint8_t* block);  // null when the child size is 0
  static const uint8_t* GetFirstChild(const uint8_t* block);
  static uint8_t* GetChildEnd(uint8_t* block);  // end of the children region
  static const uint8_t* GetChildEnd(const uint8_t* block);
  // Null for "$CT0" or when the next block would not be valid.
  static uint8_t* GetNext(uint8_t* block, const uint8_t* end);
  static const uint8_t* GetNext(const uint8_t* block, const uint8_t* end);
  static uint64_t GetTotalSize(const uint8_t* block);
  static bool IsFileHeader(const uint8_t* block);  // "$CFH"
  static bool IsTerminator(const uint8_t* block);  // "$CT0"
  static bool HasTag(const uint8_t* block, uint32_t tag);

  // The "$RSI" block of an item: the block itself when it is one, else the first
  // child, repeated. Every step is checked against its region; null when the
  // chain ends, runs out of its region, or the "$RSI" has no room for its fixed
  // header (16 bytes). `infoEndOut` (may be null) receives the end of the region
  // the "$RSI" block lies in.
  static uint8_t* FindInfoBlock(uint8_t* itemBlock, const uint8_t* end, const uint8_t** infoEndOut = nullptr);

  // Entry `index` of the item's "$RSI" data-location table (the "$RSI" found through the first-child chain),
  // resolved against the bases; null for an invalid base or a location/size outside its base. sizeOut may be null.
  static uint8_t* GetDataLocation(int32_t index, uint8_t* itemBlock, const uint8_t* end, const Kt2ResourceBases& bases,
                                  uint32_t* sizeOut);
  // The same, given the "$RSI" data and its size directly.
  static uint8_t* ResolveDataLocation(int32_t index, uint8_t* infoData, uint32_t infoDataSize,
                                      const Kt2ResourceBases& bases, uint32_t* sizeOut);
  // Number of data-location entries that fit both the count byte and the data.
  static int32_t GetDataLocationCount(const uint8_t* infoData, uint32_t infoDataSize);
};
