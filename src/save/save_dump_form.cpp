#include "save/save_dump_form.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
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
    if constexpr (std::is_same_v<T, uint8_t> && std::endian::native == std::endian::little) {
      // Most of a dump: bytes below 10 after the first, four of them and
      // their commas to eight bytes written at once.
      while (i > 0 && n - i >= 4) {
        uint32_t four;
        std::memcpy(&four, values + i, sizeof(four));
        if ((four & 0xF0F0F0F0u) != 0 || ((four + 0x76767676u) & 0x80808080u) != 0) break;
        const uint64_t spread = uint64_t(four & 0xFFu) | uint64_t(four & 0xFF00u) << 8 |
                                uint64_t(four & 0xFF0000u) << 16 | uint64_t(four & 0xFF000000u) << 24;
        const uint64_t text = spread << 8 | 0x302C302C302C302Cull;  // ",d,d,d,d"
        std::memcpy(at, &text, sizeof(text));
        at += sizeof(text);
        i += 4;
      }
      if (i == n) break;
    }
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
  *out += '[';
  if constexpr (std::is_integral_v<T>) {
    // A block at a time through a buffer on the stack, room for a sign, the
    // digits and a comma each: the text grows by appends alone.
    constexpr size_t kBlock = 256;
    constexpr size_t kMost = std::numeric_limits<T>::digits10 + 3;
    char buffer[kBlock * kMost];
    for (size_t i = 0; i < N; i += kBlock) {
      char* at = buffer;
      if (i > 0) *at++ = ',';
      at = WriteWholeNumbers(at, values + i, std::min(kBlock, N - i));
      out->append(buffer, size_t(at - buffer));
    }
  } else {
    for (size_t i = 0; i < N; ++i) {
      if (i > 0) *out += ',';
      Value(out, values[i]);
    }
  }
  *out += ']';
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
    *out_ += '\n';
    out_->append(static_cast<size_t>(indent_), ' ');
    *out_ += '}';
  }

 private:
  void Key(const char* name) {
    if (!first_) *out_ += ',';
    first_ = false;
    *out_ += '\n';
    out_->append(static_cast<size_t>(indent_ + 2), ' ');
    *out_ += '"';
    *out_ += name;
    *out_ += "\": ";
  }
  std::string* out_;
  int indent_;
  bool first_ = true;
};

#define FIELD(object, record, name) (object).Field(#name, (record).name)

void Value(std::string* out, const TrialPhaseRecord& value) {
  *out += "{\"kind\":";
  Value(out, value.kind);
  *out += ",\"time_tenths\":";
  Value(out, value.time_tenths);
  *out += ",\"value\":";
  Value(out, value.value);
  *out += ",\"time_frames\":";
  Value(out, value.time_frames);
  *out += ",\"first_difficulty\":";
  Value(out, value.first_difficulty);
  *out += ",\"second_difficulty\":";
  Value(out, value.second_difficulty);
  *out += ",\"route_flag\":";
  Value(out, value.route_flag);
  *out += ",\"reserved\":";
  Value(out, value.reserved);
  *out += '}';
}

