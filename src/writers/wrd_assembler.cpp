#include "writers/wrd_assembler.h"

#include <cstdio>
#include <map>
#include <set>

#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "writers/stx_writer.h"

namespace {

constexpr uint32_t kMaxTextLength = 2097151;  // what a three-byte length prefix holds
constexpr uint32_t kMaxCodeLength = 0xFFFF;

struct Token {
  std::string_view source;  // the word, or what lies between the quotes
  bool quoted = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into tokens up to its comment. False with a reason for a
// string without its closing quote.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* reason) {
  tokens->clear();
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c)) {
      ++at;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      const size_t start = ++at;
      while (at < line.size() && line[at] != '"') at += line[at] == '\\' ? 2 : 1;
      if (at >= line.size()) {
        *reason = "unterminated string";
        return false;
      }
      tokens->push_back({line.substr(start, at - start), true});
      ++at;
      if (at < line.size() && !IsBlank(line[at]) && line[at] != ';') {
        *reason = "a blank must follow a quoted string";
        return false;
      }
    } else {
      const size_t start = at;
      while (at < line.size() && !IsBlank(line[at]) && line[at] != ';' && line[at] != '"') ++at;
      if (at < line.size() && line[at] == '"') {
        *reason = "a quote inside a word";
        return false;
      }
      tokens->push_back({line.substr(start, at - start), false});
    }
  }
  return true;
}

// The 8-bit text of a token (escapes of a quoted one resolved).
bool DecodeName(const Token& token, std::string* out, std::string* reason) {
  out->clear();
  // Names end at their NUL in the image.
  if (token.source.find('\0') != std::string_view::npos) {
    *reason = "a NUL byte in a name";
    return false;
  }
  if (!token.quoted) {
    out->assign(token.source);
    return true;
  }
  const std::string_view s = token.source;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out->push_back(s[i]);
      continue;
    }
    const char e = i + 1 < s.size() ? s[i + 1] : '\0';
    ++i;
    switch (e) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case 'x': {
        const int high = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        const int low = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
          *reason = "\\x takes two hexadecimal digits, not 00";
          return false;
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

// The 16-bit text of a string directive's token.
bool DecodeUtf16(const Token& token, std::u16string* out, std::string* reason) {
  out->clear();
  const std::string_view s = token.source;
  size_t plain = 0;  // start of the run of characters without escapes
  auto flush = [&](size_t end) {
    std::u16string run;
    if (!StxUtf8ToUtf16(s.substr(plain, end - plain), &run)) {
      *reason = "not valid UTF-8";
      return false;
    }
    out->append(run);
    return true;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') continue;
    if (!flush(i)) return false;
    const char e = i + 1 < s.size() ? s[i + 1] : '\0';
    i += 1;
    switch (e) {
      case '"': out->push_back(u'"'); break;
      case '\\': out->push_back(u'\\'); break;
      case 'n': out->push_back(u'\n'); break;
      case 't': out->push_back(u'\t'); break;
      case 'r': out->push_back(u'\r'); break;
      case 'u': {
        uint32_t unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int digit = i + k < s.size() ? HexDigit(s[i + k]) : -1;
          if (digit < 0) {
            *reason = "\\u takes four hexadecimal digits";
            return false;
          }
          unit = unit << 4 | uint32_t(digit);
        }
        out->push_back(static_cast<char16_t>(unit));
        i += 4;
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + e;
        return false;
    }
    plain = i + 1;
  }
  return flush(s.size());
}

bool ParseNumber(const Token& token, int32_t minimum, int32_t maximum, uint16_t* value) {
  if (token.quoted) return false;
  std::string_view s = token.source;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  int64_t number = 0;
  for (char c : s) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    number = number * base + digit;
    if (number > 0x10000) break;  // out of range either way; keep it from growing
  }
  if (negative) number = -number;
  if (number < minimum || number > maximum) return false;
  *value = static_cast<uint16_t>(number);
  return true;
}

