#pragma once
// Assembles flash files ("flash.sfl") for tests from their sections,
// records, frames, tags, action lists, matrices and colour transforms, in the
// byte layout the flash reader reads. Everything is little-endian. Damaged
// files are made from sound ones by patching the bytes at the offsets the
// builder reports.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q7test {

// Little-endian byte appender.
class FlashBytes {
 public:
  FlashBytes& U8(uint32_t v);
  FlashBytes& U16(uint32_t v);
  FlashBytes& U32(uint32_t v);
  FlashBytes& I32(int32_t v);
  FlashBytes& U64(uint64_t v);
  FlashBytes& Str(const std::string& s);  // with its NUL
  FlashBytes& Append(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Writes fields most significant bit first.
class FlashBitWriter {
 public:
  void Put(int64_t value, uint32_t bits);
  std::vector<uint8_t> Finish() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t bit_count_ = 0;
};

// Smallest field width holding v as a signed value.
uint32_t FlashSignedBits(int64_t v);

// Raw matrix values: scale and rotate-skew in 16.16, translation in twips.
// Each group's width is the smallest that holds its values unless forced.
struct FlashMatrixFields {
  std::optional<int32_t> scale_x{}, scale_y{}, skew0{}, skew1{}, translate_x{}, translate_y{};
  std::optional<uint32_t> scale_bits{}, skew_bits{}, translate_bits{};
};
std::vector<uint8_t> FlashMatrix(const FlashMatrixFields& m);
// Scale (sx, sy) and translation in pixels.
std::vector<uint8_t> FlashMatrix(float sx, float sy, float tx, float ty);
std::vector<uint8_t> FlashTranslate(float tx, float ty);

// Raw colour transform terms in 8.8, index 0-3 = red, green, blue, alpha.
struct FlashColorFields {
  std::optional<int32_t> multiply[4] = {};
  std::optional<int32_t> add[4] = {};
  std::optional<uint32_t> bits{};
};
std::vector<uint8_t> FlashColorTransform(const FlashColorFields& c);
// All four multiply terms (and optional adds), as floats.
std::vector<uint8_t> FlashColorMultiply(float r, float g, float b, float a);

// Action list (ends with the end record unless raw bytes say otherwise).
class FlashActions {
 public:
  FlashActions& Next() { return Raw(0x04, {}); }
  FlashActions& Previous() { return Raw(0x05, {}); }
  FlashActions& Play() { return Raw(0x06, {}); }
  FlashActions& Stop() { return Raw(0x07, {}); }
  FlashActions& GotoFrame(uint16_t frame);
  FlashActions& GetUrl(const std::string& url, const std::string& target);
  FlashActions& SetTarget(const std::string& name);
  FlashActions& GotoLabel(const std::string& label);
  FlashActions& Raw(uint8_t code, const std::vector<uint8_t>& data);
  // The records with the end record appended.
  std::vector<uint8_t> Bytes() const;
  std::vector<uint8_t> BytesWithoutEnd() const { return body_.bytes(); }

 private:
  FlashBytes body_;
};

// One tag record: code, length, body.
struct FlashTag {
  uint16_t code = 0;
  std::vector<uint8_t> body;
};
FlashTag FlashPlaceObject(uint16_t depth, uint8_t kind, uint16_t id, const std::vector<uint8_t>& matrix = {},
                          const std::vector<uint8_t>& color = {});
struct FlashPlace2 {
  uint16_t depth = 1;
  std::optional<uint8_t> kind{};  // with a character: kind and id
  uint16_t id = 0;
  std::optional<std::vector<uint8_t>> matrix{};
  std::optional<std::vector<uint8_t>> color{};
  std::optional<uint16_t> clip_depth{};
  std::optional<std::string> name{};
};
FlashTag FlashPlaceObject2(const FlashPlace2& p);
FlashTag FlashRemoveObject(uint16_t depth, uint8_t kind);
FlashTag FlashRemoveObject2(uint16_t depth);
FlashTag FlashDoAction(const FlashActions& actions);
FlashTag FlashDoInitAction(const FlashActions& actions);
FlashTag FlashShowFrame();

struct FlashFrame {
  std::string label{};
  std::vector<FlashTag> tags{};
};

struct FlashTimeline {
  uint32_t character_id = 0;  // sprites: matched by PlaceObject
  uint16_t depth_count = 8;
  std::vector<FlashFrame> frames{};  // the end frame is appended
};

struct FlashQuad {
  int32_t texture_slot = -1;
  uint32_t color = 0x808080FFu;
  int32_t left = 0, right = 10, top = 0, bottom = 10;
};

struct FlashText {
  uint32_t color = 0xFFFFFFFFu;
  int32_t left = 0, top = 0, width = 100, height = 20;
  uint8_t alignment = 0;
  uint16_t font_height_twips = 400;
  uint16_t line_spacing = 0;
  std::string initial_text{};
};

// Where the sections and records of a built file are (byte offsets into it).
struct FlashLayout {
  size_t section[7] = {};  // header of each section type (0 when absent)
  std::vector<size_t> records[7];  // record headers of each section type
};

class FlashFileBuilder {
 public:
  FlashFileBuilder& AddPlace(uint16_t sprite_index);
  FlashFileBuilder& SetTextureCount(uint32_t count);
  FlashFileBuilder& AddShape(const std::vector<FlashQuad>& quads);
  FlashFileBuilder& AddText(const FlashText& text);
  FlashFileBuilder& AddSprite(const FlashTimeline& timeline);
  FlashFileBuilder& AddMain(const FlashTimeline& timeline);
  // Section order in the file (default 1 to 6); types outside 1-6 become empty
  // sections of that type, a repeated type a second copy.
  FlashFileBuilder& SetSectionOrder(const std::vector<uint32_t>& types);

  std::vector<uint8_t> Build(FlashLayout* layout = nullptr) const;

 private:
  std::vector<uint8_t> SectionBody(uint32_t type, uint32_t* count, std::vector<size_t>* records) const;

  std::vector<uint16_t> places_;
  uint32_t texture_count_ = 0;
  std::vector<std::vector<FlashQuad>> shapes_;
  std::vector<FlashText> texts_;
  std::vector<FlashTimeline> sprites_;
  std::vector<FlashTimeline> mains_;
  std::vector<uint32_t> order_ = {1, 2, 3, 4, 5, 6};
};

// The bytes of one timeline record's body (frames plus end frame).
std::vector<uint8_t> FlashTimelineBody(const FlashTimeline& timeline);

// Patching built files.
void PatchU16(std::vector<uint8_t>* bytes, size_t offset, uint16_t v);
void PatchU32(std::vector<uint8_t>* bytes, size_t offset, uint32_t v);

}  // namespace q7test