void Value(std::string* out, const TrialResultBlock& value) {
  *out += "{\"phases\":";
  Value(out, value.phases);
  *out += ",\"first_penalty\":";
  Value(out, value.first_penalty);
  *out += ",\"second_penalty\":";
  Value(out, value.second_penalty);
  *out += ",\"total_points\":";
  Value(out, value.total_points);
  *out += ",\"medals\":";
  Value(out, value.medals);
  *out += ",\"bonus_flag\":";
  Value(out, value.bonus_flag);
  *out += '}';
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
// at the same place in a zeroed copy of its bytes.
class FieldCopy {
 public:
  FieldCopy(const void* from, uint8_t* to) : from_(static_cast<const char*>(from)), to_(to) {}
  template <typename T>
  FieldCopy& Field(const char*, const T& value) {
    Put(value, At(value));
    return *this;
  }
  FieldCopy& Text(const char*, const char* field, size_t size) {
    std::memcpy(to_ + At(*field), field, strnlen(field, size));
    return *this;
  }

 private:
  template <typename T>
  size_t At(const T& value) const {
    return size_t(reinterpret_cast<const char*>(&value) - from_);
  }
  template <typename T>
  std::enable_if_t<std::is_arithmetic_v<T>> Put(T value, size_t at) {
    if constexpr (std::is_floating_point_v<T>) {
      char text[48];
      std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
      value = std::strtof(text, nullptr);
    }
    std::memcpy(to_ + at, &value, sizeof(value));
  }
  template <typename T, size_t N>
  void Put(const T (&values)[N], size_t at) {
    if constexpr (std::is_integral_v<std::remove_all_extents_t<T>>) {
      std::memcpy(to_ + at, values, sizeof(values));
    } else {
      for (size_t i = 0; i < N; ++i) Put(values[i], at + i * sizeof(T));
    }
  }
  // A record's member, where it lies in the record at `at`.
  template <typename R, typename M>
  void Member(const R& record, const M& member, size_t at) {
    Put(member, at + size_t(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&record)));
  }
  // The records' members, as their Value prints them and their ReadField reads them.
  void Put(const TrialPhaseRecord& value, size_t at) {
    Member(value, value.kind, at);
    Member(value, value.time_tenths, at);
    Member(value, value.value, at);
    Member(value, value.time_frames, at);
    Member(value, value.first_difficulty, at);
    Member(value, value.second_difficulty, at);
    Member(value, value.route_flag, at);
    Member(value, value.reserved, at);
  }
  void Put(const TrialResultBlock& value, size_t at) {
    Member(value, value.phases, at);
    Member(value, value.first_penalty, at);
    Member(value, value.second_penalty, at);
    Member(value, value.total_points, at);
    Member(value, value.medals, at);
    Member(value, value.bonus_flag, at);
  }
  void Put(const BacklogRing& value, size_t at) {
    Member(value, value.header, at);
    Member(value, value.buffer, at);
  }
  const char* from_;
  uint8_t* to_;
};

// The runs where `file` (as long as `fields`) differs from `fields` (what the
// named fields give), near runs joined, as the dump's "spare" array.
void AppendSpareRuns(std::string* out, const uint8_t* file, const std::vector<uint8_t>& fields) {
  constexpr size_t kJoin = 8;
  static constexpr char kHex[] = "0123456789abcdef";
  *out += '[';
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
    *out += first ? "\n    " : ",\n    ";
    first = false;
    *out += "{\"at\": ";
    Value(out, i);
    *out += ", \"bytes\": \"";
    for (size_t k = i; k < end; ++k) {
      *out += kHex[file[k] >> 4];
      *out += kHex[file[k] & 15];
    }
    *out += "\"}";
    i = end - 1;
  }
  *out += first ? "]" : "\n  ]";
}

// --- The dump read back
//
// A form is read in one pass straight into the fields, no value kept on the
// way: members met in the order the dump writes them are read where they
// lie, and only an object whose members come otherwise is first run through
// once for where each of them begins. The pass meets the text's faults of
// JSON in their order and names the first as it is; any other failure reads
// the text again from its start in full (the general path below): a text that
// is no JSON is named by its first fault, before any field; else the first
// field that is wrong, in the order of the fields; the parts of a save dump
// in any order.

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes from `at` that stand for themselves in a text: up to a quote, a
// backslash or a control byte (the text's closing zero byte among them).
Q7_EVERY_NUMBER size_t PlainTextRun(const char* at) {
  const char* end = at;
  while (static_cast<unsigned char>(*end) >= 0x20 && *end != '"' && *end != '\\') ++end;
  return size_t(end - at);
}

// From a number's first byte, past it and the numbers after it that follow
// commas (and spaces), as long as the next item is a number: the byte after
// the last one taken, and how many were taken in `count`. The text ends in a
// zero byte, which stops it.
Q7_EVERY_NUMBER const char* SkipNumbers(const char* at, size_t* count) {
  for (*count = 1;; ++*count) {
    while (IsNumberByte(*at)) ++at;
    const char* next = at;
    while (IsSpace(*next)) ++next;
    if (*next != ',') return at;
    ++next;
    while (IsSpace(*next)) ++next;
    if (!IsNumberByte(*next)) return at;
    at = next;
  }
}

