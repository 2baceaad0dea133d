// The story scripts' disassembler (WrdDisassemble of writers/wrd_assembler.h).
// It prints the plain form first and keeps it when assembling it gives the
// file's bytes again; any other file the reader accepts prints in the laid-out
// form, whose tables stand as they do in the file, so that it builds back
// byte for byte.
#include <algorithm>
#include <optional>

#include "kernel/byte_order.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "writers/wrd_assembler.h"
#include "writers/wrd_text_syntax.h"

namespace {

// One entry of a name or string table as it lies in the image.
struct TableEntry {
  uint32_t text;    // offset of the text
  uint32_t length;  // of the text
  int prefix;       // bytes of its length prefix
};

// A table of the tail: where it starts, how many entries, where it ends.
struct TailTable {
  const char* keyword;
  uint32_t offset;
  uint16_t count;
  uint64_t end;
  std::vector<TableEntry> entries;  // name and string tables
  bool placed = false;              // printed with its entries where it lies
};

// The entries of a table the reader has already checked.
std::vector<TableEntry> WalkEntries(const uint8_t* image, uint32_t offset, uint16_t count, uint32_t terminator,
                                    uint64_t* end) {
  std::vector<TableEntry> entries;
  uint64_t p = offset;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    int prefix = 0;
    for (;;) {
      const uint8_t b = image[p + prefix];
      length |= uint32_t(b & 0x7F) << (7 * prefix);
      ++prefix;
      if ((b & 0x80) == 0) break;
    }
    entries.push_back({uint32_t(p + prefix), length, prefix});
    p += prefix + uint64_t(length) + terminator;
  }
  *end = p;
  return entries;
}

class Disassembler {
 public:
  Disassembler(const WrdScriptFile& file, bool laid_out)
      : file_(file), code_(file.GetCode()), length_(file.GetCodeLength()), laid_out_(laid_out) {}

  std::string Run() {
    if (laid_out_) {
      FindTables();
      out_ += "layout\n";
      const uint32_t unread = ReadLe32(file_.GetImage() + 8);
      if (unread != 0) {
        out_ += "unread 0x";
        WrdAppendHex(&out_, unread, 8);
        out_ += "\n";
      }
    }
    uint32_t pc = 0;
    while (pc + 2 <= length_) {  // the reader refuses code of odd length
      const uint32_t next = Command(pc);
      if (next == 0) {
        out_ += "    word 0x";
        WrdAppendHex(&out_, ReadBe16(code_ + pc), 4);
        out_ += "\n";
        pc += 2;
      } else {
        pc = next;
      }
    }
    if (laid_out_) {
      PrintTables();
    } else {
      for (uint16_t i = 0; i < file_.GetStringCount(); ++i) {
        uint32_t length = 0;
        const uint8_t* bytes = file_.GetString(i, &length);
        out_ += "string ";
        WrdAppendUtf16(&out_, bytes, length);
        if (length % 2 != 0) out_ += "  ; its odd last byte is left out";
        out_ += "\n";
      }
    }
    return out_;
  }

 private:
  enum { kPositions, kLabels, kParams, kStrings, kTableCount };

  // Prints the command at `pc` and returns the position after it; 0 when the
  // words there do not make a whole command of this file.
  uint32_t Command(uint32_t pc) {
    const uint32_t op = ReadBe16(code_ + pc) - kWrdOpcodeHigh;
    const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
    if (info == nullptr || ReadBe16(code_ + pc) < kWrdOpcodeHigh) return 0;
    std::string line;
    uint32_t at = pc + 2;
    if (op == kWrdIFF || op == kWrdIFW) {
      for (;;) {
        if (at + 8 > length_) return 0;
        for (int i = 0; i < 3; ++i) {
          const uint16_t word = ReadBe16(code_ + at + 2 * i);
          // The scans over a condition list stop at the first word of CED.
          if (word == kWrdConditionEnd) return 0;
          line.push_back(' ');
          if (op == kWrdIFW && i == 2) {
            line += std::to_string(int16_t(word));
          } else if (!Name(kParams, word, &line)) {
            return 0;
          }
        }
        const uint16_t connective = ReadBe16(code_ + at + 6);
        at += 8;
        if (connective == kWrdConditionEnd) break;
        line.push_back(' ');
        if (!Name(kParams, connective, &line)) return 0;
      }
    } else {
      if (at + info->words * 2u > length_) return 0;
      for (int i = 0; i < info->words; ++i) {
        const uint16_t word = ReadBe16(code_ + at + 2 * i);
        line.push_back(' ');
        if (op == kWrdLAB) {
          if (!Name(kLabels, word, &line)) return 0;
        } else if ((info->number_mask >> i & 1) != 0) {
          line += std::to_string(word);
        } else if (!Name(kParams, word, &line)) {
          return 0;
        }
      }
      at += info->words * 2u;
    }
    if (op == kWrdLAB) {
      out_ += "label" + line + "\n";
    } else if (op == kWrdLBN) {
      out_ += "sublabel" + line + "\n";
    } else {
      out_ += std::string("    ") + info->mnemonic + line + "\n";
    }
    return at;
  }

  // A label or parameter by its text; laid out, by "@index" where the text
  // does not name that entry alone (or the index lies past the table).
  bool Name(int table, uint16_t index, std::string* line) {
    const char* name = table == kLabels ? file_.GetLabelName(index) : file_.GetParamName(index);
    if (!laid_out_) {
      if (name == nullptr || *name == '\0') return false;
      WrdAppendName(line, name);
      return true;
    }
    if (std::optional<std::string_view> text = UniqueText(table, index)) {
      WrdAppendName(line, *text);
    } else {
      *line += "@" + std::to_string(index);
    }
    return true;
  }

