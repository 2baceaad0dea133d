#include "save/save_dump_form.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"

namespace {


// --- JSON of plain fields

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // Every format here is a fixed set of numbers, far below the buffer.
  if (length > 0) out->append(buffer, static_cast<size_t>(length) < sizeof(buffer) ? size_t(length) : sizeof(buffer) - 1);
}

// The loops that run once for every number of a dump (some 300,000 a save)
// are out of line and, in a build for fuzzing with clang, not traced: the
// tracing of their compares was most of the save-form fuzz target's time, and
// every number goes the same way through them. Their callers stay traced.
#if defined(__clang__)
#define Q7_EVERY_NUMBER __attribute__((noinline, no_sanitize("coverage")))
#else
#define Q7_EVERY_NUMBER
#endif

// Whole numbers as printf's %lld and %llu write them, separated by commas;
// the end of what was written.
template <typename T>
Q7_EVERY_NUMBER char* WriteWholeNumbers(char* at, const T* values, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) *at++ = ',';
    const T value = values[i];
    using U = std::make_unsigned_t<T>;
    U magnitude = static_cast<U>(value);
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) {
        *at++ = '-';
        magnitude = static_cast<U>(U(0) - magnitude);
      }
    }
    if (magnitude < 10) {  // most of a dump
      *at++ = char('0' + magnitude);
      continue;
    }
    char digits[24];
    int count = 0;
    do {
      digits[count++] = char('0' + magnitude % 10);
      magnitude = static_cast<U>(magnitude / 10);
    } while (magnitude != 0);
    while (count > 0) *at++ = digits[--count];
  }
  return at;
}

void Value(std::string* out, const TrialPhaseRecord& value);
void Value(std::string* out, const TrialResultBlock& value);
void Value(std::string* out, const BacklogRing& value);

template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>> Value(std::string* out, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    Append(out, "%.9g", static_cast<double>(value));
  } else {
    // The same digits as printf's; most of a dump is whole numbers, and a
    // formatted print each was most of its time.
    char buffer[24];
    out->append(buffer, WriteWholeNumbers(buffer, &value, 1));
  }
}

template <typename T, size_t N>
void Value(std::string* out, const T (&values)[N]) {
  if constexpr (std::is_integral_v<T>) {
    // Written in place: a sign, the digits and a comma at most for each.
    constexpr size_t kMost = std::numeric_limits<T>::digits10 + 3;
    const size_t start = out->size();
    out->resize(start + 2 + N * kMost);
    char* at = out->data() + start;
    *at++ = '[';
    at = WriteWholeNumbers(at, values, N);
    *at++ = ']';
    out->resize(size_t(at - out->data()));
  } else {
    *out += '[';
    for (size_t i = 0; i < N; ++i) {
      if (i > 0) *out += ',';
      Value(out, values[i]);
    }
    *out += ']';
  }
}

// Members of one object, one a line at the given indent.
class Object {
 public:
  Object(std::string* out, int indent) : out_(out), indent_(indent) { *out_ += "{"; }
  template <typename T>
  Object& Field(const char* name, const T& value) {
    Key(name);
    Value(out_, value);
    return *this;
  }
  Object& Text(const char* name, const char* field, size_t size) {
    Key(name);
    const size_t length = strnlen(field, size);
    *out_ += '"';
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(field[i]);
      if (c == '"' || c == '\\') {
        *out_ += '\\';
        *out_ += static_cast<char>(c);
      } else if (c == '\n') {
        *out_ += "\\n";
      } else if (c < 0x20) {
        Append(out_, "\\u%04x", c);
      } else {
        *out_ += static_cast<char>(c);
      }
    }
    *out_ += '"';
    return *this;
  }
  void Close() {
    *out_ += '\n' + std::string(static_cast<size_t>(indent_), ' ') + "}";
  }
  std::string* Out() { return out_; }
  int Indent() const { return indent_; }

 private:
  void Key(const char* name) {
    if (!first_) *out_ += ',';
    first_ = false;
    *out_ += '\n' + std::string(static_cast<size_t>(indent_ + 2), ' ') + "\"" + name + "\": ";
  }
  std::string* out_;
  int indent_;
  bool first_ = true;
};

#define FIELD(object, record, name) (object).Field(#name, (record).name)

void Value(std::string* out, const TrialPhaseRecord& value) {
  Append(out, "{\"kind\":%u,\"time_tenths\":%d,\"value\":%d,\"time_frames\":%d,\"first_difficulty\":%u,"
              "\"second_difficulty\":%u,\"route_flag\":%u,\"reserved\":%d}",
         value.kind, value.time_tenths, value.value, value.time_frames, value.first_difficulty,
         value.second_difficulty, value.route_flag, value.reserved);
}