// From `*at`, the items of an array of whole numbers that are plain digits
// fitting T, each ended by a byte that is no number's (a comma, a space, the
// closing bracket), into `values`; on to the next only across a lone comma.
// How many were taken; `*at` after the last one. What it stops at (a sign, a
// number past T, another kind of value) is the caller's to read. No read
// passes `text_end` but the text's closing zero byte.
template <typename T>
Q7_EVERY_NUMBER size_t TakePlainNumbers(const char** at, const char* text_end, T* values, size_t n) {
  const char* p = *at;
  const char* last = p;  // the end of the last one taken
  size_t taken = 0;
  while (taken < n) {
    if constexpr (std::endian::native == std::endian::little) {
      // Most of a dump: single digits, each with its comma, four of them
      // in eight bytes read at once.
      while (n - taken >= 4 && text_end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof(word));
        const uint64_t digits = word & 0x00FF00FF00FF00FFull;
        constexpr uint64_t kHigh = 0x0080008000800080ull;
        if ((word & 0xFF00FF00FF00FF00ull) != 0x2C002C002C002C00ull || (digits & kHigh) != 0 ||
            ((digits + 0x0046004600460046ull) & kHigh) != 0 || ((digits + 0x0050005000500050ull) & kHigh) != kHigh) {
          break;
        }
        for (int k = 0; k < 4; ++k) values[taken + size_t(k)] = static_cast<T>(((digits >> (16 * k)) & 0xFF) - '0');
        taken += 4;
        last = p + 7;
        p += 8;
      }
      if (taken == n) break;
    }
    unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
    if (digit >= 10) break;
    uint64_t value = digit;
    const char* end = p + 1;
    // Most of a dump: one digit, a comma, the next number's first digit.
    while ((digit = unsigned(static_cast<unsigned char>(*end)) - '0') < 10 && end - p < 19) {
      value = value * 10 + digit;
      ++end;
    }
    if (IsNumberByte(*end) || value > uint64_t(std::numeric_limits<T>::max())) break;
    values[taken++] = static_cast<T>(value);
    last = end;
    if (*end != ',' || unsigned(static_cast<unsigned char>(end[1])) - '0' >= 10) break;
    p = end + 1;
  }
  *at = last;
  return taken;
}

// The line of the text from `begin` that `at` lies on, from 1.
Q7_EVERY_NUMBER size_t LineOf(const char* begin, const char* at) {
  size_t line = 1;
  for (const void* next; (next = std::memchr(begin, '\n', size_t(at - begin))) != nullptr; ++line) {
    begin = static_cast<const char*>(next) + 1;
  }
  return line;
}

// Where a field lies ("image.chapter_trials[2].phases[3].kind") and what is
// wrong with it; `where` grows outwards as the failure returns.
struct FormError {
  std::string where;
  std::string what;
};

// The text and a place in it, with JSON as the dump writes it; a fault of the
// JSON is kept as "line N: what" (the first only).
class FormText {
 public:
  explicit FormText(const std::string& text)
      : begin_(text.c_str()), end_(text.c_str() + text.size()), at_(text.c_str()) {}

  const char* At() const { return at_; }
  const char* End() const { return end_; }
  void Seek(const char* at) { at_ = at; }
  bool AtEnd() const { return at_ >= end_; }
  char Peek() const { return *at_; }  // the closing zero byte at the end
  void Step() { ++at_; }
  bool Broken() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  bool Fail(const std::string& what) {
    if (error_.empty()) {
      error_ = "line " + std::to_string(LineOf(begin_, std::min(at_, end_))) + ": " + what;
    }
    return false;
  }
  void SkipSpace() {
    while (at_ < end_ && IsSpace(*at_)) ++at_;
  }
  bool Expect(char c) {
    SkipSpace();
    if (at_ < end_ && *at_ == c) {
      ++at_;
      return true;
    }
    return Fail(std::string("'") + c + "' expected");
  }
  // True when the next byte, past spaces, is `c`, and then past it.
  bool Take(char c) {
    SkipSpace();
    if (at_ < end_ && *at_ == c) return ++at_, true;
    return false;
  }

