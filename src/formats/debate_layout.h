#pragma once
// The layout of the trial's debate files (".dat" entries of the "wrd_data/"
// packages): every record as a table of named fields in file order, so the
// reader, the writer and q7tool's text form walk the same description.
// All values are little-endian.
#include <cstddef>
#include <cstdint>

enum class DebateKind : int32_t {
  kNonstop = 0,
  kPanic = 1,  // one lane of a panic debate
  kRebuttal = 2,
  kKokovekto = 3,
  kScrum = 4,
  kNico = 6,
  kType = 7,  // "nonstop_type.dat": effect slot names and colours
  kUnknown = -1,
};

// "nonstop", "panic", "rebuttal", "kokovekto", "scrum", "nico", "type".
const char* DebateKindName(DebateKind kind);
DebateKind DebateKindFromName(const char* name);
// The kind an entry's name gives ("nonstop_type.dat", "nonstop_01_000.dat",
// "panic_01_000_1.dat", "hanron_", "kokovekto_", "scrum_", "nico_"); the
// folders before the last '/' are skipped. kUnknown for any other name.
DebateKind DebateKindFromEntryName(const char* name);

enum class DebateFieldType : uint8_t { kU8, kI8, kU16, kI16, kI32, kU32, kF32, kName32, kName64 };

struct DebateField {
  const char* name;
  DebateFieldType type;
  uint8_t count;  // values of the type in a row
};

struct DebateRecordLayout {
  const char* name;  // the record's word in the text form
  const DebateField* fields;
  int32_t field_count;
  int32_t size;  // bytes in the file
};

size_t DebateFieldWidth(DebateFieldType type);

// The records of each kind, in file order.
extern const DebateRecordLayout kDebateHeaderLayout;     // 12 bytes, statement files
extern const DebateRecordLayout kDebateStatementLayout;  // 404
extern const DebateRecordLayout kDebateCutinLayout;      // 768, kinds 0-3 and scrum
extern const DebateRecordLayout kDebateSectionLayout;    // 12, rebuttal
extern const DebateRecordLayout kScrumHeaderLayout;      // 12
extern const DebateRecordLayout kScrumStatementLayout;   // 108
extern const DebateRecordLayout kScrumPushLayout;        // 16, five of them
extern const DebateRecordLayout kScrumStepLayout;        // 8, ten of them
extern const DebateRecordLayout kDebateSlotLayout;       // 96: three names, 32 of them
extern const DebateRecordLayout kDebateColourLayout;     // 100: the type file's tail

// Where a field lies in its record, -1 when the record has no such field.
int32_t DebateFieldOffset(const DebateRecordLayout& layout, const char* name);

namespace debate_layout {
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kStatementSize = 404;
constexpr int32_t kCutinSize = 768;
constexpr int32_t kSectionSize = 12;
constexpr int32_t kScrumStatementSize = 108;
constexpr int32_t kScrumPushes = 5;
constexpr int32_t kScrumSteps = 10;
constexpr int32_t kTypeFileSize = 3172;
constexpr int32_t kEffectSlots = 32;
constexpr int32_t kSlotNames = 3;
constexpr int32_t kColours = 12;
constexpr int32_t kTextTypes = 8;
constexpr int32_t kTextRecords = 64;  // the statement-text records a debate area holds
constexpr int32_t kCutins = 6;
constexpr int32_t kMaxScrumStatements = 20;
constexpr int32_t kPairSlots = 10;
constexpr int32_t kMaxStatements = 255;
}  // namespace debate_layout