  std::string_view EntryText(int table, size_t i) const {
    const TableEntry& e = tables_[table].entries[i];
    return std::string_view(reinterpret_cast<const char*>(file_.GetImage()) + e.text, e.length);
  }

  std::optional<std::string_view> UniqueText(int table, uint16_t index) const {
    const TailTable& t = tables_[table];
    if (!t.placed || index >= t.entries.size()) return std::nullopt;
    const std::string_view text = EntryText(table, index);
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    for (size_t i = 0; i < t.entries.size(); ++i) {
      if (i != index && EntryText(table, i) == text) return std::nullopt;
    }
    return text;
  }

  void FindTables() {
    const uint8_t* image = file_.GetImage();
    const uint64_t size = file_.GetImageSize();
    const uint32_t offsets[kTableCount] = {ReadLe32(image + 16), ReadLe32(image + 20), ReadLe32(image + 24),
                                           ReadLe32(image + 28)};
    const uint16_t counts[kTableCount] = {file_.GetLabelCount(), file_.GetLabelCount(), file_.GetParamCount(),
                                          file_.GetStringCount()};
    const char* keywords[kTableCount] = {"positions", "labels", "params", "strings"};
    for (int t = 0; t < kTableCount; ++t) {
      TailTable& table = tables_[t];
      table.keyword = keywords[t];
      table.offset = offsets[t];
      table.count = counts[t];
      table.end = uint64_t(offsets[t]) + 2u * counts[t];
      if (t != kPositions && counts[t] != 0) {
        table.entries = WalkEntries(image, offsets[t], counts[t], t == kStrings ? 2 : 1, &table.end);
      }
    }
    // Tables that follow one another after the sub-label table print in file
    // order with their entries; one that overlaps another or lies elsewhere
    // keeps its offset, its bytes printed with what holds them.
    order_ = {kPositions, kLabels, kParams, kStrings};
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      return tables_[a].offset != tables_[b].offset ? tables_[a].offset < tables_[b].offset
                                                    : tables_[a].end < tables_[b].end;
    });
    uint64_t cursor = file_.GetCodeLength() + WrdScriptFile::kHeaderSize + 4u * file_.GetSubLabelCount();
    for (int t : order_) {
      TailTable& table = tables_[t];
      if (table.offset >= cursor && table.end <= size) {
        table.placed = true;
        cursor = table.end;
      }
    }
  }

  void PrintBytes(uint64_t from, uint64_t to) {
    if (from >= to) return;
    out_ += "bytes\n";
    for (uint64_t at = from; at < to; at += 16) {
      out_ += "   ";
      for (uint64_t i = at; i < to && i < at + 16; ++i) {
        out_ += " ";
        WrdAppendHex(&out_, file_.GetImage()[i], 2);
      }
      out_ += "\n";
    }
  }

  void PrintTables() {
    out_ += "sublabels\n";
    for (uint16_t i = 0; i < file_.GetSubLabelCount(); ++i) {
      uint16_t key = 0, position = 0;
      file_.GetSubLabel(i, &key, &position);
      out_ += "    " + std::to_string(key) + " " + std::to_string(position) + "\n";
    }
    uint64_t cursor = file_.GetCodeLength() + WrdScriptFile::kHeaderSize + 4u * file_.GetSubLabelCount();
    for (int t : order_) {
      const TailTable& table = tables_[t];
      if (!table.placed) {
        out_ += std::string(table.keyword) + " at " + std::to_string(table.offset) + " count " +
                std::to_string(table.count) + "\n";
        continue;
      }
      PrintBytes(cursor, table.offset);
      out_ += std::string(table.keyword) + "\n";
      if (t == kPositions) {
        for (uint16_t i = 0; i < table.count; ++i) out_ += "    " + std::to_string(file_.GetLabelPosition(i)) + "\n";
      }
      for (size_t i = 0; i < table.entries.size(); ++i) {
        const TableEntry& e = table.entries[i];
        out_ += "    ";
        if (t == kStrings) {
          WrdAppendUtf16(&out_, file_.GetImage() + e.text, e.length);
          if (e.length % 2 != 0) {
            out_ += " odd 0x";
            WrdAppendHex(&out_, file_.GetImage()[e.text + e.length - 1], 2);
          }
        } else {
          const std::string_view text = EntryText(t, i);
          // An empty name prints quoted so that the line keeps its entry.
          if (text.empty()) out_ += "\"\"";
          else WrdAppendName(&out_, text);
        }
        if (e.prefix != WrdPrefixBytes(e.length)) out_ += " prefix " + std::to_string(e.prefix);
        out_ += "\n";
      }
      cursor = table.end;
    }
    PrintBytes(cursor, file_.GetImageSize());
  }

  const WrdScriptFile& file_;
  const uint8_t* code_;
  uint32_t length_;
  bool laid_out_;
  TailTable tables_[kTableCount];
  std::vector<int> order_;
  std::string out_;
};

}  // namespace

bool WrdDisassemble(const uint8_t* image, size_t size, std::string* text, std::string* error) {
  WrdScriptFile file;
  std::string reason;
  if (!file.Open(image, size, &reason)) {
    *error = reason;
    return false;
  }
  std::string plain = Disassembler(file, false).Run();
  std::vector<uint8_t> again;
  std::string ignored;
  if (WrdAssemble(plain, "dump", &again, &ignored) && again.size() == size &&
      std::equal(again.begin(), again.end(), image)) {
    *text = std::move(plain);
    return true;
  }
  *text = Disassembler(file, true).Run();
  return true;
}