  // A value of any kind checked and passed over; `depth` is its nesting.
  bool SkipValue(int depth) {
    if (depth > kMaxDepth) return Fail("nested too deep");
    SkipSpace();
    if (at_ >= end_) return Fail("the dump ends early");
    const char c = *at_;
    if (c == '{') return SkipObject(depth, nullptr);
    if (c == '[') {
      ++at_;
      if (Take(']')) return true;
      for (;;) {
        size_t numbers = 0;
        if (depth + 1 <= kMaxDepth && (SkipSpace(), IsNumberByte(*at_))) {
          at_ = SkipNumbers(at_, &numbers);
        } else if (!SkipValue(depth + 1)) {
          return false;
        }
        if (Take(',')) continue;
        return Expect(']');
      }
    }
    if (c == '"') {
      scratch_.clear();
      return ReadString(&scratch_);
    }
    const char* start = at_;
    while (at_ < end_ && IsNumberByte(*at_)) ++at_;
    if (at_ == start) return Fail(std::string("unexpected '") + c + "'");
    return true;
  }

  // One member of an object: its name and where its value begins.
  struct Member {
    std::string name;
    const char* value;
  };
  // An object from its '{', checked and passed over; its members into
  // `members` unless null.
  bool SkipObject(int depth, std::vector<Member>* members) {
    ++at_;
    if (Take('}')) return true;
    for (;;) {
      SkipSpace();
      if (at_ >= end_ || *at_ != '"') return Fail("a field name expected");
      std::string* name = &scratch_;
      if (members != nullptr) name = &members->emplace_back().name;
      name->clear();
      if (!ReadString(name) || !Expect(':')) return false;
      if (members != nullptr) members->back().value = at_;
      if (!SkipValue(depth + 1)) return false;
      if (Take(',')) continue;
      return Expect('}');
    }
  }

