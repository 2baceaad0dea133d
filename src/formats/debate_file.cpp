#include "formats/debate_file.h"

#include <cstring>

#include "formats/format_error.h"
#include "kernel/byte_order.h"

namespace dl = debate_layout;

namespace {

// Where value `index` of field `name` lies in a record; null when absent.
const uint8_t* FieldAt(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index,
                       DebateFieldType* type) {
  size_t offset = 0;
  for (int32_t i = 0; i < layout.field_count; ++i) {
    const DebateField& f = layout.fields[i];
    const size_t width = DebateFieldWidth(f.type);
    if (std::strcmp(f.name, name) == 0) {
      if (index < 0 || index >= f.count) return nullptr;
      *type = f.type;
      return record + offset + width * static_cast<size_t>(index);
    }
    offset += width * f.count;
  }
  return nullptr;
}

bool IsStatementKind(DebateKind kind) {
  return kind == DebateKind::kNonstop || kind == DebateKind::kPanic || kind == DebateKind::kRebuttal ||
         kind == DebateKind::kKokovekto || kind == DebateKind::kNico;
}

bool HasColourTypes(DebateKind kind) { return kind == DebateKind::kNonstop || kind == DebateKind::kKokovekto; }

bool Terminated(const char* name, size_t size) { return std::memchr(name, 0, size) != nullptr; }

// A cut-in name is a format the game fills with the language word.
bool CheckCutinFormat(const char* name, int32_t index, char* error, size_t error_size) {
  int32_t substitutions = 0;
  for (const char* p = name; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] != 's' || ++substitutions > 1)
      return FormatRefuse(error, error_size, "cut-in %d: name \"%s\" may hold one \"%%s\" and no other '%%'", index, name);
    ++p;
  }
  return true;
}

bool CheckCutins(const uint8_t* block, char* error, size_t error_size) {
  for (int32_t i = 0; i < dl::kCutins; ++i) {
    const char* names[2] = {DebateNameField(block, kDebateCutinLayout, "names", i),
                            DebateNameField(block, kDebateCutinLayout, "voices", i)};
    for (int32_t n = 0; n < 2; ++n) {
      if (!Terminated(names[n], 64))
        return FormatRefuse(error, error_size, "cut-in %d: %s has no terminator in its 64 bytes", i,
                            n == 0 ? "name" : "voice cue name");
    }
    if (!CheckCutinFormat(names[0], i, error, error_size)) return false;
  }
  return true;
}

bool CheckSize(DebateKind kind, size_t size, int32_t count, char* error, size_t error_size) {
  const size_t want = DebateFileSize(kind, count);
  if (size < want)
    return FormatRefuse(error, error_size, "%s file of %zu bytes is cut short: %d statements need %zu",
                        DebateKindName(kind), size, count, want);
  if (size > want)
    return FormatRefuse(error, error_size, "%s file of %zu bytes runs past the %zu its %d statements need",
                        DebateKindName(kind), size, want, count);
  return true;
}

bool CheckStatement(DebateKind kind, const uint8_t* s, int32_t i, char* error, size_t error_size) {
  const DebateRecordLayout& L = kDebateStatementLayout;
  const int32_t slot = DebateIntField(s, L, "effect_slot");
  if (slot < -1 || slot >= dl::kEffectSlots)
    return FormatRefuse(error, error_size, "statement %d: effect slot %d is outside -1..31", i, slot);
  const int32_t text = DebateIntField(s, L, "text_index");
  if (text < -1 || text >= dl::kTextRecords)
    return FormatRefuse(error, error_size, "statement %d: text index %d is outside -1..%d", i, text, dl::kTextRecords - 1);
  const int32_t type = DebateIntField(s, L, "text_type");
  if (HasColourTypes(kind) && type >= dl::kTextTypes)
    return FormatRefuse(error, error_size, "statement %d: text type %d is outside 0-7", i, type);
  return true;
}