void PutU16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutPrefix(std::vector<uint8_t>* out, uint32_t length) {
  while (length >= 0x80) {
    out->push_back(static_cast<uint8_t>(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  out->push_back(static_cast<uint8_t>(length));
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

  bool Fail(std::string message) {
    error_ = file_name_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }
  bool Line(const std::vector<Token>& tokens);
  bool Command(int op, const std::vector<Token>& args);
  bool Conditions(int op, const std::vector<Token>& args);
  bool EmitWord(uint16_t word);
  bool EmitParam(const Token& token, bool in_condition_list);
  bool EmitNumber(const Token& token, int position, bool in_condition_list);
  bool DefineLabel(const Token& token);
  bool DefineSubLabel(const Token& token);
  bool Text(const Token& token, std::string* out) {
    std::string reason;
    if (!DecodeName(token, out, &reason)) return Fail(reason);
    if (out->empty()) return Fail("an empty name");
    if (out->size() > kMaxTextLength) return Fail("a name longer than 2097151 bytes");
    return true;
  }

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
};

bool Assembler::EmitWord(uint16_t word) {
  if (code_.size() + 2 > kMaxCodeLength) return Fail("more than 65535 bytes of code");
  code_.push_back(static_cast<uint8_t>(word >> 8));
  code_.push_back(static_cast<uint8_t>(word));
  return true;
}

bool Assembler::EmitParam(const Token& token, bool in_condition_list) {
  std::string name;
  std::string reason;
  if (!DecodeName(token, &name, &reason)) return Fail(reason);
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

bool Assembler::EmitNumber(const Token& token, int position, bool in_condition_list) {
  uint16_t value;
  if (!ParseNumber(token, -32768, 65535, &value)) {
    const std::string what = token.quoted ? "a string" : "\"" + std::string(token.source) + "\"";
    return Fail("argument " + std::to_string(position + 1) + " takes a number from -32768 to 65535, not " + what);
  }
  if (in_condition_list && value == kWrdConditionEnd) {
    return Fail("the number 28745 inside a condition list reads as its end");
  }
  return EmitWord(value);
}

bool Assembler::DefineLabel(const Token& token) {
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
  if (!ParseNumber(token, 0, 65535, &key)) return Fail("a sub-label key is a number from 0 to 65535");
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
  if (op == kWrdJMP) {
    std::string name;
    std::string reason;
    DecodeName(args[0], &name, &reason);  // already decoded once above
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
  if (word == "label" || word == "sublabel" || word == "string" || word == "word") {
    if (args.size() != 1) return Fail(std::string(word) + " takes 1 argument, not " + std::to_string(args.size()));
    if (word == "label") return DefineLabel(args[0]);
    if (word == "sublabel") return DefineSubLabel(args[0]);
    if (word == "word") {
      uint16_t value;
      if (!ParseNumber(args[0], -32768, 65535, &value)) return Fail("word takes a number from -32768 to 65535");
      return EmitWord(value);
    }
    if (!args[0].quoted) return Fail("string takes a quoted string");
    std::u16string text;
    std::string reason;
    if (!DecodeUtf16(args[0], &text, &reason)) return Fail(reason);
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
  while (ok && at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++line_;
    std::string reason;
    if (!Tokenize(text.substr(at, end - at), &tokens, &reason)) {
      ok = Fail(reason);
    } else if (!tokens.empty()) {
      ok = Line(tokens);
    }
    at = end + 1;
  }
  for (size_t i = 0; ok && i < references_.size(); ++i) {
    const Reference& ref = references_[i];
    line_ = ref.line;
    if (!ref.name.empty()) {
      if (ref.name != "lab_Top" && label_lines_.count(ref.name) == 0) ok = Fail("undefined label \"" + ref.name + "\"");
    } else if (sub_label_lines_.count(ref.key) == 0) {
      ok = Fail("undefined sub-label " + std::to_string(ref.key));
    }
  }
  if (!ok) {
    *error = error_;
    return false;
  }

  std::vector<uint8_t> out;
  const uint32_t sub_label_offset = uint32_t(WrdScriptFile::kHeaderSize + code_.size());
  const uint32_t label_position_offset = sub_label_offset + uint32_t(4 * sub_labels_.size());
  const uint32_t label_name_offset = label_position_offset + uint32_t(2 * labels_.size());
  std::vector<uint8_t> tables;
  for (const auto& [key, position] : sub_labels_) PutU16(&tables, key), PutU16(&tables, position);
  for (const Label& label : labels_) PutU16(&tables, label.position);
  for (const Label& label : labels_) {
    PutPrefix(&tables, uint32_t(label.name.size()));
    tables.insert(tables.end(), label.name.begin(), label.name.end());
    tables.push_back(0);
  }
  const uint64_t param_name_offset = sub_label_offset + uint64_t(tables.size());
  for (const std::string& name : params_) {
    PutPrefix(&tables, uint32_t(name.size()));
    tables.insert(tables.end(), name.begin(), name.end());
    tables.push_back(0);
  }
  const uint64_t string_offset = sub_label_offset + uint64_t(tables.size());
  for (const std::u16string& s : strings_) {
    PutPrefix(&tables, uint32_t(s.size() * 2));
    for (char16_t unit : s) PutU16(&tables, unit);
    PutU16(&tables, 0);
  }
  if (sub_label_offset + uint64_t(tables.size()) > 0xFFFFFFFFu) {
    *error = file_name_ + ": the tables pass 4 GB";
    return false;
  }
  PutU16(&out, uint16_t(strings_.size()));
  PutU16(&out, uint16_t(labels_.size()));
  PutU16(&out, uint16_t(params_.size()));
  PutU16(&out, uint16_t(sub_labels_.size()));
  PutU32(&out, 0);
  PutU32(&out, sub_label_offset);
  PutU32(&out, label_position_offset);
  PutU32(&out, label_name_offset);
  PutU32(&out, uint32_t(param_name_offset));
  PutU32(&out, uint32_t(string_offset));
  out.insert(out.end(), code_.begin(), code_.end());
  out.insert(out.end(), tables.begin(), tables.end());
  *image = std::move(out);
  return true;
}

// ---------------------------------------------------------------------------
// The disassembler.

void AppendHex(std::string* out, uint32_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out->push_back(kHex[(value >> shift) & 0xF]);
}

// A name as a bare word when it can be one, else quoted.
void AppendName(std::string* out, const char* name) {
  const std::string_view s(name);
  bool bare = !s.empty();
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == ';') bare = false;
  }
  if (bare) {
    out->append(s);
    return;
  }
  out->push_back('"');
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(char(c));
    } else if (c < 0x20 || c == 0x7F) {
      out->append("\\x");
      AppendHex(out, c, 2);
    } else {
      out->push_back(char(c));
    }
  }
  out->push_back('"');
}

void AppendString(std::string* out, const uint8_t* bytes, uint32_t length) {
  std::u16string units;
  for (uint32_t i = 0; i + 1 < length; i += 2) units.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
  out->append("string \"");
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out->append(StxUtf16ToUtf8(units.substr(i, 2)));
      ++i;
    } else if (u == u'"' || u == u'\\') {
      out->push_back('\\');
      out->push_back(char(u));
    } else if (u == u'\n') {
      out->append("\\n");
    } else if (u < 0x20 || u == 0x7F || high || low) {
      out->append("\\u");
      AppendHex(out, u, 4);
    } else {
      out->append(StxUtf16ToUtf8(units.substr(i, 1)));
    }
  }
  out->append("\"");
  if (length % 2 != 0) out->append("  ; its odd last byte is left out");
  out->push_back('\n');
}

