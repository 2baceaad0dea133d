// The debate parser. A statement's line may carry tags "<CLT=name>" that
// change the colour, the font mark or the size of the characters after them;
// the tags are dropped from the parsed text and kept in the raw one. Both
// texts stop at 255 units, a tag name at 511 characters.
#include "script/wrd_debate_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "trial/trial_controller.h"

namespace {

constexpr int32_t kMaxUnits = TrialStatement::kTextUnits - 1;
constexpr int32_t kTagNameSize = 512;
constexpr char16_t kTagOpen[] = u"<CLT=";
constexpr int32_t kTagOpenUnits = 5;

struct Style {
  uint8_t colour;
  bool mark;  // the weak / agree mark: the second font of the pair
  float size;
};

// Applies one tag's name to the style.
void ApplyTag(const char* name, Style* style) {
  struct Colour {
    const char* name;
    uint8_t colour;
    int8_t mark;  // -1 unchanged
  };
  static constexpr Colour kTags[] = {
      {"cltNORMAL", 24, 0}, {"cltSTRONG", 25, -1}, {"cltMIND", 26, -1}, {"cltSYSTEM", 27, -1}, {"cltWEAK", 28, 1},
      {"cltAGREE", 29, 1},  {"fontNORMAL", 0, 0},  {"fontWEAK", 0, 1},  {"fontAGREE", 0, 1},
  };
  for (const Colour& tag : kTags) {
    if (std::strcmp(name, tag.name) != 0) continue;
    if (tag.colour != 0) style->colour = tag.colour;
    if (tag.mark >= 0) style->mark = tag.mark != 0;
    return;
  }
  if (std::strstr(name, "size") != nullptr && std::strlen(name) >= 4) style->size = std::strtof(name + 4, nullptr);
}

bool IsTagOpen(const char16_t* text, int32_t i) {
  for (int32_t k = 0; k < kTagOpenUnits; ++k) {
    if (text[i + k] != kTagOpen[k]) return false;
  }
  return true;
}

void ParseLine(const WrdInterpreter& in, const TrialController& trial, int32_t kind, const char16_t* line,
               TrialStatement* out) {
  Style style{static_cast<uint8_t>(kind == 6 ? 51 : 24), false, 1.0f};
  int32_t n = 0;
  for (int32_t i = 0; line[i] != u'\0' && n < kMaxUnits;) {
    if (IsTagOpen(line, i)) {
      char name[kTagNameSize];
      int32_t length = 0;
      i += kTagOpenUnits;
      for (; line[i] != u'\0' && line[i] != u'>'; ++i) {
        if (length < kTagNameSize - 1) name[length++] = line[i] < 0x80 ? static_cast<char>(line[i]) : '?';
      }
      name[length] = '\0';
      if (line[i] == u'>') ++i;
      ApplyTag(name, &style);
      continue;
    }
    out->text[n] = line[i++];
    out->colour[n] = out->colour_copy[n] = style.colour;
    out->font_slot[n] = static_cast<int8_t>(trial.GetFontSlot(in.font_pair[style.mark ? 1 : 0]));
    out->size[n] = style.size;
    ++n;
  }
  out->text[n] = u'\0';
}

void CopyRaw(const char16_t* line, char16_t (&raw)[TrialStatement::kTextUnits]) {
  int32_t n = 0;
  for (; line[n] != u'\0' && n < kMaxUnits; ++n) raw[n] = line[n];
  raw[n] = u'\0';
}

void AddFont(TrialController* trial, int32_t font) {
  if (font <= 1 || font == trial->font_list[1] || font == trial->font_list[2]) return;
  if (trial->font_list[1] == 0) {
    trial->font_list[1] = font;
  } else if (trial->font_list[2] == 0) {
    trial->font_list[2] = font;
  }
}

// "ChkEnd": every used entry gets the index of its key's statement. The key
// itself stays, so parsing the section again binds the same way.
bool Bind(WrdInterpreter* in, TrialController* trial, int32_t kind, TrialStatementTable* table) {
  TrialDebateEntries* entries = trial->GetDebateEntries(kind);
  const int32_t count = entries->count < TrialDebateEntries::kCapacity ? entries->count : TrialDebateEntries::kCapacity;
  for (int32_t i = 0; i < TrialDebateEntries::kCapacity; ++i) entries->index[i] = TrialDebateEntries::kUnusedKey;
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t key = entries->key[i];
    if (key == TrialDebateEntries::kUnusedKey) continue;
    int32_t index = -1;
    for (int32_t j = 0; j < table->count && index < 0; ++j) {
      if (table->statements[j].key == key) index = j;
    }
    if (index < 0) {
      in->Fail(WrdFault::kCommand, in->GetCommandPosition(),
               "MOD: debate entry %d asks for statement %u, which the section lacks", i, key);
      return false;
    }
    entries->index[i] = static_cast<uint16_t>(index);
    if (kind == 4 || entries->space_mark[i] == 0) continue;
    TrialStatement& statement = table->statements[index];
    for (int32_t k = 0; k < kMaxUnits && statement.text[k] != u'\0'; ++k) {
      if (statement.text[k] == u' ') statement.size[k] /= 5.0f;
    }
  }
  return true;
}

}  // namespace