// The rebuttal's sections: each entry gives its section's statement count;
// the walk goes from one section's first statement to the next.
bool BuildSections(const uint8_t* bytes, DebateFileInfo* out, char* error, size_t error_size) {
  const int32_t n = out->statement_count;
  for (int32_t first = 0; first < n;) {
    const int32_t count = bytes[DebateSectionOffset(n, first)];
    if (count == 0) return FormatRefuse(error, error_size, "section %d (statement %d) has 0 statements", out->section_count, first);
    if (first + count > n)
      return FormatRefuse(error, error_size, "section %d runs past the statements: %d from statement %d of %d",
                          out->section_count, count, first, n);
    DebateSectionInfo& section = out->sections[out->section_count];
    section = {first, count, -1};
    for (int32_t i = first; i < first + count; ++i) {
      if (DebateIntField(bytes + DebateStatementOffset(out->kind, i), kDebateStatementLayout, "type") == 2) {
        section.break_index = i;
        break;
      }
    }
    ++out->section_count;
    first += count;
  }
  for (int32_t s = 0; s < out->section_count && out->right_id >= 0; ++s) {
    const DebateSectionInfo& section = out->sections[s];
    if (out->right_index >= section.first && out->right_index < section.first + section.count) {
      out->right_index = s;
      break;
    }
  }
  return true;
}

bool ReadStatements(DebateKind kind, const uint8_t* bytes, size_t size, DebateFileInfo* out, char* error,
                    size_t error_size) {
  if (size < static_cast<size_t>(dl::kHeaderSize))
    return FormatRefuse(error, error_size, "%s file of %zu bytes is cut short: its header needs 12", DebateKindName(kind), size);
  out->statement_count = bytes[2];
  if (!CheckSize(kind, size, out->statement_count, error, error_size)) return false;
  for (int32_t i = 0; i < out->statement_count; ++i) {
    const uint8_t* s = bytes + DebateStatementOffset(kind, i);
    if (!CheckStatement(kind, s, i, error, error_size)) return false;
    const int32_t position = DebateIntField(s, kDebateStatementLayout, "position");
    if (position != -1) out->speakers = 1 + (position & 0xFF);
    const int32_t answer = DebateIntField(s, kDebateStatementLayout, "answer_bullet");
    if (answer >= 0 && answer <= 999) {
      out->right_index = i;
      out->right_id = answer;
    }
  }
  if (DebateKindHasCutins(kind) && !CheckCutins(bytes + DebateCutinOffset(kind, out->statement_count), error, error_size))
    return false;
  if (kind == DebateKind::kRebuttal) return BuildSections(bytes, out, error, error_size);
  return true;
}

bool ReadScrum(const uint8_t* bytes, size_t size, DebateFileInfo* out, char* error, size_t error_size) {
  if (size < static_cast<size_t>(dl::kHeaderSize))
    return FormatRefuse(error, error_size, "scrum file of %zu bytes is cut short: its header needs 12", size);
  const int32_t n = bytes[2];
  if (n > dl::kMaxScrumStatements)
    return FormatRefuse(error, error_size, "scrum statement count %d is past the 20 the debate holds", n);
  out->statement_count = n;
  if (!CheckSize(DebateKind::kScrum, size, n, error, error_size)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t text = DebateIntField(bytes + DebateStatementOffset(DebateKind::kScrum, i), kScrumStatementLayout, "text_index");
    if (text < -1 || text >= dl::kTextRecords)
      return FormatRefuse(error, error_size, "scrum statement %d: text index %d is outside -1..%d", i, text, dl::kTextRecords - 1);
  }
  out->pair_count = n / 2;
  for (int32_t j = 0; j < out->pair_count; ++j) {
    const uint8_t* answer = bytes + DebateStatementOffset(DebateKind::kScrum, 2 * j + 1);
    const int32_t slot = DebateIntField(answer, kScrumStatementLayout, "pair_slot");
    if (slot < 0 || slot >= dl::kPairSlots)
      return FormatRefuse(error, error_size, "scrum pair %d: pair slot %d is outside 0-9", j, slot);
    out->pair_slots[j] = slot;
  }
  return CheckCutins(bytes + DebateCutinOffset(DebateKind::kScrum, n), error, error_size);
}

bool ReadType(const uint8_t* bytes, size_t size, char* error, size_t error_size) {
  if (size != static_cast<size_t>(dl::kTypeFileSize))
    return FormatRefuse(error, error_size, "type file of %zu bytes is not the %d it holds", size, dl::kTypeFileSize);
  for (int32_t slot = 0; slot < dl::kEffectSlots; ++slot) {
    for (int32_t n = 0; n < dl::kSlotNames; ++n) {
      if (!Terminated(DebateNameField(bytes + slot * kDebateSlotLayout.size, kDebateSlotLayout, "names", n), 32))
        return FormatRefuse(error, error_size, "effect slot %d: name %d has no terminator in its 32 bytes", slot, n);
    }
  }
  const uint8_t* tail = bytes + dl::kEffectSlots * kDebateSlotLayout.size;
  for (int32_t i = 0; i < dl::kTextTypes * 4; ++i) {
    const int32_t entry = DebateIntField(tail, kDebateColourLayout, "colour_sets", i);
    if (entry >= dl::kColours)
      return FormatRefuse(error, error_size, "text type %d: colour entry %d is outside 0-11", i / 4, entry);
  }
  return true;
}

}  // namespace