  // A text from its quote, as the dump writes it: bytes raw above 0x1f,
  // escapes for the quote, the backslash and bytes below 0x20 (\u00XX up to
  // 0xff); appended to `out`.
  bool ReadString(std::string* out) {
    ++at_;  // the quote
    for (;;) {
      const size_t run = PlainTextRun(at_);
      out->append(at_, run);
      at_ += run;
      if (at_ >= end_) return Fail("a text without its closing quote");
      const unsigned char c = static_cast<unsigned char>(*at_++);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control byte inside a text (write it as \\u00XX)");
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (at_ >= end_) return Fail("a text without its closing quote");
      const char e = *at_++;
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
            const int digit = at_ < end_ ? HexDigit(*at_) : -1;
            if (digit < 0) return Fail("\\u takes four hex digits");
            value = value * 16 + unsigned(digit);
            ++at_;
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
  // A member's name from its quote: where it lies when it has no escapes (as
  // the dump writes names), else read into a buffer of the text's own.
  bool ReadName(std::string_view* name) {
    const size_t run = PlainTextRun(at_ + 1);
    if (at_[1 + run] == '"' && at_ + 1 + run < end_) {
      *name = std::string_view(at_ + 1, run);
      at_ += run + 2;
      return true;
    }
    name_.clear();
    if (!ReadString(&name_)) return false;
    *name = name_;
    return true;
  }

  static constexpr int kMaxDepth = 8;  // the dump nests four deep

 private:
  const char* begin_;
  const char* end_;
  const char* at_;
  std::string error_;
  std::string scratch_;  // texts passed over
  std::string name_;     // a name with escapes
};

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

// Each ReadField reads the value at the text's place (spaces before it
// allowed), nested `depth` deep, into its field and leaves the place after
// it; false when the value is not the field's, with `error` set, or when the
// text is no JSON there (FormText::Broken), and the place is then anywhere.
bool ReadField(FormText& text, int depth, TrialPhaseRecord& value, FormError* error);
bool ReadField(FormText& text, int depth, TrialResultBlock& value, FormError* error);
bool ReadField(FormText& text, int depth, BacklogRing& value, FormError* error);

// The kinds of value a field of another kind finds.
bool IsOtherValue(char c) { return c == '{' || c == '[' || c == '"'; }

template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>, bool> ReadField(FormText& text, int, T& value, FormError* error) {
  text.SkipSpace();
  if (IsOtherValue(text.Peek())) return error->what = "a number expected", false;
  const char* start = text.At();
  while (!text.AtEnd() && IsNumberByte(text.Peek())) text.Step();
  if (text.At() == start) {
    if (text.AtEnd()) return text.Fail("the dump ends early");
    return text.Fail(std::string("unexpected '") + text.Peek() + "'");
  }
  return ReadNumber(std::string_view(start, size_t(text.At() - start)), value, error);
}

template <typename T, size_t N>
bool ReadField(FormText& text, int depth, T (&values)[N], FormError* error) {
  text.SkipSpace();
  if (text.Peek() != '[') {
    if (IsOtherValue(text.Peek()) || IsNumberByte(text.Peek())) {
      return error->what = "an array of " + std::to_string(N) + " expected", false;
    }
    return text.SkipValue(depth);  // fails: no value begins here
  }
  text.Step();
  // The items are counted to the end whatever they hold: a wrong count is
  // named before a wrong item. After the first wrong item the others are
  // only passed over.
  size_t count = 0;
  bool item_failed = false;
  if (!text.Take(']')) {
    for (;;) {
      if constexpr (std::is_integral_v<T>) {
        if (!item_failed && count < N) {
          const char* at = text.At();
          const size_t taken = TakePlainNumbers(&at, text.End(), values + count, N - count);
          text.Seek(at);
          count += taken;
          if (taken > 0) {
            if (text.Take(',')) continue;
            if (!text.Expect(']')) return false;
            break;
          }
        }
      }
      if (!item_failed && count < N) {
        const char* start = text.At();
        if (!ReadField(text, depth + 1, values[count], error)) {
          if (text.Broken()) return false;
          error->where = "[" + std::to_string(count) + "]" + error->where;
          item_failed = true;
          text.Seek(start);
          if (!text.SkipValue(depth + 1)) return false;
        }
      } else if (depth + 1 <= FormText::kMaxDepth && (text.SkipSpace(), IsNumberByte(text.Peek()))) {
        // Numbers after a wrong item only counted, as many at once as follow.
        size_t numbers = 0;
        text.Seek(SkipNumbers(text.At(), &numbers));
        count += numbers - 1;
      } else if (!text.SkipValue(depth + 1)) {
        return false;
      }
      ++count;
      if (text.Take(',')) continue;
      if (!text.Expect(']')) return false;
      break;
    }
  }
  if (count != N) {
    error->where.clear();
    error->what = std::to_string(count) + " values, the field has " + std::to_string(N);
    return false;
  }
  return !item_failed;
}

// The members of one object into fields; each member named once, none
// unknown. Read where they lie while they come in the fields' order, from
// where each begins once one does not.
class Builder {
 public:
  Builder(FormText& text, int depth, FormError* error) : text_(text), depth_(depth), error_(error) {
    text_.SkipSpace();
    start_ = text_.At();
    if (text_.Peek() != '{') {
      if (IsOtherValue(text_.Peek()) || IsNumberByte(text_.Peek())) {
        Fail("", "an object expected");
      } else {
        text_.SkipValue(depth_);  // fails: no value begins here
        failed_ = true;
      }
      return;
    }
    text_.Step();
    closed_ = text_.Take('}');
  }
  template <typename T>
  Builder& Field(const char* name, T& value) {
    if (!Find(name)) return *this;
    if (!ReadField(text_, depth_ + 1, value, error_)) {
      error_->where = "." + std::string(name) + error_->where;
      failed_ = true;
      return *this;
    }
    return Next();
  }
  Builder& Text(const char* name, char* field, size_t size) {
    if (!Find(name)) return *this;
    text_.SkipSpace();
    if (text_.Peek() != '"') return NotText(name);
    text_buffer_.clear();
    if (!text_.ReadString(&text_buffer_)) return failed_ = true, *this;
    if (text_buffer_.size() > size) {
      return Fail(name, std::to_string(text_buffer_.size()) + " bytes, the field holds " + std::to_string(size));
    }
    if (text_buffer_.find('\0') != std::string::npos) return Fail(name, "a zero byte inside the text");
    std::memcpy(field, text_buffer_.data(), text_buffer_.size());
    return Next();
  }
  Builder& String(const char* name, std::string* out) {
    if (!Find(name)) return *this;
    text_.SkipSpace();
    if (text_.Peek() != '"') return NotText(name);
    out->clear();
    if (!text_.ReadString(out)) return failed_ = true, *this;
    return Next();
  }
  // False when a member failed, was missing, unknown or repeated; the text's
  // place after the object.
  bool Close() {
    if (failed_) return false;
    if (!indexed_) {
      // Every member so far was the next field's: done unless more follow.
      if (closed_) return true;
      if (!Index()) return false;
    }
    text_.Seek(end_);
    for (const auto& member : members_) {
      size_t seen = 0;
      for (const auto& other : members_) seen += other.name == member.name ? 1 : 0;
      if (seen > 1) return Fail(member.name.c_str(), "named twice"), false;
      if (std::none_of(used_.begin(), used_.end(), [&](std::string_view name) { return member.name == name; })) {
        return Fail(member.name.c_str(), "no such field"), false;
      }
    }
    return true;
  }

 private:
  // At the value of the first member named `name`, or false (missing, or the
  // text broken).
  bool Find(const char* name) {
    if (failed_) return false;
    if (!indexed_) {
      if (closed_) return Fail(name, "missing"), false;
      if (text_.AtEnd() || text_.Peek() != '"') return text_.Fail("a field name expected"), failed_ = true, false;
      std::string_view key;
      if (!text_.ReadName(&key) || !text_.Expect(':')) return failed_ = true, false;
      if (key == name) return ++in_order_, true;
      if (!Index()) return false;
    }
    used_.emplace_back(name);
    for (const auto& member : members_) {
      if (member.name == name) return text_.Seek(member.value), true;
    }
    return Fail(name, "missing"), false;
  }
  // Past the member just read to the next one's name, or past the object's end.
  Builder& Next() {
    if (indexed_) return *this;
    if (text_.Take(',')) {
      text_.SkipSpace();
      return *this;
    }
    if (!text_.Expect('}')) return failed_ = true, *this;
    closed_ = true;
    return *this;
  }
  // Every member's name and value, the object read again from its start; the
  // ones read so far in order were the fields'.
  bool Index() {
    indexed_ = true;
    text_.Seek(start_);
    if (!text_.SkipObject(depth_, &members_)) return failed_ = true, false;
    end_ = text_.At();
    for (size_t i = 0; i < in_order_; ++i) used_.emplace_back(members_[i].name);
    return true;
  }
  Builder& NotText(const char* name) {
    if (!IsOtherValue(text_.Peek()) && !IsNumberByte(text_.Peek())) {
      text_.SkipValue(depth_ + 1);  // fails: no value begins here
      return failed_ = true, *this;
    }
    return Fail(name, "a text expected");
  }
  Builder& Fail(const char* name, const std::string& what) {
    if (!failed_) {
      error_->where = *name != '\0' ? "." + std::string(name) : std::string();
      error_->what = what;
    }
    failed_ = true;
    return *this;
  }
  FormText& text_;
  int depth_;
  FormError* error_;
  const char* start_ = nullptr;  // the object's '{'
  const char* end_ = nullptr;    // past its '}', once indexed
  size_t in_order_ = 0;          // members read where they lie, each the next field's
  bool closed_ = false;          // read in order up to the object's end
  bool indexed_ = false;         // members_ holds them all
  bool failed_ = false;
  std::vector<FormText::Member> members_;
  std::vector<std::string_view> used_;  // the fields' names, once indexed
  std::string text_buffer_;
};

bool ReadField(FormText& text, int depth, TrialPhaseRecord& value, FormError* error) {
  Builder b(text, depth, error);
  b.Field("kind", value.kind).Field("time_tenths", value.time_tenths).Field("value", value.value);
  b.Field("time_frames", value.time_frames).Field("first_difficulty", value.first_difficulty);
  b.Field("second_difficulty", value.second_difficulty).Field("route_flag", value.route_flag);
  b.Field("reserved", value.reserved);
  return b.Close();
}

bool ReadField(FormText& text, int depth, TrialResultBlock& value, FormError* error) {
  Builder b(text, depth, error);
  b.Field("phases", value.phases).Field("first_penalty", value.first_penalty);
  b.Field("second_penalty", value.second_penalty).Field("total_points", value.total_points);
  b.Field("medals", value.medals).Field("bonus_flag", value.bonus_flag);
  return b.Close();
}

bool ReadField(FormText& text, int depth, BacklogRing& value, FormError* error) {
  Builder b(text, depth, error);
  b.Field("header", value.header).Field("buffer", value.buffer);
  return b.Close();
}

// The spare runs at the text's place (nested one deep) into `bytes`.
bool ReadSpare(FormText& text, std::vector<uint8_t>* bytes, FormError* error) {
  text.SkipSpace();
  if (text.Peek() != '[') {
    if (IsOtherValue(text.Peek()) || IsNumberByte(text.Peek())) return error->what = "an array of runs expected", false;
    return text.SkipValue(1);  // fails: no value begins here
  }
  text.Step();
  if (text.Take(']')) return true;
  std::string hex;
  for (size_t i = 0;; ++i) {
    uint32_t at = 0;
    Builder b(text, 2, error);
    b.Field("at", at).String("bytes", &hex);
    bool ok = b.Close();
    if (ok && (hex.empty() || hex.size() % 2 != 0 ||
               !std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigit(c) >= 0; }))) {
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
    if (!ok) {
      if (!text.Broken()) error->where = "[" + std::to_string(i) + "]" + error->where;
      return false;
    }
    for (size_t k = 0; k < count; ++k) {
      (*bytes)[at + k] = uint8_t(HexDigit(hex[2 * k]) * 16 + HexDigit(hex[2 * k + 1]));
    }
    if (text.Take(',')) continue;
    return text.Expect(']');
  }
}

// A build of one form into a header, an image and the file they make.
class FormBuild {
 public:
  FormBuild(const std::string& text, SaveImage* image, std::vector<uint8_t>* file)
      : source_(text), image_(image), file_(file) {}