void Value(std::string* out, const TrialResultBlock& value) {
  *out += "{\"phases\":";
  Value(out, value.phases);
  Append(out, ",\"first_penalty\":%d,\"second_penalty\":%d,\"total_points\":%d,\"medals\":%d,\"bonus_flag\":%u}",
         value.first_penalty, value.second_penalty, value.total_points, value.medals, value.bonus_flag);
}

void Value(std::string* out, const BacklogRing& value) {
  *out += "{\"header\":";
  Value(out, value.header);
  *out += ",\"buffer\":";
  Value(out, value.buffer);
  *out += '}';
}

// Every named field of the header, for the dump's printer and the build's reader alike.
template <typename V, typename H>
void VisitHeader(V& o, H& h) {
  o.Text("title", h.title, sizeof(h.title));
  o.Text("location", h.location, sizeof(h.location));
  o.Text("summary", h.summary, sizeof(h.summary));
  o.Text("footer", h.footer, sizeof(h.footer));
  FIELD(o, h, year); FIELD(o, h, month); FIELD(o, h, day); FIELD(o, h, hour); FIELD(o, h, minute);
  FIELD(o, h, second); FIELD(o, h, chapter); FIELD(o, h, save_point); FIELD(o, h, medals);
  FIELD(o, h, play_hours); FIELD(o, h, play_minutes); FIELD(o, h, play_seconds);
}

template <typename V, typename M>
void VisitImage(V& o, M& m) {
  FIELD(o, m, format_version); FIELD(o, m, reserved0); FIELD(o, m, play_time); FIELD(o, m, first_chapter_cleared);
  FIELD(o, m, reserved1); FIELD(o, m, bgm_volume); FIELD(o, m, se_volume); FIELD(o, m, voice_volume);
  FIELD(o, m, cursor_speed); FIELD(o, m, camera_sway); FIELD(o, m, control_scheme); FIELD(o, m, invert_vertical);
  FIELD(o, m, text_speed); FIELD(o, m, direction_guide); FIELD(o, m, vibration); FIELD(o, m, first_difficulty);
  FIELD(o, m, second_difficulty); FIELD(o, m, test_play); FIELD(o, m, story_cleared);
  FIELD(o, m, mode_chapter_open_bits); FIELD(o, m, mode_open_bits); FIELD(o, m, current_trial);
  FIELD(o, m, chapter_trials); FIELD(o, m, route_bits); FIELD(o, m, event_gallery_unlocked);
  FIELD(o, m, event_gallery_viewed); FIELD(o, m, event_gallery_new); FIELD(o, m, movie_gallery_unlocked);
  FIELD(o, m, movie_gallery_viewed); FIELD(o, m, movie_gallery_new); FIELD(o, m, artwork_gallery_unlocked);
  FIELD(o, m, artwork_gallery_viewed); FIELD(o, m, artwork_gallery_new); FIELD(o, m, sound_gallery_unlocked);
  FIELD(o, m, sound_gallery_viewed); FIELD(o, m, sound_gallery_new); FIELD(o, m, shinmitsu_event_unlocked);
  FIELD(o, m, shinmitsu_event_viewed); FIELD(o, m, shinmitsu_event_new); FIELD(o, m, reserved_flag0);
  FIELD(o, m, message_auto); FIELD(o, m, player_character); FIELD(o, m, level); FIELD(o, m, experience);
  FIELD(o, m, voice_gauge_base_max); FIELD(o, m, voice_gauge); FIELD(o, m, concentration_base_max);
  FIELD(o, m, concentration); FIELD(o, m, skill_capacity); FIELD(o, m, friendship_points);
  FIELD(o, m, handbook_open_bits); FIELD(o, m, handbook_new_bits); FIELD(o, m, chapter); FIELD(o, m, save_point);
  FIELD(o, m, reserved_flag1); FIELD(o, m, medals); FIELD(o, m, reserved_grand_map); FIELD(o, m, reserved_map);
  FIELD(o, m, reserved_position); FIELD(o, m, gaya_break_count); FIELD(o, m, object_reaction_count);
  FIELD(o, m, truth_bullets); FIELD(o, m, truth_bullet_new); FIELD(o, m, truth_bullet_state);
  FIELD(o, m, recent_items); FIELD(o, m, item_counts); FIELD(o, m, item_never_obtained); FIELD(o, m, item_new);
  FIELD(o, m, costume_owned); FIELD(o, m, costume_new); FIELD(o, m, character_flags_a);
  FIELD(o, m, character_flags_b); FIELD(o, m, friendship_level0); FIELD(o, m, friendship_level1);
  FIELD(o, m, character_spe); FIELD(o, m, school_rule_bits); FIELD(o, m, last_school_rule);
  FIELD(o, m, character_lov); FIELD(o, m, hidden_mascot_bits); FIELD(o, m, worn_costume); FIELD(o, m, backlog);
  FIELD(o, m, casino_coins); FIELD(o, m, casino_open_bits); FIELD(o, m, casino_played_bits);
  FIELD(o, m, casino_best); FIELD(o, m, prize_items); FIELD(o, m, prize_costumes); FIELD(o, m, prize_skills);
  FIELD(o, m, skill_equipped); FIELD(o, m, skill_owned); FIELD(o, m, skill_new); FIELD(o, m, bonus_block);
  FIELD(o, m, script_state); FIELD(o, m, voice_language); FIELD(o, m, reserved2); FIELD(o, m, invert_horizontal);
  FIELD(o, m, header_text_language); FIELD(o, m, exploration_start); FIELD(o, m, text_language_stamp);
  FIELD(o, m, reserved_tail);
}

