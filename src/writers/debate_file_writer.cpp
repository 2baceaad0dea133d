#include "writers/debate_file_writer.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/byte_order.h"
#include "writers/description_text.h"

namespace dl = debate_layout;

namespace {

// One kind of record in a file: its layout and how many stand there.
struct Block {
  const DebateRecordLayout* layout;
  int32_t count;
};

// The file's records in order; `statements` gives the counted blocks.
std::vector<Block> BlocksOf(DebateKind kind, int32_t statements) {
  if (kind == DebateKind::kType) return {{&kDebateSlotLayout, dl::kEffectSlots}, {&kDebateColourLayout, 1}};
  if (kind == DebateKind::kScrum)
    return {{&kScrumHeaderLayout, 1},
            {&kScrumStatementLayout, statements},
            {&kScrumPushLayout, dl::kScrumPushes},
            {&kScrumStepLayout, dl::kScrumSteps},
            {&kDebateCutinLayout, 1}};
  std::vector<Block> blocks = {{&kDebateHeaderLayout, 1}, {&kDebateStatementLayout, statements}};
  if (DebateKindHasCutins(kind)) blocks.push_back({&kDebateCutinLayout, 1});
  if (kind == DebateKind::kRebuttal) blocks.push_back({&kDebateSectionLayout, statements});
  return blocks;
}

bool IsCount(const DebateRecordLayout& layout, const DebateField& f) {
  return std::strcmp(layout.name, "header") == 0 && std::strcmp(f.name, "count") == 0;
}

std::string FloatText(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
  float back = std::strtof(text, nullptr);
  uint32_t back_bits;
  std::memcpy(&back_bits, &back, sizeof(back_bits));
  if (back_bits != bits) std::snprintf(text, sizeof(text), "bits:%08" PRIx32, bits);
  return text;
}

std::string NameText(const uint8_t* p, size_t width) {
  const size_t length = strnlen(reinterpret_cast<const char*>(p), width);
  bool plain = length < width;
  for (size_t i = 0; plain && i < width; ++i) {
    const uint8_t c = p[i];
    plain = i < length ? (c > ' ' && c < 0x7F && c != '#' && c != '"') : c == 0;
  }
  if (plain) {
    std::string quoted(1, '"');
    quoted.append(reinterpret_cast<const char*>(p), length);
    quoted.push_back('"');
    return quoted;
  }
  std::string text = "hex:";
  char digits[3];
  for (size_t i = 0; i < width; ++i) {
    std::snprintf(digits, sizeof(digits), "%02x", p[i]);
    text += digits;
  }
  return text;
}

std::string ValueText(DebateFieldType type, const uint8_t* p) {
  char text[24];
  switch (type) {
    case DebateFieldType::kU8:
      return std::to_string(p[0]);
    case DebateFieldType::kI8:
      return std::to_string(static_cast<int8_t>(p[0]));
    case DebateFieldType::kU16:
      return std::to_string(ReadLe16(p));
    case DebateFieldType::kI16:
      return std::to_string(static_cast<int16_t>(ReadLe16(p)));
    case DebateFieldType::kI32:
      return std::to_string(static_cast<int32_t>(ReadLe32(p)));
    case DebateFieldType::kU32:
      std::snprintf(text, sizeof(text), "0x%08" PRIx32, ReadLe32(p));
      return text;
    case DebateFieldType::kF32:
      return FloatText(ReadLe32(p));
    case DebateFieldType::kName32:
    case DebateFieldType::kName64:
      return NameText(p, DebateFieldWidth(type));
  }
  return "0";
}

bool ParseName(const std::string& word, size_t width, uint8_t* p) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    if (word.size() - 2 >= width) return false;
    std::memcpy(p, word.data() + 1, word.size() - 2);
    return true;
  }
  if (word.rfind("hex:", 0) != 0 || word.size() != 4 + 2 * width) return false;
  for (size_t i = 0; i < width; ++i) {
    uint64_t byte;
    if (!DescriptionNumber("0x" + word.substr(4 + 2 * i, 2), 0xFF, &byte)) return false;
    p[i] = static_cast<uint8_t>(byte);
  }
  return true;
}