  // The form whose parts come as the dump writes them, read in one pass;
  // false for any other, or any fault. A text that is no JSON is named in
  // `error` (the pass meets its faults in the text's order, the first
  // first); any other fault is left to General.
  bool Fast(std::string* error) {
    FormText text(source_);
    if (ReadInOrder(text)) return true;
    if (text.Broken()) *error = text.Error();
    return false;
  }

  // Any form: its parts in any order (the last of a name counts), each field
  // named once; false with one line naming what is wrong.
  bool General(std::string* error) {
    FormText text(source_);
    std::vector<FormText::Member> members;
    text.SkipSpace();
    const bool object = !text.AtEnd() && text.Peek() == '{';
    if (!(object ? text.SkipObject(0, &members) : text.SkipValue(0)) ||
        (text.SkipSpace(), !text.AtEnd() && !text.Fail("text after the end of the dump"))) {
      *error = text.Error();
      return false;
    }
    if (!object) {
      *error = "a save dump is one object of \"header\", \"image\" and \"spare\"";
      return false;
    }
    const char* parts[3] = {};
    static constexpr const char* kParts[] = {"header", "image", "spare"};
    for (const auto& member : members) {
      for (int part = 0; part < 3; ++part) {
        if (member.name == kParts[part]) parts[part] = member.value;
      }
    }
    for (int part = 0; part < 2; ++part) {
      if (parts[part] == nullptr) {
        *error = std::string(kParts[part]) + ": missing";
        return false;
      }
      text.Seek(parts[part]);
      if (!ReadPart(text, part)) return Failed(text, kParts[part], error);
    }
    for (const auto& member : members) {
      if (member.name != "header" && member.name != "image" && member.name != "spare") {
        *error = member.name + ": no such part of a save dump";
        return false;
      }
    }
    if (parts[2] == nullptr) return true;
    text.Seek(parts[2]);
    return ReadPart(text, 2) || Failed(text, "spare", error);
  }

