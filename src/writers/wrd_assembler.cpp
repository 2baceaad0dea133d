#include "writers/wrd_assembler.h"

#include <map>

#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "writers/wrd_text_syntax.h"

namespace {

using Token = WrdToken;

constexpr uint32_t kMaxTextLength = 2097151;  // what a three-byte length prefix holds
constexpr uint32_t kMaxCodeLength = 0xFFFF;

// The tables of a laid-out file, in the order of its header's offsets.
enum TableKind { kSubLabels, kPositions, kLabels, kParams, kStrings, kTableKinds };
constexpr const char* kTableKeywords[kTableKinds] = {"sublabels", "positions", "labels", "params", "strings"};

bool IsTableKeyword(std::string_view word) {
  for (const char* keyword : kTableKeywords) {
    if (word == keyword) return true;
  }
  return word == "bytes";
}

class Assembler {
 public:
  explicit Assembler(std::string_view file_name) : file_name_(file_name) {}

  bool Run(std::string_view text, std::vector<uint8_t>* image, std::string* error);

 private:
  struct Label {
    std::string name;
    uint16_t position;
  };
  struct Reference {
    std::string name;  // a label name, or empty for a sub-label key
    uint16_t key;
    int line;
  };
  // A table of a laid-out file: its entries' bytes lie in the tail at `offset`
  // (from the code's end), or it stands at an absolute offset of its own.
  struct LaidTable {
    int line = 0;  // of its keyword; 0 when the text has none
    bool absolute = false;
    uint32_t offset = 0;
    uint32_t count = 0;
    std::vector<std::string> names;  // label and parameter texts, for lookups by name
  };
  // A name in a laid-out file's code, looked up in its table at the end.
  struct Fixup {
    TableKind table;
    std::string name;
    size_t at;  // of the word in the code
    int line;
    bool in_condition_list;
  };

  bool Fail(std::string message) {
    error_ = file_name_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }
  bool Line(const std::vector<Token>& tokens);
  bool Command(int op, const std::vector<Token>& args);
  bool Conditions(int op, const std::vector<Token>& args);
  bool EmitWord(uint16_t word);
  bool EmitParam(const Token& token, bool in_condition_list);
  bool EmitReference(TableKind table, const Token& token, bool in_condition_list);
  bool EmitNumber(const Token& token, int position, bool in_condition_list);
  bool DefineLabel(const Token& token);
  bool DefineSubLabel(const Token& token);
  bool Text(const Token& token, std::string* out) {
    std::string reason;
    if (!WrdDecodeName(token, false, out, &reason)) return Fail(reason);
    if (out->empty()) return Fail("an empty name");
    if (out->size() > kMaxTextLength) return Fail("a name longer than 2097151 bytes");
    return true;
  }
  bool Number16(const Token& token, uint16_t* value) {
    int64_t number = 0;
    if (!WrdParseNumber(token, 0, 65535, &number)) return false;
    *value = uint16_t(number);
    return true;
  }
  bool PlainImage(std::vector<uint8_t>* image);
  // The laid-out form.
  bool TableLine(std::string_view keyword, const std::vector<Token>& args);
  bool EntryLine(const std::vector<Token>& tokens);
  bool NameEntry(const std::vector<Token>& tokens);
  bool StringEntry(const std::vector<Token>& tokens);
  bool PrefixOption(const std::vector<Token>& tokens, size_t at, uint32_t length, int* prefix);
  bool ResolveFixups();
  bool LaidOutImage(std::vector<uint8_t>* image);

  std::string file_name_;
  int line_ = 0;
  std::string error_;
  std::vector<uint8_t> code_;
  std::vector<std::string> params_;
  std::map<std::string, uint16_t> param_index_;
  std::vector<Label> labels_;
  std::map<std::string, int> label_lines_;
  std::vector<std::pair<uint16_t, uint16_t>> sub_labels_;  // key, position
  std::map<uint16_t, int> sub_label_lines_;
  std::vector<std::u16string> strings_;
  std::vector<Reference> references_;

