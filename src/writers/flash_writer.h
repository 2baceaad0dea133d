#pragma once
// Writes the flash file "flash.sfl" and the 3D animation table "data_3d.dat"
// of a flash package from an in-memory description of a movie, and reads a
// flash file back into that description (every field the writer writes, the
// ones the player ignores included, so that writing it again gives the same
// bytes). The description's text form is in writers/flash_writer_text.h.
//
// File layout (little-endian): 16-byte header (12 free bytes, u32 section
// count), then the sections, each a 16-byte header (u32 type, u32 size of
// what follows, u32 record count, u32 free) and its records, each a 16-byte
// header (u32 character id, u32 body size, u16 free, u16 element count,
// u16 depth count, u16 free) and its body. Section types: 1 sprite instance
// slots ("place"), 2 texture slots, 3 shapes (24-byte quads), 4 text fields
// (40 bytes, then the initial text, whose offset counts from the section's
// first record), 5 sprite timelines, 6 main timelines (record 0 plays).
// Timeline bodies are frame records (u32 tag block size, u16 header size,
// u16 tag count, the label padded to the header size) ending with an empty
// end frame; tags are u16 code, u16 length, body; DoAction bodies are action
// records (u8 code, u8 free, u16 length, data) ending with code 0.
// Matrices and colour transforms are bit-packed behind a presence byte, each
// group with the least bit count its values need. Section ids, tag and action
// codes, kinds and place flags are the reader's (formats/game_flash_format.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/game_flash_format.h"

// Values as stored: scale and rotate-skew 16.16, translation in twips. An
// absent value is not encoded (and reads as the identity's).
struct FlashMatrix {
  std::optional<int32_t> scale_x, scale_y, skew0, skew1, translate_x, translate_y;
  bool operator==(const FlashMatrix&) const = default;
};

// Terms as stored, 8.8 fixed point, red green blue alpha.
struct FlashColorTransform {
  std::array<std::optional<int32_t>, 4> multiply;
  std::array<std::optional<int32_t>, 4> add;
  bool operator==(const FlashColorTransform&) const = default;
};

// Encodings with the least bit counts; false when a value needs more bits
// than the count field can give (31 for matrices, 15 for colour transforms).
bool FlashEncodeMatrix(const FlashMatrix& matrix, std::vector<uint8_t>* out, std::string* error);
bool FlashEncodeColorTransform(const FlashColorTransform& transform, std::vector<uint8_t>* out, std::string* error);
// Decoders over `size` bytes; the bytes used, or 0 when the encoding runs past them.
size_t FlashDecodeMatrix(const uint8_t* data, size_t size, FlashMatrix* out);
size_t FlashDecodeColorTransform(const uint8_t* data, size_t size, FlashColorTransform* out);
// The least two's-complement width holding `value` (0 for 0).
uint32_t FlashSignedBits(int64_t value);

struct FlashAction {
  uint8_t code = flash_format::kActionStop;
  uint8_t unused = 0;              // byte 1, not read by the player
  uint16_t frame = 0;              // GotoFrame
  std::string text;                // GetURL's URL, SetTarget's name, GoToLabel's label
  std::string target;              // GetURL's target
  std::vector<uint8_t> data;       // the data of codes without a form of their own
  bool operator==(const FlashAction&) const = default;
};

struct FlashTag {
  uint16_t code = flash_format::kTagShowFrame;
  // A body kept as bytes: codes without a form of their own, and bodies
  // whose encoding the form would not reproduce.
  bool raw = false;
  std::vector<uint8_t> body;
  // PlaceObject, PlaceObject2, RemoveObject, RemoveObject2.
  uint8_t extra_flags = 0;  // flag bits the player does not read (0x01 0x10 0x80)
  uint16_t depth = 1;
  bool has_character = false;  // always true for PlaceObject and RemoveObject
  uint8_t kind = flash_format::kKindShape;
  uint16_t character = 0;      // shape or text index; a sprite's character id
  std::optional<FlashMatrix> matrix;
  std::optional<FlashColorTransform> color;
  std::optional<uint16_t> clip_depth;
  std::optional<std::string> name;
  // DoAction, DoInitAction: the records before the end record.
  std::vector<FlashAction> actions;
  bool operator==(const FlashTag&) const = default;
};

struct FlashFrame {
  std::string label;
  uint16_t header_size = 0;  // 0: 8 + label + NUL, rounded up to 4
  std::vector<uint8_t> padding;  // the header's bytes after the label's NUL; empty: zeros
  bool show = true;          // ends with a ShowFrame tag
  std::vector<FlashTag> tags;
  std::vector<uint8_t> after;  // bytes of the tag block after its last tag
  // An empty tag block (what the closing end frame is) before the last frame:
  // no tags, no show.
  bool empty = false;
  bool operator==(const FlashFrame&) const = default;
};

// Header fields of a record that the player does not read, or reads only
// for some sections; the rest of the header follows from the body.
struct FlashRecordHeader {
  uint32_t id = 0;         // character id: read for sprite timelines only
  uint16_t unused8 = 0;    // offset 8
  uint16_t unused14 = 0;   // offset 14
  uint16_t count = 0;      // element count of records that have none (place, texture, text)
  uint16_t depths = 0;     // depth count of records that are not timelines
  bool operator==(const FlashRecordHeader&) const = default;
};

struct FlashInstance {  // a place record: one instance slot of a sprite
  FlashRecordHeader header;
  uint16_t sprite = 0;  // index in the sprite section
  std::vector<uint8_t> tail;
  bool operator==(const FlashInstance&) const = default;
};

struct FlashTextureSlot {
  FlashRecordHeader header;
  std::string name;  // of the text form only
  std::vector<uint8_t> body;
  bool operator==(const FlashTextureSlot&) const = default;
};