// What the named fields alone keep of a file: each field as the build reads
// its text back (a text up to its end byte, a float through the digits the
// dump prints), every other byte zero. The bytes where a file differs from
// this are its spare bytes. A visitor of the source's fields that writes each
// at the same place in a zeroed copy.
class FieldCopy {
 public:
  FieldCopy(const void* from, void* to) : from_(static_cast<const char*>(from)), to_(static_cast<char*>(to)) {}
  template <typename T>
  FieldCopy& Field(const char*, const T& value) {
    Copy(value, At(value));
    return *this;
  }
  FieldCopy& Text(const char*, const char* field, size_t size) {
    std::memcpy(&At(*field), field, strnlen(field, size));
    return *this;
  }

 private:
  template <typename T>
  T& At(const T& value) {
    return *reinterpret_cast<T*>(to_ + (reinterpret_cast<const char*>(&value) - from_));
  }
  template <typename T>
  static std::enable_if_t<std::is_arithmetic_v<T>> Copy(T from, T& to) {
    if constexpr (std::is_floating_point_v<T>) {
      char text[48];
      std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(from));
      to = std::strtof(text, nullptr);
    } else {
      to = from;
    }
  }
  template <typename T, size_t N>
  static void Copy(const T (&from)[N], T (&to)[N]) {
    if constexpr (std::is_integral_v<std::remove_all_extents_t<T>>) {
      std::memcpy(to, from, sizeof(from));
    } else {
      for (size_t i = 0; i < N; ++i) Copy(from[i], to[i]);
    }
  }
  // The records' members, as their Value prints them and their ReadField reads them.
  static void Copy(const TrialPhaseRecord& from, TrialPhaseRecord& to) {
    to.kind = from.kind;
    to.time_tenths = from.time_tenths;
    to.value = from.value;
    to.time_frames = from.time_frames;
    to.first_difficulty = from.first_difficulty;
    to.second_difficulty = from.second_difficulty;
    to.route_flag = from.route_flag;
    to.reserved = from.reserved;
  }
  static void Copy(const TrialResultBlock& from, TrialResultBlock& to) {
    Copy(from.phases, to.phases);
    to.first_penalty = from.first_penalty;
    to.second_penalty = from.second_penalty;
    to.total_points = from.total_points;
    to.medals = from.medals;
    to.bonus_flag = from.bonus_flag;
  }
  static void Copy(const BacklogRing& from, BacklogRing& to) {
    Copy(from.header, to.header);
    Copy(from.buffer, to.buffer);
  }
  const char* from_;
  char* to_;
};

std::string DumpHeader(const SaveSlotHeader& h, int indent) {
  std::string out;
  Object o(&out, indent);
  VisitHeader(o, h);
  o.Close();
  return out;
}

std::string DumpImage(const SaveImage& m, int indent) {
  std::string out;
  out.reserve(sizeof(SaveImage) * 5 / 2);  // mostly bytes, a digit and a comma each
  Object o(&out, indent);
  VisitImage(o, m);
  o.Close();
  return out;
}


// --- The dump read back

// A JSON value as the dump writes it; numbers keep their text (the dump's
// floats may be "nan" or "inf", which only the field's own parse can take).
struct Member;
struct Node {
  enum Kind { kObject, kArray, kNumber, kString } kind = kNumber;
  std::string text;  // number or string
  std::vector<Member> members;  // a pair would need Node whole here, which some libraries insist on
  std::vector<Node> items;
  // An array whose items are all numbers keeps them here instead of in
  // `items` (a save's arrays hold some 300,000 numbers, and a node each was
  // most of a build's time): the text from its first number to its last, in
  // the dump read (which outlives the tree), and for each number its value when
  // it is plain digits below 2^31, else kOddNumber with its place in `odd`,
  // its text (a sign, a float, a word, a larger number).
  std::string_view numbers;
  std::unique_ptr<uint32_t[]> plain;  // number_count of them
  size_t number_count = 0;
  std::vector<std::string_view> odd;
  static constexpr uint32_t kOddNumber = uint32_t(1) << 31;
};