 private:
  // The parts header, image and spare, in that order and no other.
  bool ReadInOrder(FormText& text) {
    if (!text.Take('{')) return false;
    static constexpr const char* kParts[] = {"header", "image", "spare"};
    for (int part = 0; part < 3; ++part) {
      std::string_view name;
      if (part > 0 && !text.Take(',')) return false;
      text.SkipSpace();
      if (text.Peek() != '"' || !text.ReadName(&name) || name != kParts[part] || !text.Expect(':')) return false;
      if (!ReadPart(text, part)) return false;
    }
    if (!text.Take('}')) return false;
    text.SkipSpace();
    return text.AtEnd();
  }

  // The header (0), the image (1) or the spare runs (2) at the text's place;
  // the header and the image are written into the file once the image is read.
  bool ReadPart(FormText& text, int part) {
    failure_ = FormError();
    if (part == 0) {
      std::memset(&header_, 0, sizeof(header_));
      Builder b(text, 1, &failure_);
      VisitHeader(b, header_);
      return b.Close();
    }
    if (part == 1) {
      std::memset(image_, 0, sizeof(SaveImage));
      Builder b(text, 1, &failure_);
      VisitImage(b, *image_);
      if (!b.Close()) return false;
      file_->assign(kSaveFileSize, 0);
      std::memcpy(file_->data(), &header_, sizeof(header_));
      std::memcpy(file_->data() + sizeof(header_), image_, sizeof(SaveImage));
      return true;
    }
    return ReadSpare(text, file_, &failure_);
  }
  bool Failed(const FormText& text, const char* part, std::string* error) const {
    *error = text.Broken() ? text.Error() : part + failure_.where + ": " + failure_.what;
    return false;
  }