bool WrdParseDebateStatements(WrdInterpreter* in, WrdScriptManager* manager, int32_t kind, int32_t index,
                              uint32_t position) {
  TrialController* trial = manager != nullptr ? manager->Scene().GetTrialController() : nullptr;
  TrialStatementTable* table = trial != nullptr ? trial->GetStatementTable(kind, index) : nullptr;
  if (table == nullptr) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "MOD: no statement table for debate kind %d, set %d", kind,
             index);
    return false;
  }
  trial->font_list[0] = 1;
  trial->font_list[1] = trial->font_list[2] = 0;
  table->count = 0;
  TrialStatement* current = nullptr;
  int32_t voices = 0;
  bool plain = false;
  const uint32_t length = in->GetCodeLength();
  enum class End { kNone, kChkEnd, kFull } end = End::kNone;
  in->WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == kWrdChk) {
      const char* label = in->ParamTextAt(p + 2);
      if (label == nullptr) return WrdInterpreter::kWalkStop;
      if (wrd_command::Equal(label, "ChkEnd")) {
        end = End::kChkEnd;
        return WrdInterpreter::kWalkStop;
      }
      if (table->count == TrialStatementTable::kCapacity) {
        end = End::kFull;
        return WrdInterpreter::kWalkStop;
      }
      current = &table->statements[table->count++];
      std::memset(current, 0, sizeof(*current));
      current->key = static_cast<int32_t>(std::strtol(label, nullptr, 10));
      voices = 0;
    } else if (op == kWrdVOI && current != nullptr) {
      const char* voice = in->ParamTextAt(p + 2);
      char* into = current->voice[voices == 0 ? 0 : 1];
      std::snprintf(into, TrialStatement::kVoiceSize, "%s", voice != nullptr ? voice : "");
      ++voices;
    } else if (op == kWrdFON && uint64_t{p} + 6 <= length) {
      for (int32_t k = 0; k < 2; ++k) {
        in->font_pair[k] = in->CodeWordAt(p + 2 + 2 * k);
        AddFont(trial, in->font_pair[k]);
      }
    } else if (op == kWrdLOG) {
      plain = true;
    } else if (op == kWrdLOC && current != nullptr) {
      const char16_t* line = WrdTextAfter(*in, p, *manager);
      if (line == nullptr) line = u"";
      CopyRaw(line, current->raw_text);
      current->plain_line = plain ? 1 : 0;
      if (!plain) ParseLine(*in, *trial, kind, line, current);
      plain = false;
    }
    return WrdInterpreter::kWalkNext;
  });
  if (end == End::kChkEnd) return Bind(in, trial, kind, table);
  if (end == End::kFull) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "MOD: the debate holds more than %d statements",
             TrialStatementTable::kCapacity);
    return false;
  }
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(),
           "MOD: the debate section has no \"ChkEnd\" before the code ends");
  return false;
}