// The bytes of a number's text (floats may be "nan", "inf" or "1e-45") and the
// dump's spaces, by table: a look-up each is a fraction of the compares.
struct ByteKinds {
  bool number[256] = {};
  bool space[256] = {};
  constexpr ByteKinds() {
    for (int c = '0'; c <= '9'; ++c) number[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) number[c] = number[c - 'a' + 'A'] = true;
    number[int('-')] = number[int('+')] = number[int('.')] = true;
    space[int(' ')] = space[int('\n')] = space[int('\t')] = space[int('\r')] = true;
  }
};
constexpr ByteKinds kByteKinds;
bool IsNumberByte(char c) { return kByteKinds.number[static_cast<unsigned char>(c)]; }
bool IsSpace(char c) { return kByteKinds.space[static_cast<unsigned char>(c)]; }

// The numbers of an array kept as text, one by one.
class NumberTexts {
 public:
  explicit NumberTexts(std::string_view text) : text_(text) {}
  std::string_view Next() {
    while (at_ < text_.size() && !IsNumberByte(text_[at_])) ++at_;  // a comma and spaces
    const size_t start = at_;
    while (at_ < text_.size() && IsNumberByte(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};
struct Member {
  std::string first;  // the field's name
  Node second;
};

struct NumberScan {
  bool all_numbers = true;  // false: an item after a comma is no number
  size_t count = 0;
  const char* last_end = nullptr;  // the byte after the last number
  const char* next = nullptr;  // the first byte after it that is no space
};

// Numbers separated by commas and spaces from `at` (a number's first byte),
// as ReadValue's items: each number's value into `plain` when it is digits
// below 2^31, else Node::kOddNumber with its place in `odd`. The text ends in
// a zero byte, which stops every scan here as its end would. `room` holds as
// many as can lie before the scan stops.
Q7_EVERY_NUMBER NumberScan ScanNumbers(const char* at, uint32_t* plain, size_t room,
                                       std::vector<std::string_view>* odd) {
  NumberScan scan;
  for (;;) {
    // Most of a dump: one digit, a comma, the next number's first digit.
    if (unsigned(static_cast<unsigned char>(at[0])) - '0' < 10 && at[1] == ',' &&
        unsigned(static_cast<unsigned char>(at[2])) - '0' < 10 && scan.count < room) {
      plain[scan.count++] = uint32_t(at[0] - '0');
      scan.last_end = at + 1;
      at += 2;
      continue;
    }
    const char* start = at;
    uint64_t value = 0;
    for (unsigned digit; (digit = unsigned(static_cast<unsigned char>(*at)) - '0') < 10 && at - start < 10; ++at) {
      value = value * 10 + digit;
    }
    if (IsNumberByte(*at) || value >= Node::kOddNumber) {
      while (IsNumberByte(*at)) ++at;
      value = Node::kOddNumber | odd->size();
      odd->emplace_back(start, size_t(at - start));
    }
    if (scan.count < room) plain[scan.count] = uint32_t(value);
    ++scan.count;
    scan.last_end = at;
    while (IsSpace(*at)) ++at;
    if (*at != ',') break;
    ++at;
    while (IsSpace(*at)) ++at;
    if (!IsNumberByte(*at)) {
      scan.all_numbers = false;
      break;
    }
  }
  scan.next = at;
  if (scan.count > room) scan.all_numbers = false;  // cannot happen: read as any array then
  return scan;
}

// The bytes from `at` that stand for themselves in a text: up to a quote, a
// backslash or a control byte (the text's closing zero byte among them).
Q7_EVERY_NUMBER size_t PlainTextRun(const char* at) {
  const char* end = at;
  while (static_cast<unsigned char>(*end) >= 0x20 && *end != '"' && *end != '\\') ++end;
  return size_t(end - at);
}

// The first `n` plain values that fit T into `values`; how many were taken.
template <typename T>
Q7_EVERY_NUMBER size_t TakePlain(const uint32_t* plain, size_t n, T* values) {
  size_t i = 0;
  for (; i < n && plain[i] < Node::kOddNumber && uint64_t(plain[i]) <= uint64_t(std::numeric_limits<T>::max()); ++i) {
    values[i] = static_cast<T>(plain[i]);
  }
  return i;
}

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}

  // False with "line N: what" in `error`.
  bool Read(Node* out, std::string* error) {
    if (ReadValue(out, 0) && (SkipSpace(), pos_ == s_.size() || Fail("text after the end of the dump"))) return true;
    *error = error_;
    return false;
  }

 private:
  static constexpr int kMaxDepth = 8;  // the dump nests four deep

  bool Fail(const std::string& what) {
    if (error_.empty()) {
      const size_t line = 1 + size_t(std::count(s_.begin(), s_.begin() + std::ptrdiff_t(std::min(pos_, s_.size())), '\n'));
      error_ = "line " + std::to_string(line) + ": " + what;
    }
    return false;
  }
  void SkipSpace() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }
  bool Expect(char c) {
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return Fail(std::string("'") + c + "' expected");
  }
  bool ReadValue(Node* out, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deep");
    SkipSpace();
    if (pos_ >= s_.size()) return Fail("the dump ends early");
    const char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      out->kind = Node::kObject;
      SkipSpace();
      if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
      for (;;) {
        out->members.emplace_back();
        SkipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("a field name expected");
        if (!ReadString(&out->members.back().first) || !Expect(':') ||
            !ReadValue(&out->members.back().second, depth + 1)) {
          return false;
        }
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        return Expect('}');
      }
    }
    if (c == '[') {
      ++pos_;
      out->kind = Node::kArray;
      SkipSpace();
      if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
      if (depth + 1 <= kMaxDepth && ReadNumbers(out)) return Expect(']');
      for (;;) {
        out->items.emplace_back();
        if (!ReadValue(&out->items.back(), depth + 1)) return false;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        return Expect(']');
      }
    }
    if (c == '"') {
      out->kind = Node::kString;
      return ReadString(&out->text);
    }
    const size_t start = pos_;
    while (pos_ < s_.size() && IsNumberByte(s_[pos_])) ++pos_;
    if (pos_ == start) return Fail(std::string("unexpected '") + c + "'");
    out->kind = Node::kNumber;
    out->text = s_.substr(start, pos_ - start);
    return true;
  }
  // Bytes as the dump writes them: raw above 0x1f, escapes for the quote, the
  // backslash and bytes below 0x20 (\u00XX up to 0xff).
  bool ReadString(std::string* out) {
    ++pos_;  // the quote
    for (;;) {
      const size_t run = PlainTextRun(s_.c_str() + pos_);
      out->append(s_, pos_, run);
      pos_ += run;
      if (pos_ >= s_.size()) return Fail("a text without its closing quote");
      const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control byte inside a text (write it as \\u00XX)");
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= s_.size()) return Fail("a text without its closing quote");
      const char e = s_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': *out += e; break;
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'r': *out += '\r'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'u': {
          unsigned value = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = pos_ < s_.size() ? HexDigit(s_[pos_]) : -1;
            if (digit < 0) return Fail("\\u takes four hex digits");
            value = value * 16 + unsigned(digit);
            ++pos_;
          }
          if (value > 0xff) return Fail("a text holds bytes: \\u0000 to \\u00ff only");
          *out += static_cast<char>(value);
          break;
        }
        default:
          return Fail(std::string("unknown escape \\") + e);
      }
    }
  }

 public:
  // An array's items when all are numbers, from the first: read as the items'
  // loop in ReadValue reads them, up to the byte after the last; false, having
  // read nothing, when the first item is no number or another item is not.
  // The text ends in a zero byte, which stops every scan here as its end would.
  bool ReadNumbers(Node* out) {
    const char* const first = s_.c_str() + pos_;
    if (!IsNumberByte(*first)) return false;
    // Room for as many as lie before the next ']' (two bytes a number at least
    // but the last); a scan of numbers, commas and spaces stops there.
    const void* close = std::memchr(first, ']', s_.size() - pos_);
    const size_t room = (close != nullptr ? size_t(static_cast<const char*>(close) - first) : s_.size() - pos_) / 2 + 1;
    out->plain.reset(new (std::nothrow) uint32_t[room]);
    if (out->plain == nullptr) return false;  // read as any array then
    const NumberScan scan = ScanNumbers(first, out->plain.get(), room, &out->odd);
    if (!scan.all_numbers) {
      out->plain.reset();
      out->odd.clear();
      return false;
    }
    out->numbers = std::string_view(first, size_t(scan.last_end - first));
    out->number_count = scan.count;
    pos_ += size_t(scan.next - first);
    return true;
  }


 public:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
  std::string error_;
};