  const std::string& source_;
  SaveImage* image_;
  std::vector<uint8_t>* file_;
  SaveSlotHeader header_;
  FormError failure_;
};

}  // namespace

SaveForm::SaveForm() = default;
SaveForm::~SaveForm() = default;

bool SaveForm::Dump(const uint8_t* file, size_t size, std::string* text, std::string* error) {
  if (size != kSaveFileSize) {
    *error = std::to_string(size) + " bytes, a save file has " + std::to_string(kSaveFileSize);
    return false;
  }
  SaveSlotHeader header;
  std::memcpy(&header, file, sizeof(header));
  if (image_ == nullptr) image_.reset(new SaveImage);
  std::memcpy(image_.get(), file + sizeof(header), sizeof(SaveImage));
  std::string& out = *text;
  out.clear();
  out.reserve(sizeof(SaveImage) * 5 / 2);  // mostly bytes, a digit and a comma each
  out += "{\n  \"header\": ";
  {
    Object o(&out, 2);
    VisitHeader(o, header);
    o.Close();
  }
  out += ",\n  \"image\": ";
  {
    Object o(&out, 2);
    VisitImage(o, *image_);
    o.Close();
  }
  // What the fields alone give back; every byte where the file differs is spare.
  // (Computed from the fields, not by reading the dump back: reading is most of
  // a build's time, and the save-form fuzz target checks that the two agree.)
  kept_.assign(kSaveFileSize, 0);
  {
    FieldCopy copy(&header, kept_.data());
    VisitHeader(copy, header);
  }
  {
    FieldCopy copy(image_.get(), kept_.data() + sizeof(header));
    VisitImage(copy, *image_);
  }
  out += ",\n  \"spare\": ";
  AppendSpareRuns(&out, file, kept_);
  out += "\n}\n";
  return true;
}

bool SaveForm::Build(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  if (image_ == nullptr) image_.reset(new SaveImage);
  FormBuild build(text, image_.get(), &built_);
  error->clear();
  if (!build.Fast(error) && (!error->empty() || !build.General(error))) return false;
  bytes->swap(built_);
  return true;
}

bool SaveDumpForm(const uint8_t* file, size_t size, std::string* text, std::string* error) {
  return SaveForm().Dump(file, size, text, error);
}

bool SaveBuildFromForm(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  return SaveForm().Build(text, bytes, error);
}