  bool laid_out_ = false;
  int layout_line_ = 0;
  uint32_t unread_ = 0;
  int section_ = -1;  // the table whose entries the lines give; -1 in the code, kTableKinds for "bytes"
  LaidTable tables_[kTableKinds];
  std::vector<uint8_t> tail_;
  std::vector<Fixup> fixups_;
};

bool Assembler::EmitWord(uint16_t word) {
  if (code_.size() + 2 > kMaxCodeLength) return Fail("more than 65535 bytes of code");
  code_.push_back(static_cast<uint8_t>(word >> 8));
  code_.push_back(static_cast<uint8_t>(word));
  return true;
}

bool Assembler::EmitParam(const Token& token, bool in_condition_list) {
  if (laid_out_) return EmitReference(kParams, token, in_condition_list);
  std::string name;
  std::string reason;
  if (!WrdDecodeName(token, false, &name, &reason)) return Fail(reason);
  if (name.empty()) return Fail("an empty parameter text");
  if (name.size() > kMaxTextLength) return Fail("a parameter text longer than 2097151 bytes");
  auto found = param_index_.find(name);
  uint16_t index;
  if (found != param_index_.end()) {
    index = found->second;
  } else {
    index = static_cast<uint16_t>(params_.size());
    params_.push_back(name);
    param_index_.emplace(name, index);
  }
  // The scans over a condition list stop at the first word of CED.
  if (in_condition_list && index == kWrdConditionEnd) {
    return Fail("parameter \"" + name + "\" gets index 28745, which reads as the end of the condition list");
  }
  return EmitWord(index);
}

// Laid out, a word names its entry by index ("@N") or by a text its table
// holds once.
bool Assembler::EmitReference(TableKind table, const Token& token, bool in_condition_list) {
  if (!token.quoted && !token.source.empty() && token.source[0] == '@') {
    uint16_t index = 0;
    if (!Number16({token.source.substr(1), false}, &index)) return Fail("an index is @ and a number from 0 to 65535");
    if (in_condition_list && index == kWrdConditionEnd) {
      return Fail("the index 28745 inside a condition list reads as its end");
    }
    return EmitWord(index);
  }
  std::string name;
  std::string reason;
  if (!WrdDecodeName(token, true, &name, &reason)) return Fail(reason);
  fixups_.push_back({table, name, code_.size(), line_, in_condition_list});
  return EmitWord(0);
}

bool Assembler::EmitNumber(const Token& token, int position, bool in_condition_list) {
  int64_t value = 0;
  if (!WrdParseNumber(token, -32768, 65535, &value)) {
    const std::string what = token.quoted ? "a string" : "\"" + std::string(token.source) + "\"";
    return Fail("argument " + std::to_string(position + 1) + " takes a number from -32768 to 65535, not " + what);
  }
  if (in_condition_list && uint16_t(value) == kWrdConditionEnd) {
    return Fail("the number 28745 inside a condition list reads as its end");
  }
  return EmitWord(uint16_t(value));
}

bool Assembler::DefineLabel(const Token& token) {
  if (laid_out_) return EmitWord(kWrdOpcodeHigh | kWrdLAB) && EmitReference(kLabels, token, false);
  std::string name;
  if (!Text(token, &name)) return false;
  auto [it, added] = label_lines_.emplace(name, line_);
  if (!added) return Fail("label \"" + name + "\" is already defined on line " + std::to_string(it->second));
  if (labels_.size() >= 0xFFFF) return Fail("more than 65535 labels");
  if (!EmitWord(kWrdOpcodeHigh | kWrdLAB) || !EmitWord(static_cast<uint16_t>(labels_.size()))) return false;
  labels_.push_back({name, static_cast<uint16_t>(code_.size())});
  return true;
}

bool Assembler::DefineSubLabel(const Token& token) {
  uint16_t key;
  if (!Number16(token, &key)) return Fail("a sub-label key is a number from 0 to 65535");
  if (laid_out_) return EmitWord(kWrdOpcodeHigh | kWrdLBN) && EmitWord(key);
  auto [it, added] = sub_label_lines_.emplace(key, line_);
  if (!added) return Fail("sub-label " + std::to_string(key) + " is already defined on line " + std::to_string(it->second));
  if (!EmitWord(kWrdOpcodeHigh | kWrdLBN) || !EmitWord(key)) return false;
  sub_labels_.push_back({key, static_cast<uint16_t>(code_.size())});
  return true;
}

bool Assembler::Conditions(int op, const std::vector<Token>& args) {
  if (args.size() % 4 != 3) {
    return Fail(std::string(WrdGetOpcodeInfo(op)->mnemonic) +
                " takes conditions of three arguments joined by connectives, not " + std::to_string(args.size()) +
                " arguments");
  }
  if (!EmitWord(static_cast<uint16_t>(kWrdOpcodeHigh | op))) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool number = op == kWrdIFW && i % 4 == 2;
    if (!(number ? EmitNumber(args[i], int(i), true) : EmitParam(args[i], true))) return false;
  }
  return EmitWord(kWrdConditionEnd);
}