struct FlashQuad {
  int32_t texture = -1;           // slot; negative: flat colour
  uint32_t color = 0x80808080u;   // 0xRRGGBBAA, each channel x 2 / 255
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const FlashQuad&) const = default;
};

struct FlashShape {
  FlashRecordHeader header;
  std::string name;
  std::vector<FlashQuad> quads;
  std::vector<uint8_t> tail;
  bool operator==(const FlashShape&) const = default;
};

enum : uint8_t { kFlashAlignLeft = 0, kFlashAlignRight = 1, kFlashAlignCentre = 2 };

struct FlashTextField {
  FlashRecordHeader header;
  std::string name;
  uint32_t color = 0xFFFFFFFFu;
  int32_t left = 0, top = 0, width = 0, height = 0;
  uint8_t align = kFlashAlignLeft;
  uint8_t unused21 = 0;
  uint16_t font_height = 640;  // twips
  std::array<uint8_t, 6> unused24{};
  uint16_t line_spacing = 0;
  std::string text;  // the initial text, 8-bit
  // Where the initial text is not right behind the 40 bytes: its offset from
  // the section's first record, and the body's bytes after the 40.
  std::optional<uint64_t> text_offset;
  std::vector<uint8_t> tail;
  bool operator==(const FlashTextField&) const = default;
};

struct FlashTimeline {
  FlashRecordHeader header;  // id: the sprite's character id
  std::string name;
  uint16_t depths = 0;
  std::vector<FlashFrame> frames;
  bool end_frame = true;  // the empty frame record that closes the timeline
  std::string end_label;
  uint16_t end_header_size = 0;
  std::vector<uint8_t> end_padding;
  std::vector<uint8_t> after;  // bytes after the last frame
  bool operator==(const FlashTimeline&) const = default;
};

struct FlashRawRecord {
  FlashRecordHeader header;  // count and depths as written
  std::vector<uint8_t> body;
  bool operator==(const FlashRawRecord&) const = default;
};

// A section's place in the file; a section of an unknown type carries raw
// records (as a description gives them) or its stated count and its bytes (as
// a file is read).
struct FlashSection {
  uint32_t type = 0;
  uint32_t unused = 0;  // header offset 12
  std::vector<FlashRawRecord> records;
  // Bytes after the last record, where other writers pool the text fields'
  // initial texts (each text record's offset says where its text lies).
  std::vector<uint8_t> pool;
  // Where an unknown type has several sections: how many of its records (in
  // the order the description lists them) this one holds; unset: all left.
  std::optional<uint32_t> take;
  // The record count an unknown type's header states, where the section is
  // kept as bytes (the pool) rather than as records: the player skips such a
  // section by its size, and the reader keeps it so, unread. Unset: the
  // number of records laid.
  std::optional<uint32_t> count;
  bool operator==(const FlashSection&) const = default;
};

// One key of the 3D animation table (a row of "data_3d.dat").
struct FlashAnime3DKey {
  int32_t frame = 0;
  float position[3] = {0, 0, 0};
  float rotation[3] = {0, 0, 0};
  float scale[2] = {1, 1};
  int32_t param = 0;  // 0/4 hold, 1 linear, 2 eased, 3 jump
  std::string label;
  std::string next_label;
  bool operator==(const FlashAnime3DKey&) const = default;
};

struct FlashMovie {
  std::array<uint8_t, 12> header{};
  // The sections in file order; empty: the six known types in type order.
  std::vector<FlashSection> sections;
  std::vector<FlashInstance> instances;
  std::vector<FlashTextureSlot> textures;
  std::vector<FlashShape> shapes;
  std::vector<FlashTextField> texts;
  std::vector<FlashTimeline> sprites;
  std::vector<FlashTimeline> mains;  // mains[0] is the main timeline
  std::optional<std::vector<FlashAnime3DKey>> anime3d;
  std::vector<uint8_t> trailing;  // bytes after the last section, which the walk allows
  bool operator==(const FlashMovie&) const = default;
};

// The body of one tag as the writer writes it.
bool FlashEncodeTagBody(const FlashTag& tag, std::vector<uint8_t>* body, std::string* error);

// "flash.sfl"; false with a one-line reason when a size or value does not
// fit its field, or a section type is listed twice.
bool FlashWrite(const FlashMovie& movie, std::vector<uint8_t>* out, std::string* error);
// Reads a flash file through the game's walker (formats/game_flash_walker.h),
// which checks every size, count and offset against `size`; false with a
// one-line reason naming the section, record, frame or tag at fault, or the
// bytes the description could not write again (an empty tag block before the
// last frame, a second section of one type).
// Bytes the walk skips after a section's last record, a timeline's last
// frame, a frame's last tag or the last section are kept; a section of a type
// other than 1 to 6 is kept whole as its bytes and record count, unread, as
// the player skips it. What the player demands on top (every section, a main
// timeline) is not asked for. The 3D table is left alone.
bool FlashRead(const uint8_t* image, size_t size, FlashMovie* out, std::string* error);

// "data_3d.dat": a data table with the columns Frame (s32), PosX PosY PosZ
// RotX RotY RotZ ScaleX ScaleY (f32), Param (s32), Label (LABEL) and
// "Next Label" (REFER), one row a key.
bool FlashWriteAnime3D(const std::vector<FlashAnime3DKey>& keys, std::vector<uint8_t>* out, std::string* error);
// Reads such a table back; false with a reason when it is damaged or its
// columns are not those.
bool FlashReadAnime3D(const uint8_t* image, size_t size, std::vector<FlashAnime3DKey>* out, std::string* error);
