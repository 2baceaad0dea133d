#pragma once
// The story's statement table as the debate parser would leave it: one
// statement a line, every character plain (tag 24) but those of the line
// `weak`, which carry the weak point's colour (28), at size 1.
#include <cstring>
#include <initializer_list>

#include "trial/trial_debate_statements.h"

namespace q7test {

inline void FillStatementTable(TrialStatementTable* table, std::initializer_list<const char16_t*> lines,
                               int32_t weak = -1) {
  table->count = 0;
  for (const char16_t* line : lines) {
    TrialStatement& s = table->statements[table->count];
    std::memset(&s, 0, sizeof s);
    for (int32_t k = 0; line[k] != 0; ++k) {
      s.text[k] = line[k];
      s.colour[k] = table->count == weak ? 28 : 24;
      s.size[k] = 1.0f;
    }
    ++table->count;
  }
}

}  // namespace q7test