bool Assembler::Command(int op, const std::vector<Token>& args) {
  const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
  if (op == kWrdIFF || op == kWrdIFW) return Conditions(op, args);
  if (args.size() != info->words) {
    return Fail(std::string(info->mnemonic) + " takes " + std::to_string(info->words) + " argument" +
                (info->words == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
  }
  if (op == kWrdLAB) return DefineLabel(args[0]);
  if (op == kWrdLBN) return DefineSubLabel(args[0]);
  if (!EmitWord(static_cast<uint16_t>(kWrdOpcodeHigh | op))) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool number = (info->number_mask >> i & 1) != 0;
    if (!(number ? EmitNumber(args[i], int(i), false) : EmitParam(args[i], false))) return false;
  }
  // A laid-out file keeps what it refers to as it is, defined or not.
  if (laid_out_) return true;
  if (op == kWrdJMP) {
    std::string name;
    std::string reason;
    WrdDecodeName(args[0], false, &name, &reason);  // already decoded once above
    references_.push_back({name, 0, line_});
  } else if (op == kWrdJMN) {
    references_.push_back({"", static_cast<uint16_t>(code_[code_.size() - 2] << 8 | code_.back()), line_});
  }
  return true;
}

bool Assembler::Line(const std::vector<Token>& tokens) {
  const Token& head = tokens[0];
  const std::vector<Token> args(tokens.begin() + 1, tokens.end());
  if (head.quoted) return Fail("a line starts with a mnemonic or a directive, not a string");
  const std::string_view word = head.source;
  if (word == "layout") return Fail("layout is the first line of a laid-out file");
  if (word == "unread") {
    int64_t value = 0;
    if (!laid_out_) return Fail("unread belongs to a laid-out file");
    if (args.size() != 1 || !WrdParseNumber(args[0], 0, 0xFFFFFFFFLL, &value)) {
      return Fail("unread takes a number from 0 to 0xFFFFFFFF");
    }
    unread_ = uint32_t(value);
    return true;
  }
  if (word == "label" || word == "sublabel" || word == "string" || word == "word") {
    if (args.size() != 1) return Fail(std::string(word) + " takes 1 argument, not " + std::to_string(args.size()));
    if (word == "label") return DefineLabel(args[0]);
    if (word == "sublabel") return DefineSubLabel(args[0]);
    if (word == "word") {
      int64_t value = 0;
      if (!WrdParseNumber(args[0], -32768, 65535, &value)) return Fail("word takes a number from -32768 to 65535");
      return EmitWord(uint16_t(value));
    }
    if (laid_out_) return Fail("a laid-out file holds its strings in its strings table");
    if (!args[0].quoted) return Fail("string takes a quoted string");
    std::u16string text;
    std::string reason;
    if (!WrdDecodeUtf16(args[0], &text, &reason)) return Fail(reason);
    if (text.size() * 2 > kMaxTextLength) return Fail("a string longer than 2097151 bytes");
    if (strings_.size() >= 0xFFFF) return Fail("more than 65535 strings");
    strings_.push_back(std::move(text));
    return true;
  }
  const int op = WrdFindOpcode(word);
  if (op < 0) return Fail("unknown mnemonic \"" + std::string(word) + "\"");
  return Command(op, args);
}

bool Assembler::Run(std::string_view text, std::vector<uint8_t>* image, std::string* error) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Token> tokens;
  size_t at = 0;
  bool ok = true;
  bool first = true;
  while (ok && at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    ++line_;
    std::string reason;
    if (!WrdTokenize(line, &tokens, &reason)) {
      ok = Fail(reason);
    } else if (!tokens.empty()) {
      const bool keyword = !tokens[0].quoted && (line[0] != ' ' && line[0] != '\t');
      if (first && keyword && tokens[0].source == "layout" && tokens.size() == 1) {
        laid_out_ = true;
        layout_line_ = line_;
      } else if (laid_out_ && keyword && IsTableKeyword(tokens[0].source)) {
        ok = TableLine(tokens[0].source, std::vector<Token>(tokens.begin() + 1, tokens.end()));
      } else if (section_ >= 0) {
        ok = keyword ? Fail("an entry line of a table is indented") : EntryLine(tokens);
      } else {
        ok = Line(tokens);
      }
      first = false;
    }
    at = end + 1;
  }
  if (ok && laid_out_) ok = ResolveFixups();
  for (size_t i = 0; ok && i < references_.size(); ++i) {
    const Reference& ref = references_[i];
    line_ = ref.line;
    if (!ref.name.empty()) {
      if (ref.name != "lab_Top" && label_lines_.count(ref.name) == 0) ok = Fail("undefined label \"" + ref.name + "\"");
    } else if (sub_label_lines_.count(ref.key) == 0) {
      ok = Fail("undefined sub-label " + std::to_string(ref.key));
    }
  }
  if (ok) ok = laid_out_ ? LaidOutImage(image) : PlainImage(image);
  if (!ok) *error = error_;
  return ok;
}