// Where a field lies ("image.chapter_trials[2].phases[3].kind") and what is
// wrong with it; `where` grows outwards as the failure returns.
struct FormError {
  std::string where;
  std::string what;
};

bool ReadField(const Node& node, TrialPhaseRecord& value, FormError* error);
bool ReadField(const Node& node, TrialResultBlock& value, FormError* error);
bool ReadField(const Node& node, BacklogRing& value, FormError* error);

// A whole number as strtoll and strtoull read a number's whole text in base
// 10: an optional sign, then one digit or more; false past 64 bits.
bool ReadWhole(std::string_view text, bool* negative, unsigned long long* magnitude) {
  size_t i = 0;
  *negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) *negative = text[i++] == '-';
  if (i == text.size()) return false;
  unsigned long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const unsigned digit = unsigned(text[i] - '0');
    if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *magnitude = value;
  return true;
}

template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>, bool> ReadNumber(std::string_view text, T& value, FormError* error) {
  if constexpr (std::is_floating_point_v<T>) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(copy.c_str(), &end);
    // A subnormal value reads back exactly but is flagged as an underflow; only
    // a number past the float's range is refused.
    if (*end == '\0' && end != copy.c_str() && (errno == 0 || (errno == ERANGE && std::isfinite(parsed)))) {
      return value = parsed, true;
    }
    return error->what = "\"" + copy + "\" is no float", false;
  } else {
    bool negative = false;
    unsigned long long magnitude = 0;
    const bool whole = ReadWhole(text, &negative, &magnitude);
    if constexpr (std::is_signed_v<T>) {
      using U = std::make_unsigned_t<T>;
      const unsigned long long limit = negative ? static_cast<unsigned long long>(U(std::numeric_limits<T>::max()) + 1u)
                                                : static_cast<unsigned long long>(std::numeric_limits<T>::max());
      if (whole && magnitude <= limit) {
        return value = static_cast<T>(negative ? U(0) - U(magnitude) : U(magnitude)), true;
      }
      error->what = "\"" + std::string(text) + "\" is no whole number from " +
                    std::to_string(static_cast<long long>(std::numeric_limits<T>::min())) + " to " +
                    std::to_string(static_cast<long long>(std::numeric_limits<T>::max()));
      return false;
    } else {
      if (whole && !negative && magnitude <= std::numeric_limits<T>::max()) {
        return value = static_cast<T>(magnitude), true;
      }
      error->what = "\"" + std::string(text) + "\" is no whole number from 0 to " +
                    std::to_string(static_cast<unsigned long long>(std::numeric_limits<T>::max()));
      return false;
    }
  }
}

