#include "kernel/text_encoding.h"

#include <cstddef>
#include <cstdint>

#include "kernel/logical_index.h"

namespace {

constexpr uint16_t kUnknown = '?';
constexpr size_t kUnlimited = SIZE_MAX;

int32_t ClampResult(int64_t bytes) { return bytes > INT32_MAX ? INT32_MAX : int32_t(bytes); }

size_t ByteLimit(int32_t length) { return length < 0 ? kUnlimited : size_t(length); }

uint16_t MapCode(const KtCodePageTable& table, uint32_t position) {
  const int32_t index = table.index->Lookup(position);
  return index < 0 ? kUnknown : table.values[index];
}

// Sequence length announced by a UTF-8 lead byte; 0 for a continuation byte, 0xFE or 0xFF.
int Utf8LeadLength(uint8_t b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  if (b < 0xFC) return 5;
  if (b < 0xFE) return 6;
  return 0;
}

// Decodes the sequence at `s` of which at most `available` bytes may be read.
// Returns its length, or 0 when the lead byte is invalid or a continuation byte
// is missing. Continuation bytes are read in order, so a zero byte ends the
// check before anything past it is touched.
int DecodeUtf8Sequence(const uint8_t* s, size_t available, uint16_t* value) {
  const int n = Utf8LeadLength(s[0]);
  if (n == 0) return 0;
  if (n == 1) {
    *value = s[0];
    return 1;
  }
  uint32_t v = s[0] & (0x7Fu >> n);
  for (int k = 1; k < n; ++k) {
    if (size_t(k) >= available || (s[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[k] & 0x3F);
  }
  *value = uint16_t(v);  // characters beyond 16 bits keep their low bits
  return n;
}

// Readers: each Next() yields the next unit of the text, false at its end.

class Utf8Reader {
 public:
  Utf8Reader(const char* input, int32_t length)
      : p_(reinterpret_cast<const uint8_t*>(input)), left_(input ? ByteLimit(length) : 0) {}
  bool Next(uint16_t* unit) {
    while (left_ != 0 && *p_ != 0) {
      if (*p_ < 0x80) {
        *unit = *p_++;
        --left_;
        return true;
      }
      const int n = DecodeUtf8Sequence(p_, left_, unit);
      if (n) {
        p_ += n;
        left_ -= size_t(n);
        return true;
      }
      // Not a valid sequence: drop the lead byte only and resynchronise on the next.
      ++p_;
      --left_;
    }
    return false;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

class Utf16Reader {
 public:
  Utf16Reader(const char16_t* input, int32_t length)
      : p_(input),
        left_(!input       ? 0
              : length < 0 ? kUnlimited
                           : size_t(length) / 2) {}
  bool Next(uint16_t* unit) {
    if (left_ == 0 || *p_ == 0) return false;
    *unit = *p_++;
    --left_;
    return true;
  }

 private:
  const char16_t* p_;
  size_t left_;
};

class ShiftJisReader {
 public:
  ShiftJisReader(const char* input, int32_t length)
      : p_(reinterpret_cast<const uint8_t*>(input)),
        left_(input ? ByteLimit(length) : 0),
        table_(KtGetShiftJisToUtf16Table()) {}
  bool Next(uint16_t* unit) {
    if (left_ == 0 || *p_ == 0) return false;
    uint32_t code = *p_;
    size_t used = 1;
    // A lead byte pairs only with a valid trail byte that lies within the input.
    if (IsLead(*p_) && left_ >= 2 && IsTrail(p_[1])) {
      code = (code << 8) | p_[1];
      used = 2;
    }
    p_ += used;
    left_ -= used;
    *unit = MapCode(table_, code);
    return true;
  }

 private:
  static bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
  static bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

  const uint8_t* p_;
  size_t left_;
  const KtCodePageTable& table_;
};

// Writers: Put() takes one unit; Finish() writes the terminator and gives the
// result. A writer without a buffer only measures. Full() tells that nothing
// more can be written, so the rest of the input cannot change the result.

class Utf16Writer {
 public:
  Utf16Writer(char16_t* buffer, int32_t size)
      : buffer_(size >= 2 ? buffer : nullptr), capacity_(buffer_ ? size_t(size) / 2 - 1 : 0) {}
  void Put(uint16_t unit) {
    if (!buffer_) {
      ++count_;
    } else if (count_ < capacity_) {
      buffer_[count_++] = char16_t(unit);
    }
  }
  bool Full() const { return buffer_ && count_ == capacity_; }
  int32_t Finish() {
    if (buffer_) buffer_[count_] = 0;
    return ClampResult((int64_t(count_) + 1) * 2);
  }

 private:
  char16_t* buffer_;
  size_t capacity_;  // units, terminator excluded
  size_t count_ = 0;
};

// The byte-oriented writers: Reserve() hands out room for n more bytes, or
// null when they do not fit (or when only measuring, where it just counts).
class ByteWriter {
 public:
  ByteWriter(char* buffer, int32_t size)
      : buffer_(size >= 1 ? buffer : nullptr), capacity_(buffer_ ? size_t(size) - 1 : 0) {}
  bool Full() const { return buffer_ && count_ == capacity_; }
  int32_t Finish() {
    if (buffer_) buffer_[count_] = 0;
    return ClampResult(int64_t(count_) + 1);
  }

 protected:
  char* Reserve(size_t n) {
    if (!buffer_) {
      count_ += n;
      return nullptr;
    }
    if (count_ + n > capacity_) return nullptr;
    char* at = buffer_ + count_;
    count_ += n;
    return at;
  }

 private:
  char* buffer_;
  size_t capacity_;  // bytes, terminator excluded
  size_t count_ = 0;
};

class Utf8Writer : public ByteWriter {
 public:
  using ByteWriter::ByteWriter;
  void Put(uint16_t unit) {
    if (char* at = Reserve(unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3)) EncodeUtf8(at, unit);
  }
};

class ShiftJisWriter : public ByteWriter {
 public:
  ShiftJisWriter(char* buffer, int32_t size) : ByteWriter(buffer, size), table_(KtGetUtf16ToShiftJisTable()) {}
  void Put(uint16_t unit) {
    const uint16_t code = MapCode(table_, unit);
    const bool twin = code >= 0x100;
    if (char* at = Reserve(twin ? 2 : 1)) {
      if (twin) *at++ = char(code >> 8);
      *at = char(code & 0xFF);
    }
  }

 private:
  const KtCodePageTable& table_;
};

// Converting through UTF-16 one unit at a time gives exactly what converting
// into a whole intermediate UTF-16 text would, without a buffer sized by the input.
// `stop_at_zero`: a zero unit decoded from the input ends the text, as the
// terminator of such an intermediate text would.
template <class Reader, class Writer>
int32_t Convert(Reader reader, Writer writer, bool stop_at_zero) {
  uint16_t unit;
  while (!writer.Full() && reader.Next(&unit)) {
    if (stop_at_zero && unit == 0) break;
    writer.Put(unit);
  }
  return writer.Finish();
}

}  // namespace

int32_t Utf8ToUtf16(char16_t* buffer, int32_t size, const char* input, int32_t length) {
  // Unlike the other converters this one counts every character even when the
  // buffer is full, and reports 2 bytes per character then (callers rely on it
  // to see that the text was cut).
  const bool measure = !buffer || size < 2;
  const size_t units = measure ? 0 : size_t(size) / 2;
  Utf8Reader reader(input, length);
  size_t position = 0;
  uint16_t unit;
  while (reader.Next(&unit)) {
    if (position + 1 < units) buffer[position] = char16_t(unit);
    ++position;
  }
  if (measure) return ClampResult((int64_t(position) + 1) * 2);
  if (position < units) {
    buffer[position] = 0;
    return ClampResult((int64_t(position) + 1) * 2);
  }
  buffer[units - 1] = 0;
  return ClampResult(int64_t(position) * 2);
}

int32_t Utf16ToUtf8(char* buffer, int32_t size, const char16_t* input, int32_t length) {
  return Convert(Utf16Reader(input, length), Utf8Writer(buffer, size), false);
}

int32_t ShiftJisToUtf16(char16_t* buffer, int32_t size, const char* input, int32_t length) {
  return Convert(ShiftJisReader(input, length), Utf16Writer(buffer, size), false);
}

int32_t Utf16ToShiftJis(char* buffer, int32_t size, const char16_t* input, int32_t length) {
  return Convert(Utf16Reader(input, length), ShiftJisWriter(buffer, size), false);
}

int32_t ShiftJisToUtf8(char* buffer, int32_t size, const char* input, int32_t length) {
  return Convert(ShiftJisReader(input, length), Utf8Writer(buffer, size), true);
}

int32_t Utf8ToShiftJis(char* buffer, int32_t size, const char* input, int32_t length) {
  return Convert(Utf8Reader(input, length), ShiftJisWriter(buffer, size), true);
}

uint16_t ShiftJisCodeToUtf16(uint16_t code) { return MapCode(KtGetShiftJisToUtf16Table(), code); }

uint16_t Utf16ToShiftJisCode(uint16_t unit) { return MapCode(KtGetUtf16ToShiftJisTable(), unit); }

int32_t EncodeUtf8(char* buffer, uint16_t unit) {
  if (unit < 0x80) {
    if (buffer) buffer[0] = char(unit);
    return 1;
  }
  if (unit < 0x800) {
    if (buffer) {
      buffer[0] = char(0xC0 | (unit >> 6));
      buffer[1] = char(0x80 | (unit & 0x3F));
    }
    return 2;
  }
  if (buffer) {
    buffer[0] = char(0xE0 | (unit >> 12));
    buffer[1] = char(0x80 | ((unit >> 6) & 0x3F));
    buffer[2] = char(0x80 | (unit & 0x3F));
  }
  return 3;
}

int32_t DecodeUtf8(char16_t* unit, const char* bytes) {
  if (!bytes) return 0;
  uint16_t value = 0;
  const int n = DecodeUtf8Sequence(reinterpret_cast<const uint8_t*>(bytes), kUnlimited, &value);
  if (n && unit) *unit = char16_t(value);
  return n;
}

bool IsValidUtf8(const char* text) {
  if (!text) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  uint16_t value;
  while (*p) {
    const int n = DecodeUtf8Sequence(p, kUnlimited, &value);
    if (n == 0) return false;
    p += n;
  }
  return true;
}