bool Assembler::PlainImage(std::vector<uint8_t>* image) {
  std::vector<uint8_t> out;
  const uint32_t sub_label_offset = uint32_t(WrdScriptFile::kHeaderSize + code_.size());
  const uint32_t label_position_offset = sub_label_offset + uint32_t(4 * sub_labels_.size());
  const uint32_t label_name_offset = label_position_offset + uint32_t(2 * labels_.size());
  std::vector<uint8_t> tables;
  for (const auto& [key, position] : sub_labels_) WrdPutU16(&tables, key), WrdPutU16(&tables, position);
  for (const Label& label : labels_) WrdPutU16(&tables, label.position);
  for (const Label& label : labels_) {
    WrdPutPrefix(&tables, uint32_t(label.name.size()));
    tables.insert(tables.end(), label.name.begin(), label.name.end());
    tables.push_back(0);
  }
  const uint64_t param_name_offset = sub_label_offset + uint64_t(tables.size());
  for (const std::string& name : params_) {
    WrdPutPrefix(&tables, uint32_t(name.size()));
    tables.insert(tables.end(), name.begin(), name.end());
    tables.push_back(0);
  }
  const uint64_t string_offset = sub_label_offset + uint64_t(tables.size());
  for (const std::u16string& s : strings_) {
    WrdPutPrefix(&tables, uint32_t(s.size() * 2));
    for (char16_t unit : s) WrdPutU16(&tables, unit);
    WrdPutU16(&tables, 0);
  }
  if (sub_label_offset + uint64_t(tables.size()) > 0xFFFFFFFFu) {
    error_ = file_name_ + ": the tables pass 4 GB";
    return false;
  }
  WrdPutU16(&out, uint16_t(strings_.size()));
  WrdPutU16(&out, uint16_t(labels_.size()));
  WrdPutU16(&out, uint16_t(params_.size()));
  WrdPutU16(&out, uint16_t(sub_labels_.size()));
  WrdPutU32(&out, 0);
  WrdPutU32(&out, sub_label_offset);
  WrdPutU32(&out, label_position_offset);
  WrdPutU32(&out, label_name_offset);
  WrdPutU32(&out, uint32_t(param_name_offset));
  WrdPutU32(&out, uint32_t(string_offset));
  out.insert(out.end(), code_.begin(), code_.end());
  out.insert(out.end(), tables.begin(), tables.end());
  *image = std::move(out);
  return true;
}


// ---------------------------------------------------------------------------
// The laid-out form: after the code, the tables in file order.