template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>, bool> ReadField(const Node& node, T& value, FormError* error) {
  if (node.kind != Node::kNumber) return error->what = "a number expected", false;
  return ReadNumber(node.text, value, error);
}

// The text of number `i` of an array kept as numbers.
std::string_view NumberText(const Node& node, size_t i) {
  if (node.plain[i] & Node::kOddNumber) return node.odd[node.plain[i] & ~Node::kOddNumber];
  NumberTexts numbers(node.numbers);
  for (size_t k = 0; k < i; ++k) numbers.Next();
  return numbers.Next();
}

template <typename T, size_t N>
bool ReadField(const Node& node, T (&values)[N], FormError* error) {
  if (node.kind != Node::kArray) return error->what = "an array of " + std::to_string(N) + " expected", false;
  const size_t count = node.items.size() + node.number_count;
  if (count != N) {
    error->what = std::to_string(count) + " values, the field has " + std::to_string(N);
    return false;
  }
  NumberTexts numbers(node.numbers);
  for (size_t i = 0; i < N; ++i) {
    bool ok = true;
    if (node.number_count == 0) {
      ok = ReadField(node.items[i], values[i], error);
    } else if constexpr (std::is_integral_v<T>) {
      // Plain digits in range are the value; anything else is read as its text.
      i += TakePlain(node.plain.get() + i, N - i, values + i);
      if (i == N) break;
      ok = ReadNumber(NumberText(node, i), values[i], error);
    } else if constexpr (std::is_arithmetic_v<T>) {
      ok = ReadNumber(numbers.Next(), values[i], error);
    } else {
      Node item;
      item.text = std::string(numbers.Next());
      ok = ReadField(item, values[i], error);
    }
    if (!ok) {
      error->where = "[" + std::to_string(i) + "]" + error->where;
      return false;
    }
  }
  return true;
}

// The members of one object into fields; each member named once, none unknown.
class Builder {
 public:
  Builder(const Node& node, FormError* error) : node_(node), error_(error) {
    if (node.kind != Node::kObject) Fail("", "an object expected");
  }
  template <typename T>
  Builder& Field(const char* name, T& value) {
    const Node* member = Find(name);
    if (member != nullptr && !ReadField(*member, value, error_)) {
      error_->where = "." + std::string(name) + error_->where;
      failed_ = true;
    }
    return *this;
  }
  Builder& Text(const char* name, char* field, size_t size) {
    const Node* member = Find(name);
    if (member == nullptr) return *this;
    if (member->kind != Node::kString) return Fail(name, "a text expected");
    if (member->text.size() > size) {
      return Fail(name, std::to_string(member->text.size()) + " bytes, the field holds " + std::to_string(size));
    }
    if (member->text.find('\0') != std::string::npos) return Fail(name, "a zero byte inside the text");
    std::memcpy(field, member->text.data(), member->text.size());
    return *this;
  }
  Builder& String(const char* name, std::string* out) {
    const Node* member = Find(name);
    if (member == nullptr) return *this;
    if (member->kind != Node::kString) return Fail(name, "a text expected");
    *out = member->text;
    return *this;
  }
  // False when a member failed, was missing, unknown or repeated.
  bool Close() {
    if (failed_) return false;
    // Every member found where it lies, in the order the fields were read: each
    // named once (the fields' names differ), none unknown.
    if (in_order_ && used_.size() == node_.members.size()) return true;
    for (const auto& member : node_.members) {
      size_t seen = 0;
      for (const auto& other : node_.members) seen += other.first == member.first ? 1 : 0;
      if (seen > 1) return Fail(member.first.c_str(), "named twice"), false;
      if (std::none_of(used_.begin(), used_.end(), [&](const char* name) { return member.first == name; })) {
        return Fail(member.first.c_str(), "no such field"), false;
      }
    }
    return true;
  }

