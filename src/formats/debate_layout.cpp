#include "formats/debate_layout.h"

#include <cstring>

namespace {

using T = DebateFieldType;

constexpr DebateField kHeader[] = {
    {"time_limit", T::kU16, 1}, {"count", T::kU8, 1},   {"option_a", T::kU8, 1}, {"option_b", T::kU8, 1},
    {"option_c", T::kU8, 1},    {"value_d", T::kU16, 1}, {"value_e", T::kU16, 1}, {"value_f", T::kU16, 1},
};

constexpr DebateField kStatement[] = {
    {"id", T::kI16, 1},
    {"position", T::kI16, 1},
    {"text_index", T::kI16, 1},
    {"type", T::kU8, 1},
    {"threshold", T::kU8, 1},
    {"value_g", T::kF32, 1},
    {"value_h", T::kU8, 1},
    {"reserved_13", T::kU8, 1},
    {"value_i", T::kI16, 1},
    {"answer_bullet", T::kI16, 1},
    {"value_j", T::kU8, 1},
    {"text_type", T::kU8, 1},
    {"value_k", T::kI16, 1},
    {"value_l", T::kI16, 1},
    {"value_m", T::kI16, 1},
    {"effect_parameter", T::kI16, 1},
    {"duration", T::kF32, 1},
    {"seconds", T::kF32, 8},
    {"value_o", T::kU8, 1},
    {"value_p", T::kU8, 1},
    {"effect_slot", T::kI16, 1},
    {"value_q", T::kI16, 1},
    {"values_r", T::kU8, 4},
    {"value_s", T::kI16, 1},
    {"voice_delay", T::kF32, 1},
    {"values_t", T::kF32, 10},
    {"camera", T::kI32, 54},
    {"value_u", T::kU8, 1},
    {"lighting", T::kI8, 1},
    {"lane_camera", T::kI16, 1},
    {"value_v", T::kI16, 1},
    {"speaker", T::kI16, 1},
    {"face", T::kI16, 1},
    {"second_character", T::kI16, 1},
    {"second_face", T::kI16, 1},
    {"value_w", T::kI16, 1},
    {"value_x", T::kI32, 1},
    {"value_y", T::kI32, 1},
    {"value_z", T::kF32, 1},
    {"split_switch", T::kI16, 1},
    {"value_aa", T::kI16, 1},
    {"split", T::kF32, 4},
    {"split_tween", T::kF32, 1},
    {"split_values", T::kI32, 4},
};

constexpr DebateField kCutin[] = {{"names", T::kName64, 6}, {"voices", T::kName64, 6}};

constexpr DebateField kSection[] = {
    {"count", T::kU8, 1}, {"values", T::kU8, 4}, {"reserved_5", T::kU8, 3}, {"time", T::kF32, 1}};

constexpr DebateField kScrumHeader[] = {{"time_limit", T::kU16, 1}, {"count", T::kU8, 1}, {"reserved_3", T::kU8, 9}};

constexpr DebateField kScrumStatement[] = {
    {"value_a", T::kI16, 1},    {"value_b", T::kI16, 1},      {"text_index", T::kI16, 1}, {"pair_slot", T::kI16, 1},
    {"seconds", T::kF32, 1},    {"value_c", T::kU8, 1},       {"value_d", T::kU8, 1},     {"value_e", T::kI16, 1},
    {"damage", T::kI16, 1},     {"value_g", T::kU8, 1},       {"value_h", T::kU8, 1},     {"reserved_20", T::kU8, 1},
    {"values_ijk", T::kU8, 3},  {"values", T::kF32, 10},      {"more_values", T::kF32, 9}, {"value_l", T::kI16, 1},
    {"speaker", T::kI16, 1},    {"face", T::kI16, 1},         {"face_after", T::kI16, 1},
};

constexpr DebateField kScrumPush[] = {{"lower", T::kU8, 1},   {"upper", T::kU8, 1},  {"reserved_2", T::kU8, 2},
                                      {"seconds", T::kF32, 1}, {"values", T::kI16, 3}, {"reserved_14", T::kU8, 2}};

constexpr DebateField kScrumStep[] = {{"values", T::kI16, 3}, {"times", T::kU8, 2}};

constexpr DebateField kSlot[] = {{"names", T::kName32, 3}};

constexpr DebateField kColour[] = {{"colours", T::kU32, 12},    {"value_1", T::kU8, 8}, {"value_2", T::kU8, 4},
                                   {"colour_sets", T::kU8, 32}, {"value_3", T::kU8, 8}};

template <size_t N>
constexpr int32_t SizeOf(const DebateField (&fields)[N]) {
  int32_t size = 0;
  for (const DebateField& f : fields) {
    const int32_t width = f.type == T::kName64   ? 64
                          : f.type == T::kName32 ? 32
                          : (f.type == T::kU8 || f.type == T::kI8)  ? 1
                          : (f.type == T::kU16 || f.type == T::kI16) ? 2
                                                                      : 4;
    size += width * f.count;
  }
  return size;
}

static_assert(SizeOf(kHeader) == debate_layout::kHeaderSize);
static_assert(SizeOf(kStatement) == debate_layout::kStatementSize);
static_assert(SizeOf(kCutin) == debate_layout::kCutinSize);
static_assert(SizeOf(kSection) == debate_layout::kSectionSize);
static_assert(SizeOf(kScrumHeader) == 12);
static_assert(SizeOf(kScrumStatement) == debate_layout::kScrumStatementSize);
static_assert(SizeOf(kScrumPush) == 16);
static_assert(SizeOf(kScrumStep) == 8);
static_assert(SizeOf(kSlot) * debate_layout::kEffectSlots + SizeOf(kColour) == debate_layout::kTypeFileSize);

template <size_t N>
constexpr DebateRecordLayout Layout(const char* name, const DebateField (&fields)[N]) {
  return {name, fields, static_cast<int32_t>(N), SizeOf(fields)};
}

struct KindName {
  DebateKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {{DebateKind::kNonstop, "nonstop"},     {DebateKind::kPanic, "panic"},
                                   {DebateKind::kRebuttal, "rebuttal"},   {DebateKind::kKokovekto, "kokovekto"},
                                   {DebateKind::kScrum, "scrum"},         {DebateKind::kNico, "nico"},
                                   {DebateKind::kType, "type"}};

}  // namespace

const DebateRecordLayout kDebateHeaderLayout = Layout("header", kHeader);
const DebateRecordLayout kDebateStatementLayout = Layout("statement", kStatement);
const DebateRecordLayout kDebateCutinLayout = Layout("cutins", kCutin);
const DebateRecordLayout kDebateSectionLayout = Layout("section", kSection);
const DebateRecordLayout kScrumHeaderLayout = Layout("header", kScrumHeader);
const DebateRecordLayout kScrumStatementLayout = Layout("statement", kScrumStatement);
const DebateRecordLayout kScrumPushLayout = Layout("push", kScrumPush);
const DebateRecordLayout kScrumStepLayout = Layout("step", kScrumStep);
const DebateRecordLayout kDebateSlotLayout = Layout("slot", kSlot);
const DebateRecordLayout kDebateColourLayout = Layout("table", kColour);

size_t DebateFieldWidth(DebateFieldType type) {
  switch (type) {
    case T::kU8:
    case T::kI8:
      return 1;
    case T::kU16:
    case T::kI16:
      return 2;
    case T::kName32:
      return 32;
    case T::kName64:
      return 64;
    default:
      return 4;
  }
}

int32_t DebateFieldOffset(const DebateRecordLayout& layout, const char* name) {
  int32_t offset = 0;
  for (int32_t i = 0; i < layout.field_count; ++i) {
    const DebateField& f = layout.fields[i];
    if (std::strcmp(f.name, name) == 0) return offset;
    offset += static_cast<int32_t>(DebateFieldWidth(f.type)) * f.count;
  }
  return -1;
}

const char* DebateKindName(DebateKind kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "unknown";
}

DebateKind DebateKindFromName(const char* name) {
  for (const KindName& k : kKindNames)
    if (std::strcmp(k.name, name) == 0) return k.kind;
  return DebateKind::kUnknown;
}

DebateKind DebateKindFromEntryName(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  struct Prefix {
    const char* prefix;
    DebateKind kind;
  };
  // The type file first: it shares the nonstop prefix.
  const Prefix prefixes[] = {{"nonstop_type.dat", DebateKind::kType}, {"nonstop_", DebateKind::kNonstop},
                             {"panic_", DebateKind::kPanic},          {"hanron_", DebateKind::kRebuttal},
                             {"kokovekto_", DebateKind::kKokovekto},  {"scrum_", DebateKind::kScrum},
                             {"nico_", DebateKind::kNico}};
  for (const Prefix& p : prefixes)
    if (std::strncmp(base, p.prefix, std::strlen(p.prefix)) == 0) return p.kind;
  return DebateKind::kUnknown;
}
