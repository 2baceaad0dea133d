// q7tool save dump | new | check: save files (a slot header, then the save
// image). dump prints both by field name as JSON, every array in full; new
// writes the file of a new game; check runs the game's own load checks.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "tool_common.h"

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

void Value(std::string* out, const TrialPhaseRecord& value);
void Value(std::string* out, const TrialResultBlock& value);
void Value(std::string* out, const BacklogRing& value);

template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>> Value(std::string* out, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    Append(out, "%.9g", static_cast<double>(value));
  } else if constexpr (std::is_signed_v<T>) {
    Append(out, "%lld", static_cast<long long>(value));
  } else {
    Append(out, "%llu", static_cast<unsigned long long>(value));
  }
}

template <typename T, size_t N>
void Value(std::string* out, const T (&values)[N]) {
  *out += '[';
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) *out += ',';
    Value(out, values[i]);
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

std::string DumpHeader(const SaveSlotHeader& h, int indent) {
  std::string out;
  Object o(&out, indent);
  o.Text("title", h.title, sizeof(h.title));
  o.Text("location", h.location, sizeof(h.location));
  o.Text("summary", h.summary, sizeof(h.summary));
  o.Text("footer", h.footer, sizeof(h.footer));
  FIELD(o, h, year); FIELD(o, h, month); FIELD(o, h, day); FIELD(o, h, hour); FIELD(o, h, minute);
  FIELD(o, h, second); FIELD(o, h, chapter); FIELD(o, h, save_point); FIELD(o, h, medals);
  FIELD(o, h, play_hours); FIELD(o, h, play_minutes); FIELD(o, h, play_seconds);
  o.Close();
  return out;
}

std::string DumpImage(const SaveImage& m, int indent) {
  std::string out;
  Object o(&out, indent);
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
  o.Close();
  return out;
}

// The file whole and of the save size; the error line otherwise.
bool ReadSave(const char* path, std::vector<uint8_t>* bytes, std::string* error) {
  if (!ToolReadFile(path, bytes, error)) return false;
  if (bytes->size() != kSaveFileSize) {
    *error = std::string(path) + ": " + std::to_string(bytes->size()) + " bytes, a save file has " +
             std::to_string(kSaveFileSize);
    return false;
  }
  return true;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "dump");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadSave(argv[0], &bytes, &error)) return ToolError("save dump: %s", error.c_str());
  SaveSlotHeader header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  std::unique_ptr<SaveImage> image(new SaveImage);
  std::memcpy(image.get(), bytes.data() + sizeof(header), sizeof(SaveImage));
  const std::string text = "{\n  \"header\": " + DumpHeader(header, 2) + ",\n  \"image\": " + DumpImage(*image, 2) + "\n}\n";
  return ToolPrint(text, "save dump");
}

int New(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "new");
  // Without the game's tables the rows a new game names are missing; their
  // bits stay clear, as the game's own new game leaves them then.
  ToolCaptureKitMessages();
  SaveData* data = CreateSaveData();
  if (data == nullptr) return ToolError("save new: no memory for the save image");
  SaveData::InitNewGame();
  SaveData::ResetOptions();
  SaveSlotHeader* header = GetSlotHeaderOfLiveImage();
  header->StampDateTime();
  std::vector<uint8_t> bytes(kSaveFileSize);
  std::memcpy(bytes.data(), header, sizeof(*header));
  std::memcpy(bytes.data() + sizeof(*header), &data->live, sizeof(SaveImage));
  std::string error;
  if (!ToolWriteFile(argv[0], bytes.data(), bytes.size(), &error)) return ToolError("save new: %s", error.c_str());
  return 0;
}

int Check(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "check");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(argv[0], &bytes, &error)) return ToolError("save check: %s", error.c_str());
  ToolCaptureKitMessages();
  std::string reason;
  if (!CheckSaveFile(bytes.data(), bytes.size(), &reason)) {
    return ToolError("save check: %s: refused: %s", argv[0], reason.c_str());
  }
  return ToolPrint(std::string(argv[0]) + ": loads\n", "save check");
}

}  // namespace

int SaveDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
int SaveNewCommand(int argc, char** argv) { return New(argc - 1, argv + 1); }
int SaveCheckCommand(int argc, char** argv) { return Check(argc - 1, argv + 1); }