bool Assembler::TableLine(std::string_view keyword, const std::vector<Token>& args) {
  if (keyword == "bytes") {
    if (section_ < 0) return Fail("the sublabels table comes first after the code");
    if (!args.empty()) return Fail("bytes takes its bytes on the lines below it");
    section_ = kTableKinds;
    return true;
  }
  int kind = 0;
  while (keyword != kTableKeywords[kind]) ++kind;
  if (section_ < 0 && kind != kSubLabels) return Fail("the sublabels table comes first after the code");
  LaidTable& table = tables_[kind];
  if (table.line != 0) return Fail(std::string(keyword) + " is already given on line " + std::to_string(table.line));
  table.line = line_;
  section_ = kind;
  if (args.empty()) {
    table.offset = uint32_t(tail_.size());
    return true;
  }
  int64_t offset = 0, count = 0;
  if (kind == kSubLabels || args.size() != 4 || args[0].quoted || args[0].source != "at" || args[2].quoted ||
      args[2].source != "count" || !WrdParseNumber(args[1], 0, 0xFFFFFFFFLL, &offset) ||
      !WrdParseNumber(args[3], 0, 65535, &count)) {
    return Fail(std::string(keyword) + " takes nothing, or \"at OFFSET count N\" for a table that lies elsewhere" +
                (kind == kSubLabels ? "; the sublabels table always follows the code" : ""));
  }
  table.absolute = true;
  table.offset = uint32_t(offset);
  table.count = uint32_t(count);
  section_ = kTableKinds + 1;  // no entries
  return true;
}

bool Assembler::PrefixOption(const std::vector<Token>& tokens, size_t at, uint32_t length, int* prefix) {
  *prefix = WrdPrefixBytes(length);
  if (at == tokens.size()) return true;
  int64_t bytes = 0;
  if (at + 2 != tokens.size() || tokens[at].quoted || tokens[at].source != "prefix" ||
      !WrdParseNumber(tokens[at + 1], *prefix, 3, &bytes)) {
    return Fail("an entry may end in \"prefix N\", N from " + std::to_string(*prefix) + " to 3 bytes");
  }
  *prefix = int(bytes);
  return true;
}

bool Assembler::NameEntry(const std::vector<Token>& tokens) {
  std::string name;
  std::string reason;
  if (!WrdDecodeName(tokens[0], true, &name, &reason)) return Fail(reason);
  if (name.size() > kMaxTextLength) return Fail("a name longer than 2097151 bytes");
  int prefix = 0;
  if (!PrefixOption(tokens, 1, uint32_t(name.size()), &prefix)) return false;
  WrdPutPrefix(&tail_, uint32_t(name.size()), prefix);
  tail_.insert(tail_.end(), name.begin(), name.end());
  tail_.push_back(0);
  tables_[section_].names.push_back(std::move(name));
  return true;
}

bool Assembler::StringEntry(const std::vector<Token>& tokens) {
  if (!tokens[0].quoted) return Fail("a string is quoted");
  std::u16string text;
  std::string reason;
  if (!WrdDecodeUtf16(tokens[0], &text, &reason)) return Fail(reason);
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) WrdPutU16(&bytes, unit);
  size_t at = 1;
  int64_t odd = 0;
  if (at < tokens.size() && !tokens[at].quoted && tokens[at].source == "odd") {
    if (at + 1 >= tokens.size() || !WrdParseNumber(tokens[at + 1], 0, 255, &odd)) {
      return Fail("odd takes the string's last byte, a number from 0 to 255");
    }
    bytes.push_back(uint8_t(odd));
    at += 2;
  }
  if (bytes.size() > kMaxTextLength) return Fail("a string longer than 2097151 bytes");
  int prefix = 0;
  if (!PrefixOption(tokens, at, uint32_t(bytes.size()), &prefix)) return false;
  WrdPutPrefix(&tail_, uint32_t(bytes.size()), prefix);
  tail_.insert(tail_.end(), bytes.begin(), bytes.end());
  WrdPutU16(&tail_, 0);
  return true;
}

bool Assembler::EntryLine(const std::vector<Token>& tokens) {
  if (section_ == kTableKinds + 1) return Fail("a table given by its offset has no entry lines");
  if (section_ == kTableKinds) {
    for (const Token& token : tokens) {
      // Two hexadecimal digits a byte, as the dump prints them.
      int64_t value = 0;
      if (token.quoted || token.source.size() != 2 ||
          !WrdParseNumber({std::string("0x").append(token.source), false}, 0, 255, &value)) {
        return Fail("a byte is two hexadecimal digits, not \"" + std::string(token.source) + "\"");
      }
      tail_.push_back(uint8_t(value));
    }
    return true;
  }
  LaidTable& table = tables_[section_];
  if (table.count >= 0xFFFF) return Fail(std::string("more than 65535 entries in ") + kTableKeywords[section_]);
  ++table.count;
  if (section_ == kLabels || section_ == kParams) return NameEntry(tokens);
  if (section_ == kStrings) return StringEntry(tokens);
  const size_t words = section_ == kSubLabels ? 2 : 1;
  if (tokens.size() != words) {
    return Fail(section_ == kSubLabels ? "a sub-label entry is a key and a code position" : "a label position is one number");
  }
  for (const Token& token : tokens) {
    uint16_t value = 0;
    if (!Number16(token, &value)) return Fail("\"" + std::string(token.source) + "\" is no number from 0 to 65535");
    WrdPutU16(&tail_, value);
  }
  return true;
}