bool ParseValue(DebateFieldType type, const std::string& word, uint8_t* p) {
  const size_t width = DebateFieldWidth(type);
  if (type == DebateFieldType::kName32 || type == DebateFieldType::kName64) return ParseName(word, width, p);
  uint32_t bits = 0;
  if (type == DebateFieldType::kF32) {
    uint64_t raw;
    float value;
    if (word.rfind("bits:", 0) == 0) {
      if (!DescriptionNumber("0x" + word.substr(5), 0xFFFFFFFFu, &raw)) return false;
      bits = static_cast<uint32_t>(raw);
    } else {
      if (!DescriptionFloat(word, &value)) return false;
      std::memcpy(&bits, &value, sizeof(bits));
    }
  } else {
    const bool is_signed = type == DebateFieldType::kI8 || type == DebateFieldType::kI16 || type == DebateFieldType::kI32;
    const bool negative = is_signed && !word.empty() && word[0] == '-';
    const uint64_t limit = (uint64_t{1} << (8 * width - (is_signed ? 1 : 0))) - (negative ? 0 : 1);
    uint64_t magnitude;
    if (!DescriptionNumber(negative ? word.substr(1) : word, limit, &magnitude)) return false;
    bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
  }
  for (size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

const DebateField* FindField(const DebateRecordLayout& layout, const std::string& name, size_t* offset) {
  *offset = 0;
  for (int32_t i = 0; i < layout.field_count; ++i) {
    const DebateField& f = layout.fields[i];
    if (name == f.name) return &f;
    *offset += DebateFieldWidth(f.type) * f.count;
  }
  return nullptr;
}

struct Record {
  const DebateRecordLayout* layout;
  std::vector<uint8_t> bytes;
};

bool ReadRecords(DescriptionLines& lines, DebateKind* kind, std::vector<Record>* records, std::string* error) {
  std::vector<std::string> words;
  while (lines.Next(&words)) {
    if (words[0] == "kind") {
      if (words.size() != 2 || *kind != DebateKind::kUnknown) return lines.Fail(error, "one \"kind NAME\" line");
      *kind = DebateKindFromName(words[1].c_str());
      if (*kind == DebateKind::kUnknown) return lines.Fail(error, "no debate kind \"" + words[1] + "\"");
      continue;
    }
    if (*kind == DebateKind::kUnknown) return lines.Fail(error, "the kind comes first");
    const DebateRecordLayout* started = nullptr;
    for (const Block& b : BlocksOf(*kind, 0))
      if (words[0] == b.layout->name) started = b.layout;
    if (started) {
      if (words.size() != 1) return lines.Fail(error, "a record's word stands alone on its line");
      records->push_back({started, std::vector<uint8_t>(started->size, 0)});
      continue;
    }
    if (records->empty()) return lines.Fail(error, "\"" + words[0] + "\" before any record");
    Record& record = records->back();
    size_t offset;
    const DebateField* field = FindField(*record.layout, words[0], &offset);
    if (!field || IsCount(*record.layout, *field))
      return lines.Fail(error, std::string("a ") + record.layout->name + " has no field \"" + words[0] + "\"");
    if (words.size() != static_cast<size_t>(field->count) + 1)
      return lines.Fail(error, words[0] + " takes " + std::to_string(field->count) + " values");
    for (int32_t i = 0; i < field->count; ++i) {
      const size_t at = offset + DebateFieldWidth(field->type) * i;
      if (!ParseValue(field->type, words[i + 1], record.bytes.data() + at))
        return lines.Fail(error, words[0] + ": \"" + words[i + 1] + "\" does not fit the field");
    }
  }
  if (*kind == DebateKind::kUnknown) return lines.Fail(error, "no \"kind NAME\" line");
  return true;
}

}  // namespace

bool DebateBuildFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  DescriptionLines lines(text);
  DebateKind kind = DebateKind::kUnknown;
  std::vector<Record> records;
  if (!ReadRecords(lines, &kind, &records, error)) return false;
  int32_t statements = 0;
  for (const Record& r : records) statements += std::strcmp(r.layout->name, "statement") == 0;
  if (statements > dl::kMaxStatements) {
    *error = std::to_string(statements) + " statements: a file holds at most 255";
    return false;
  }
  out->clear();
  for (const Block& block : BlocksOf(kind, statements)) {
    int32_t found = 0;
    for (const Record& r : records) {
      if (r.layout != block.layout) continue;
      ++found;
      out->insert(out->end(), r.bytes.begin(), r.bytes.end());
    }
    if (found != block.count) {
      *error = std::string(DebateKindName(kind)) + " file: " + std::to_string(found) + " " + block.layout->name +
               " records where it holds " + std::to_string(block.count);
      return false;
    }
  }
  if (kind != DebateKind::kType) (*out)[2] = static_cast<uint8_t>(statements);
  DebateFileInfo info;
  char reason[200] = {};
  if (!ReadDebateFile(kind, out->data(), out->size(), &info, reason, sizeof(reason))) {
    *error = reason;
    return false;
  }
  return true;
}

std::string DebateFileToText(const uint8_t* bytes, size_t size, const DebateFileInfo& info) {
  std::string text = "# debate data: a record's word, then its fields\nkind ";
  text += DebateKindName(info.kind);
  text += "\n";
  size_t at = 0;
  for (const Block& block : BlocksOf(info.kind, info.statement_count)) {
    for (int32_t r = 0; r < block.count && at + block.layout->size <= size; ++r) {
      text += block.layout->name;
      text += "\n";
      for (int32_t i = 0; i < block.layout->field_count; ++i) {
        const DebateField& f = block.layout->fields[i];
        const size_t width = DebateFieldWidth(f.type);
        if (!IsCount(*block.layout, f)) {
          text += "  ";
          text += f.name;
          for (int32_t v = 0; v < f.count; ++v) {
            text.push_back(' ');
            text += ValueText(f.type, bytes + at + width * v);
          }
          text += "\n";
        }
        at += width * f.count;
      }
    }
  }
  if (info.kind == DebateKind::kType) return text;
  text += "# speakers " + std::to_string(info.speakers) + "\n";
  text += "# right_bullet " + std::to_string(info.right_index) + " " + std::to_string(info.right_id) + "\n";
  for (int32_t s = 0; s < info.section_count; ++s) {
    const DebateSectionInfo& section = info.sections[s];
    text += "# section " + std::to_string(s) + " " + std::to_string(section.first) + " " +
            std::to_string(section.count) + " " + std::to_string(section.break_index) + "\n";
  }
  for (int32_t j = 0; j < info.pair_count; ++j)
    text += "# pair " + std::to_string(j) + " " + std::to_string(info.pair_slots[j]) + "\n";
  return text;
}