 private:
  const Node* Find(const char* name) {
    if (failed_) return nullptr;
    used_.emplace_back(name);
    // Members in the order the fields are read (as the dump writes them): the
    // next one is the field's first member, as the others before it are named
    // after other fields.
    const size_t next = used_.size() - 1;
    if (in_order_ && next < node_.members.size() && node_.members[next].first == name) {
      return &node_.members[next].second;
    }
    in_order_ = false;
    for (const auto& member : node_.members) {
      if (member.first == name) return &member.second;
    }
    Fail(name, "missing");
    return nullptr;
  }
  Builder& Fail(const char* name, const std::string& what) {
    if (!failed_) {
      error_->where = *name != '\0' ? "." + std::string(name) : std::string();
      error_->what = what;
    }
    failed_ = true;
    return *this;
  }
  const Node& node_;
  FormError* error_;
  std::vector<const char*> used_;  // the fields' names, which outlive the builder
  bool in_order_ = true;  // every field so far found at its place in the members
  bool failed_ = false;
};

bool ReadField(const Node& node, TrialPhaseRecord& value, FormError* error) {
  Builder b(node, error);
  b.Field("kind", value.kind).Field("time_tenths", value.time_tenths).Field("value", value.value);
  b.Field("time_frames", value.time_frames).Field("first_difficulty", value.first_difficulty);
  b.Field("second_difficulty", value.second_difficulty).Field("route_flag", value.route_flag);
  b.Field("reserved", value.reserved);
  return b.Close();
}

bool ReadField(const Node& node, TrialResultBlock& value, FormError* error) {
  Builder b(node, error);
  b.Field("phases", value.phases).Field("first_penalty", value.first_penalty);
  b.Field("second_penalty", value.second_penalty).Field("total_points", value.total_points);
  b.Field("medals", value.medals).Field("bonus_flag", value.bonus_flag);
  return b.Close();
}

bool ReadField(const Node& node, BacklogRing& value, FormError* error) {
  Builder b(node, error);
  b.Field("header", value.header).Field("buffer", value.buffer);
  return b.Close();
}

bool ReadSpare(const Node& node, std::vector<uint8_t>* bytes, FormError* error) {
  if (node.kind != Node::kArray) return error->what = "an array of runs expected", false;
  // Numbers where the runs should be are refused as any other item that is no run.
  Node number;
  NumberTexts numbers(node.numbers);
  for (size_t i = 0; i < node.items.size() + node.number_count; ++i) {
    if (node.number_count > 0) number.text = std::string(numbers.Next());
    uint32_t at = 0;
    std::string hex;
    Builder b(node.number_count == 0 ? node.items[i] : number, error);
    b.Field("at", at).String("bytes", &hex);
    bool ok = b.Close();
    if (ok && (hex.empty() || hex.size() % 2 != 0 ||
               !std::all_of(hex.begin(), hex.end(), [](char c) { return JsonReader::HexDigit(c) >= 0; }))) {
      error->where = ".bytes";
      error->what = "not an even number of hex digits";
      ok = false;
    }
    const size_t count = hex.size() / 2;
    if (ok && (at > bytes->size() || count > bytes->size() - at)) {
      error->where.clear();
      error->what = std::to_string(count) + " bytes at " + std::to_string(at) + " run past the file's " +
                    std::to_string(bytes->size());
      ok = false;
    }
    if (!ok) return error->where = "[" + std::to_string(i) + "]" + error->where, false;
    for (size_t k = 0; k < count; ++k) {
      (*bytes)[at + k] = uint8_t(JsonReader::HexDigit(hex[2 * k]) * 16 + JsonReader::HexDigit(hex[2 * k + 1]));
    }
  }
  return true;
}