bool Assembler::ResolveFixups() {
  for (const Fixup& fixup : fixups_) {
    line_ = fixup.line;
    const LaidTable& table = tables_[fixup.table];
    const char* what = fixup.table == kLabels ? "label" : "parameter";
    std::string shown;
    WrdAppendName(&shown, fixup.name);
    if (table.absolute || table.line == 0) {
      return Fail(std::string("the ") + kTableKeywords[fixup.table] + " table lists no entries: name the " + what +
                  " " + shown + " by its index (@N)");
    }
    size_t index = table.names.size();
    for (size_t i = 0; i < table.names.size(); ++i) {
      if (table.names[i] != fixup.name) continue;
      if (index != table.names.size()) {
        return Fail(std::string(what) + " " + shown + " stands twice in its table: name it by its index (@N)");
      }
      index = i;
    }
    if (index == table.names.size()) return Fail(std::string(what) + " " + shown + " is not in its table");
    if (fixup.in_condition_list && index == kWrdConditionEnd) {
      return Fail("the index 28745 inside a condition list reads as its end");
    }
    code_[fixup.at] = uint8_t(index >> 8);
    code_[fixup.at + 1] = uint8_t(index);
  }
  return true;
}

bool Assembler::LaidOutImage(std::vector<uint8_t>* image) {
  const uint64_t code_end = WrdScriptFile::kHeaderSize + code_.size();
  if (code_end + tail_.size() > 0xFFFFFFFFu) {
    error_ = file_name_ + ": the tables pass 4 GB";
    return false;
  }
  uint32_t offsets[kTableKinds];
  for (int t = 0; t < kTableKinds; ++t) {
    const LaidTable& table = tables_[t];
    // A table the text leaves out is empty and points at the file's end.
    const uint64_t relative = table.line == 0 ? tail_.size() : table.offset;
    offsets[t] = table.absolute ? table.offset : uint32_t(code_end + relative);
  }
  line_ = tables_[kLabels].line != 0 ? tables_[kLabels].line : tables_[kPositions].line;
  if (tables_[kPositions].count != tables_[kLabels].count) {
    return Fail("the positions and labels tables hold " + std::to_string(tables_[kPositions].count) + " and " +
                std::to_string(tables_[kLabels].count) + " entries; the file has one label count");
  }
  std::vector<uint8_t> out;
  WrdPutU16(&out, uint16_t(tables_[kStrings].count));
  WrdPutU16(&out, uint16_t(tables_[kLabels].count));
  WrdPutU16(&out, uint16_t(tables_[kParams].count));
  WrdPutU16(&out, uint16_t(tables_[kSubLabels].count));
  WrdPutU32(&out, unread_);
  for (uint32_t offset : offsets) WrdPutU32(&out, offset);
  out.insert(out.end(), code_.begin(), code_.end());
  out.insert(out.end(), tail_.begin(), tail_.end());
  // What the reader refuses is refused here too, at the line of the table at fault.
  WrdScriptFile file;
  std::string reason;
  if (!file.Open(out.data(), out.size(), &reason)) {
    const std::pair<const char*, TableKind> culprits[] = {{"the sub-label", kSubLabels},
                                                          {"the label position", kPositions},
                                                          {"label name", kLabels},
                                                          {"parameter name", kParams},
                                                          {"string", kStrings}};
    line_ = layout_line_;
    for (const auto& [head, kind] : culprits) {
      if (reason.rfind(head, 0) == 0 && tables_[kind].line != 0) line_ = tables_[kind].line;
    }
    return Fail("the reader refuses the file: " + reason);
  }
  *image = std::move(out);
  return true;
}

}  // namespace

bool WrdAssemble(std::string_view text, std::string_view file_name, std::vector<uint8_t>* image, std::string* error) {
  Assembler assembler(file_name);
  return assembler.Run(text, image, error);
}
