#pragma once
// Reading and checking one debate file (formats/debate_layout.h gives the
// records). The reader works in place over the entry's bytes and refuses,
// with a one-line reason, what the game would index its fixed tables with:
// sizes against counts, effect slots (-1..31), text indexes against the
// 64 text records, text types (0-7) and colour entries (0-11), rebuttal
// sections that are empty or run past the statements, more than 20 scrum
// statements, pair slots outside 0-9, names without a terminator, and a
// cut-in name with any '%' but one "%s". q7tool and the game share it.
#include <cstddef>
#include <cstdint>

#include "formats/debate_layout.h"

struct DebateSectionInfo {
  int32_t first = 0;
  int32_t count = 0;
  int32_t break_index = -1;  // its section-break statement (type 2), -1 none
};

struct DebateFileInfo {
  DebateKind kind = DebateKind::kUnknown;
  int32_t statement_count = 0;
  // 1 + the low byte of the last statement position that is not -1; 0 none.
  int32_t speakers = 0;
  // The last statement with an answer bullet 0-999 (in a rebuttal the index
  // of its section when it lies in one), -1 -1 none.
  int32_t right_index = -1;
  int32_t right_id = -1;
  int32_t section_count = 0;
  DebateSectionInfo sections[debate_layout::kMaxStatements]{};
  int32_t pair_count = 0;  // scrum: N / 2
  int32_t pair_slots[debate_layout::kPairSlots]{};  // the slot of pair j (its answer's pair slot)
};

// The byte offsets of a checked file's records.
size_t DebateStatementOffset(DebateKind kind, int32_t index);
size_t DebateCutinOffset(DebateKind kind, int32_t statement_count);  // kinds 0-3 and scrum
size_t DebateSectionOffset(int32_t statement_count, int32_t index);  // rebuttal
size_t ScrumPushOffset(int32_t statement_count, int32_t index);
size_t ScrumStepOffset(int32_t statement_count, int32_t index);
bool DebateKindHasCutins(DebateKind kind);
// The file size for a kind and statement count.
size_t DebateFileSize(DebateKind kind, int32_t statement_count);

// Field values of a record at `record` (value `index` of a row field);
// 0 for a name the layout does not hold.
int32_t DebateIntField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index = 0);
float DebateFloatField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index = 0);
// A name field's bytes (not necessarily terminated before the check).
const char* DebateNameField(const uint8_t* record, const DebateRecordLayout& layout, const char* name, int32_t index);

// Checks the file and fills `out`; false with the reason in `error`.
bool ReadDebateFile(DebateKind kind, const uint8_t* bytes, size_t size, DebateFileInfo* out, char* error,
                    size_t error_size);
