#include "trial/debate_statement_record.h"

#include <algorithm>

#include "trial/trial_debate_statements.h"

void MakeDebateStatementText(const TrialStatement& statement, uint8_t type, DebateStatementText* out) {
  if (out == nullptr) return;
  *out = DebateStatementText{};
  int32_t n = 0;
  while (n < DebateStatementText::kCapacity - 1 && n < TrialStatement::kTextUnits && statement.text[n] != 0) {
    out->text[n] = statement.text[n];
    out->tags[n] = statement.colour[n];
    out->fonts[n] = statement.font_slot[n] < 0 ? 0 : uint8_t(statement.font_slot[n]);
    out->scales[n] = statement.size[n];
    ++n;
  }
  out->length = n;
  out->type = type;
}

void MakeDebateStatementText(const char16_t* text, uint8_t tag, uint8_t bracket_tag, uint8_t type,
                             DebateStatementText* out) {
  if (out == nullptr) return;
  *out = DebateStatementText{};
  int32_t n = 0;
  bool inside = false;
  for (const char16_t* c = text; c != nullptr && *c != 0 && n < DebateStatementText::kCapacity - 1; ++c) {
    if (*c == u'[' || *c == u']') {
      inside = *c == u'[';
      continue;
    }
    out->text[n] = *c;
    out->tags[n] = inside ? bracket_tag : tag;
    out->scales[n] = 1.0f;
    ++n;
  }
  out->length = n;
  out->type = type;
}