// The file a dump describes; false with one line naming what is wrong.
bool BuildSave(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  Node root;
  if (!JsonReader(text).Read(&root, error)) return false;
  SaveSlotHeader header;
  std::memset(&header, 0, sizeof(header));
  std::unique_ptr<SaveImage> image(new SaveImage);
  std::memset(image.get(), 0, sizeof(SaveImage));
  FormError failure;
  if (root.kind != Node::kObject) {
    *error = "a save dump is one object of \"header\", \"image\" and \"spare\"";
    return false;
  }
  const Node* spare = nullptr;
  for (const auto& member : root.members) {
    if (member.first == "spare") spare = &member.second;
  }
  struct Section {
    const char* name;
    bool header;
  };
  for (const Section section : {Section{"header", true}, Section{"image", false}}) {
    const Node* node = nullptr;
    for (const auto& member : root.members) {
      if (member.first == section.name) node = &member.second;
    }
    if (node == nullptr) {
      *error = std::string(section.name) + ": missing";
      return false;
    }
    Builder b(*node, &failure);
    if (section.header) {
      VisitHeader(b, header);
    } else {
      VisitImage(b, *image);
    }
    if (!b.Close()) {
      *error = section.name + failure.where + ": " + failure.what;
      return false;
    }
  }
  for (const auto& member : root.members) {
    if (member.first != "header" && member.first != "image" && member.first != "spare") {
      *error = member.first + ": no such part of a save dump";
      return false;
    }
  }
  bytes->assign(kSaveFileSize, 0);
  std::memcpy(bytes->data(), &header, sizeof(header));
  std::memcpy(bytes->data() + sizeof(header), image.get(), sizeof(SaveImage));
  if (spare != nullptr && !ReadSpare(*spare, bytes, &failure)) {
    *error = "spare" + failure.where + ": " + failure.what;
    return false;
  }
  return true;
}

// The runs where `file` (as long as `fields`) differs from `fields` (what the
// named fields give), near runs joined, as the dump's "spare" array.
std::string SpareRuns(const uint8_t* file, const std::vector<uint8_t>& fields) {
  constexpr size_t kJoin = 8;
  std::string out = "[";
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Most of a file is what its fields give: skipped a block at a time.
    constexpr size_t kBlock = 64;
    while (i + kBlock <= fields.size() && std::memcmp(&file[i], &fields[i], kBlock) == 0) i += kBlock;
    if (i == fields.size()) break;
    if (file[i] == fields[i]) continue;
    size_t end = i + 1;
    for (size_t k = end; k < fields.size() && k < end + kJoin; ++k) {
      if (file[k] != fields[k]) end = k + 1;
    }
    out += first ? "\n    " : ",\n    ";
    first = false;
    Append(&out, "{\"at\": %zu, \"bytes\": \"", i);
    for (size_t k = i; k < end; ++k) Append(&out, "%02x", file[k]);
    out += "\"}";
    i = end - 1;
  }
  return out + (first ? "]" : "\n  ]");
}

}  // namespace

bool SaveDumpForm(const uint8_t* file, size_t size, std::string* text, std::string* error) {
  if (size != kSaveFileSize) {
    *error = std::to_string(size) + " bytes, a save file has " + std::to_string(kSaveFileSize);
    return false;
  }
  SaveSlotHeader header;
  std::memcpy(&header, file, sizeof(header));
  std::unique_ptr<SaveImage> image(new SaveImage);
  std::memcpy(image.get(), file + sizeof(header), sizeof(SaveImage));
  std::string fields = "{\n  \"header\": " + DumpHeader(header, 2) + ",\n  \"image\": " + DumpImage(*image, 2);
  // What the fields alone give back; every byte where the file differs is spare.
  // (Computed from the fields, not by reading the dump back: reading is most of
  // a build's time, and the save-form fuzz target checks that the two agree.)
  std::vector<uint8_t> kept(kSaveFileSize, 0);
  {
    SaveSlotHeader kept_header;
    std::memset(&kept_header, 0, sizeof(kept_header));
    FieldCopy copy(&header, &kept_header);
    VisitHeader(copy, header);
    std::memcpy(kept.data(), &kept_header, sizeof(kept_header));
  }
  {
    std::unique_ptr<SaveImage> kept_image(new SaveImage);
    std::memset(kept_image.get(), 0, sizeof(SaveImage));
    FieldCopy copy(image.get(), kept_image.get());
    VisitImage(copy, *image);
    std::memcpy(kept.data() + sizeof(header), kept_image.get(), sizeof(SaveImage));
  }
  fields += ",\n  \"spare\": ";
  fields += SpareRuns(file, kept);
  fields += "\n}\n";
  *text = std::move(fields);
  return true;
}

bool SaveBuildFromForm(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  std::vector<uint8_t> built;
  if (!BuildSave(text, &built, error)) return false;
  *bytes = std::move(built);
  return true;
}