bool DebateKindHasCutins(DebateKind kind) {
  return kind == DebateKind::kNonstop || kind == DebateKind::kPanic || kind == DebateKind::kRebuttal ||
         kind == DebateKind::kKokovekto || kind == DebateKind::kScrum;
}

size_t DebateStatementOffset(DebateKind kind, int32_t index) {
  const size_t record = kind == DebateKind::kScrum ? dl::kScrumStatementSize : dl::kStatementSize;
  return dl::kHeaderSize + record * static_cast<size_t>(index);
}

size_t DebateCutinOffset(DebateKind kind, int32_t statement_count) {
  if (kind == DebateKind::kScrum) return ScrumStepOffset(statement_count, dl::kScrumSteps);
  return DebateStatementOffset(kind, statement_count);
}

size_t DebateSectionOffset(int32_t statement_count, int32_t index) {
  return DebateCutinOffset(DebateKind::kRebuttal, statement_count) + dl::kCutinSize +
         static_cast<size_t>(dl::kSectionSize) * static_cast<size_t>(index);
}

size_t ScrumPushOffset(int32_t statement_count, int32_t index) {
  return DebateStatementOffset(DebateKind::kScrum, statement_count) + static_cast<size_t>(kScrumPushLayout.size) * index;
}

size_t ScrumStepOffset(int32_t statement_count, int32_t index) {
  return ScrumPushOffset(statement_count, dl::kScrumPushes) + static_cast<size_t>(kScrumStepLayout.size) * index;
}

size_t DebateFileSize(DebateKind kind, int32_t statement_count) {
  if (kind == DebateKind::kType) return dl::kTypeFileSize;
  if (kind == DebateKind::kScrum) return DebateCutinOffset(kind, statement_count) + dl::kCutinSize;
  size_t size = DebateStatementOffset(kind, statement_count);
  if (DebateKindHasCutins(kind)) size += dl::kCutinSize;
  if (kind == DebateKind::kRebuttal) size += static_cast<size_t>(dl::kSectionSize) * statement_count;
  return size;
}

int32_t DebateIntField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index) {
  DebateFieldType type{};
  const uint8_t* p = FieldAt(record, layout, name, index, &type);
  if (!p) return 0;
  switch (type) {
    case DebateFieldType::kU8:
      return p[0];
    case DebateFieldType::kI8:
      return static_cast<int8_t>(p[0]);
    case DebateFieldType::kU16:
      return ReadLe16(p);
    case DebateFieldType::kI16:
      return static_cast<int16_t>(ReadLe16(p));
    case DebateFieldType::kI32:
    case DebateFieldType::kU32:
      return static_cast<int32_t>(ReadLe32(p));
    default:
      return 0;
  }
}

float DebateFloatField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index) {
  DebateFieldType type{};
  const uint8_t* p = FieldAt(record, layout, name, index, &type);
  if (!p || type != DebateFieldType::kF32) return 0.0f;
  const uint32_t bits = ReadLe32(p);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

const char* DebateNameField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index) {
  DebateFieldType type{};
  const uint8_t* p = FieldAt(record, layout, name, index, &type);
  return p ? reinterpret_cast<const char*>(p) : "";
}

bool ReadDebateFile(DebateKind kind, const uint8_t* bytes, size_t size, DebateFileInfo* out, char* error,
                    size_t error_size) {
  *out = DebateFileInfo{};
  out->kind = kind;
  if (kind == DebateKind::kScrum) return ReadScrum(bytes, size, out, error, error_size);
  if (kind == DebateKind::kType) return ReadType(bytes, size, error, error_size);
  if (IsStatementKind(kind)) return ReadStatements(kind, bytes, size, out, error, error_size);
  return FormatRefuse(error, error_size, "debate kind %d has no file", static_cast<int32_t>(kind));
}