uint16_t ReadWord(const uint8_t* code, uint32_t at) { return uint16_t(code[at] << 8 | code[at + 1]); }

class Disassembler {
 public:
  explicit Disassembler(const WrdScriptFile& file) : file_(file), code_(file.GetCode()), length_(file.GetCodeLength()) {}

  std::string Run() {
    uint32_t pc = 0;
    while (pc + 2 <= length_) {  // the reader refuses code of odd length
      const uint32_t next = Command(pc);
      if (next == 0) {
        out_ += "    word 0x";
        AppendHex(&out_, ReadWord(code_, pc), 4);
        out_ += "\n";
        pc += 2;
      } else {
        pc = next;
      }
    }
    for (uint16_t i = 0; i < file_.GetStringCount(); ++i) {
      uint32_t length = 0;
      const uint8_t* bytes = file_.GetString(i, &length);
      AppendString(&out_, bytes, length);
    }
    return out_;
  }

 private:
  // Prints the command at `pc` and returns the position after it; 0 when the
  // words there do not make a whole command of this file.
  uint32_t Command(uint32_t pc) {
    const uint32_t op = ReadWord(code_, pc) - kWrdOpcodeHigh;
    const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
    if (info == nullptr || ReadWord(code_, pc) < kWrdOpcodeHigh) return 0;
    std::string line;
    uint32_t at = pc + 2;
    if (op == kWrdIFF || op == kWrdIFW) {
      for (;;) {
        if (at + 8 > length_) return 0;
        for (int i = 0; i < 3; ++i) {
          const uint16_t word = ReadWord(code_, at + 2 * i);
          line.push_back(' ');
          if (op == kWrdIFW && i == 2) {
            line += std::to_string(int16_t(word));
          } else if (!Param(word, &line)) {
            return 0;
          }
        }
        const uint16_t connective = ReadWord(code_, at + 6);
        at += 8;
        if (connective == kWrdConditionEnd) break;
        line.push_back(' ');
        if (!Param(connective, &line)) return 0;
      }
    } else {
      if (at + info->words * 2u > length_) return 0;
      for (int i = 0; i < info->words; ++i) {
        const uint16_t word = ReadWord(code_, at + 2 * i);
        line.push_back(' ');
        if (op == kWrdLAB) {
          const char* name = file_.GetLabelName(word);
          if (name == nullptr || *name == '\0') return 0;
          AppendName(&line, name);
        } else if ((info->number_mask >> i & 1) != 0) {
          line += std::to_string(word);
        } else if (!Param(word, &line)) {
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

  bool Param(uint16_t index, std::string* line) {
    const char* name = file_.GetParamName(index);
    if (name == nullptr || *name == '\0') return false;
    AppendName(line, name);
    return true;
  }

  const WrdScriptFile& file_;
  const uint8_t* code_;
  uint32_t length_;
  std::string out_;
};

}  // namespace

bool WrdAssemble(std::string_view text, std::string_view file_name, std::vector<uint8_t>* image, std::string* error) {
  Assembler assembler(file_name);
  return assembler.Run(text, image, error);
}

bool WrdDisassemble(const uint8_t* image, size_t size, std::string* text, std::string* error) {
  WrdScriptFile file;
  std::string reason;
  if (!file.Open(image, size, &reason)) {
    *error = reason;
    return false;
  }
  *text = Disassembler(file).Run();
  return true;
}
