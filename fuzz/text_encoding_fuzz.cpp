// Feeds arbitrary bytes to every text converter as UTF-8, Shift-JIS and UTF-16,
// into a small buffer, an exact-size buffer and no buffer, and checks what the
// results must have in common.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/text_encoding.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Stray writes past `size` show as a changed guard byte.
constexpr uint8_t kGuard = 0xA5;

using ByteConverter = int32_t (*)(char*, int32_t, const char*, int32_t);
using ByteToUnitConverter = int32_t (*)(char16_t*, int32_t, const char*, int32_t);
using UnitToByteConverter = int32_t (*)(char*, int32_t, const char16_t*, int32_t);

// Byte output: measured >= written, written <= size, zero-terminated at written - 1,
// and a buffer of the measured size takes everything.
template <class Input, class Convert>
std::vector<char> RunByteOutput(Convert convert, const Input* input, int32_t length, int32_t small_size) {
  const int32_t need = convert(nullptr, 0, input, length);
  Check(need >= 1);
  for (int32_t size : {small_size, need}) {
    std::vector<char> out(size_t(size) + 1, char(kGuard));
    const int32_t wrote = convert(out.data(), size, input, length);
    if (size < 1) {  // too small for anything: measures, writes nothing
      Check(wrote == need && uint8_t(out[0]) == kGuard);
      continue;
    }
    Check(wrote >= 1 && wrote <= size && wrote <= need);
    Check(out[wrote - 1] == 0);
    Check(uint8_t(out[size]) == kGuard);
    if (size == need) {
      Check(wrote == need);
      out.resize(size_t(wrote - 1));
      return out;
    }
  }
  return {};
}

// UTF-16 output, with Utf8ToUtf16's own result when its buffer fills up.
std::vector<char16_t> RunUnitOutput(ByteToUnitConverter convert, const char* input, int32_t length,
                                    int32_t small_size, bool reports_characters) {
  const int32_t need = convert(nullptr, 0, input, length);
  Check(need >= 2 && need % 2 == 0);
  for (int32_t size : {small_size, need}) {
    const int32_t units = size / 2;
    std::vector<char16_t> out(size_t(units) + 1, char16_t(kGuard));
    const int32_t wrote = convert(out.data(), size, input, length);
    if (units < 1) {
      Check(wrote == need && out[0] == char16_t(kGuard));
      continue;
    }
    Check(wrote >= 2 && wrote % 2 == 0 && wrote <= need);
    Check(out[units] == char16_t(kGuard));
    if (wrote <= units * 2) {
      Check(out[wrote / 2 - 1] == 0);
    } else {
      Check(reports_characters && wrote == need - 2 && out[units - 1] == 0);
    }
    if (size == need) {
      Check(wrote == need);
      out.resize(size_t(wrote / 2 - 1));
      return out;
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data);
  const int32_t length = int32_t(size);
  // Lengths of 0 and 1 byte exercise the "measure only" and "terminator only" paths too.
  const int32_t small = size ? int32_t(data[0] % 9) : 1;
  const std::string text(bytes, size);  // zero-terminated copy

  for (int32_t input_length : {length, -1}) {
    const char* input = input_length < 0 ? text.c_str() : bytes;
    const std::vector<char16_t> from_utf8 = RunUnitOutput(Utf8ToUtf16, input, input_length, small, true);
    const std::vector<char16_t> from_sjis = RunUnitOutput(ShiftJisToUtf16, input, input_length, small, false);
    const std::vector<char> utf8_to_sjis = RunByteOutput(Utf8ToShiftJis, input, input_length, small);
    const std::vector<char> sjis_to_utf8 = RunByteOutput(ShiftJisToUtf8, input, input_length, small);

    // The chained converters equal the two steps through UTF-16 (which stop at a zero unit).
    const std::u16string middle8(from_utf8.begin(), from_utf8.end());
    const std::u16string middle_sjis(from_sjis.begin(), from_sjis.end());
    Check(RunByteOutput(Utf16ToShiftJis, middle8.c_str(), -1, small) == utf8_to_sjis);
    Check(RunByteOutput(Utf16ToUtf8, middle_sjis.c_str(), -1, small) == sjis_to_utf8);

    // Shift-JIS out of the table reads back as the units it came from, or "?".
    const std::vector<char> sjis = RunByteOutput(Utf16ToShiftJis, middle_sjis.c_str(), -1, small);
    const std::vector<char16_t> back =
        RunUnitOutput(ShiftJisToUtf16, sjis.data(), int32_t(sjis.size()), small, false);
    Check(back == from_sjis);  // every unit there came from the table, so it maps back
  }

  // The bytes as UTF-16 units: to UTF-8 and back gives the same units.
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const std::vector<char> utf8 = RunByteOutput(Utf16ToUtf8, units.data(), length, small);
  const std::u16string until_zero(units.c_str());
  Check(IsValidUtf8(std::string(utf8.begin(), utf8.end()).c_str()));
  const std::vector<char16_t> again = RunUnitOutput(Utf8ToUtf16, utf8.data(), int32_t(utf8.size()), small, true);
  Check(std::u16string(again.begin(), again.end()) == until_zero);
  const std::vector<char> as_sjis = RunByteOutput(Utf16ToShiftJis, units.data(), length, small);
  const std::vector<char16_t> sjis_back =
      RunUnitOutput(ShiftJisToUtf16, as_sjis.data(), int32_t(as_sjis.size()), small, false);
  Check(sjis_back.size() == until_zero.size());
  for (size_t i = 0; i < until_zero.size(); ++i) {
    const char16_t u = until_zero[i];
    Check(sjis_back[i] == (Utf16ToShiftJisCode(u) == '?' ? u'?' : u));
  }

  // One sequence at a time agrees with the validity check and the converter.
  bool valid = true;
  size_t characters = 0;
  for (const char* p = text.c_str(); *p;) {
    char16_t unit = 0;
    const int32_t n = DecodeUtf8(&unit, p);
    Check(n >= 0 && n <= 6 && std::strlen(p) >= size_t(n));
    if (n == 0) {
      valid = false;
      ++p;
    } else {
      char encoded[3];
      Check(EncodeUtf8(nullptr, unit) == EncodeUtf8(encoded, unit));
      ++characters;
      p += n;
    }
  }
  Check(IsValidUtf8(text.c_str()) == valid);
  if (valid) Check(size_t(Utf8ToUtf16(nullptr, 0, text.c_str(), -1)) == (characters + 1) * 2);
  return 0;
}
