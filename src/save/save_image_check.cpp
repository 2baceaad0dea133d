#include "save/save_image_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/byte_order.h"
#include "save/backlog.h"
#include "save/save_data.h"
#include "save/save_slot_header.h"

namespace {

// Collects the first refusal.
class Checker {
 public:
  explicit Checker(std::string* reason) : reason_(reason) {}
  bool ok() const { return ok_; }

  // False, with the reason, when the check fails (after the first failure every check is false).
  bool Expect(bool good, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    if (!ok_) return false;
    if (good) return true;
    ok_ = false;
    if (reason_ != nullptr) {
      char line[256];
      va_list args;
      va_start(args, format);
      std::vsnprintf(line, sizeof(line), format, args);
      va_end(args);
      *reason_ = line;
    }
    return false;
  }
  bool Range(const char* name, int64_t value, int64_t low, int64_t high) {
    return Expect(value >= low && value <= high, "%s is %lld, outside %lld-%lld", name, static_cast<long long>(value),
                  static_cast<long long>(low), static_cast<long long>(high));
  }
  bool Cap(const char* name, int64_t value, int64_t cap) {
    if (value < 0) return Expect(false, "%s is %lld, below 0", name, static_cast<long long>(value));
    return Expect(value <= cap, "%s is %lld, above %lld", name, static_cast<long long>(value),
                  static_cast<long long>(cap));
  }

 private:
  std::string* reason_;
  bool ok_ = true;
};

// The option values with caps: a value outside them is a player's setting
// gone astray, not damage, so a load brings it back into range.
struct OptionCap {
  const char* name;
  uint16_t SaveImage::*field;
  uint16_t low;
  uint16_t high;
};
constexpr OptionCap kOptionCaps[] = {
    {"BGM volume", &SaveImage::bgm_volume, 0, 10},      {"SE volume", &SaveImage::se_volume, 0, 10},
    {"voice volume", &SaveImage::voice_volume, 0, 10},  {"cursor speed", &SaveImage::cursor_speed, 1, 5},
    {"text speed", &SaveImage::text_speed, 1, 10},
};

void CheckOptions(const SaveImage& image, Checker& c) {
  c.Range("format version", image.format_version, 1, SaveImage::kFormatVersion);
  c.Range("first-chapter-cleared flag", image.first_chapter_cleared, 0, 1);
  // The volumes and the two speeds are clamped on load (ClampSaveOptions), not refused.
  c.Range("walking camera sway", image.camera_sway, 0, 1);
  c.Range("movement control scheme", image.control_scheme, 0, 1);
  c.Range("vertical camera inversion", image.invert_vertical, 0, 1);
  c.Range("direction guide", image.direction_guide, 0, 1);
  c.Range("vibration", image.vibration, 0, 1);
  c.Range("first difficulty", image.first_difficulty, 0, 2);
  c.Range("second difficulty", image.second_difficulty, 0, 2);
  c.Range("test-play flag", image.test_play, 0, 1);
  c.Range("story-cleared flag", image.story_cleared, 0, 1);
  c.Range("message auto mode", image.message_auto, 0, 1);
  c.Range("last-school-rule flag", image.last_school_rule, 0, 1);
  c.Range("voice language", image.voice_language, 0, 1);
  c.Range("horizontal camera inversion", image.invert_horizontal, 0, 1);
  c.Range("header text language", image.header_text_language, 0, 2);
  c.Range("exploration-start flag", image.exploration_start, 0, 1);
  c.Range("text-language stamp", image.text_language_stamp, 0, 6);
}

void CheckProgress(const SaveImage& image, Checker& c) {
  c.Range("level", image.level, 1, 99);
  c.Cap("experience", image.experience, SaveProgress::kMaxExperience);
  c.Cap("skill capacity", image.skill_capacity, SaveProgress::kMaxSkillCapacity);
  c.Cap("friendship points", image.friendship_points, SaveProgress::kMaxFriendshipPoints);
  c.Cap("medals", image.medals, SaveCurrencies::kMaxMedals);
  c.Cap("casino coins", image.casino_coins, SaveCurrencies::kMaxCasinoCoins);
  c.Cap("gaya-break counter", image.gaya_break_count, SaveCurrencies::kMaxCounter);
  c.Cap("object-reaction counter", image.object_reaction_count, SaveCurrencies::kMaxCounter);
  c.Expect(image.player_character < 32, "player character is save number %u, beyond the 32 characters",
           image.player_character);
  c.Expect(image.worn_costume < 128, "worn costume is save number %u, beyond the 128 costumes", image.worn_costume);
  for (uint32_t i = 0; i < 256 && c.ok(); ++i) {
    c.Expect(image.item_counts[i] <= SaveItems::kMaxCount, "item count of save number %u is %u, above %u", i,
             image.item_counts[i], SaveItems::kMaxCount);
  }
  for (uint32_t i = 0; i < 256 && image.recent_items[i] != 0xFFFF && c.ok(); ++i) {
    c.Expect(image.recent_items[i] < 256, "recent-item entry %u is save number %u, beyond the 256 items", i,
             image.recent_items[i]);
  }
  for (uint32_t i = 0; i < 256 && c.ok(); ++i) {
    const uint16_t entry = image.truth_bullets[i];
    c.Expect(entry == 0xFFFF || entry < 256, "truth-bullet entry %u is save number %u, beyond the 256 bullets", i,
             entry);
  }
  for (uint32_t i = 0; i < 32 && c.ok(); ++i) {
    c.Expect(image.friendship_level0[i] <= SaveCharacters::kMaxLevel0,
             "friendship level 0 of character %u is %u, above %u", i, image.friendship_level0[i],
             SaveCharacters::kMaxLevel0);
    c.Expect(image.friendship_level1[i] <= SaveCharacters::kMaxLevel1,
             "friendship level 1 of character %u is %u, above %u", i, image.friendship_level1[i],
             SaveCharacters::kMaxLevel1);
  }
  for (uint32_t i = 0; i < 16 && c.ok(); ++i) {
    c.Expect(image.character_lov[i] >= 0 && image.character_lov[i] <= SaveCharacters::kMaxLov,
             "LOV of character %u is %d, outside 0-%d", i, image.character_lov[i], SaveCharacters::kMaxLov);
  }
}

void CheckTrialBlock(const TrialResultBlock& block, const char* name, Checker& c) {
  for (int32_t n = 0; n < TrialResultBlock::kPhaseCount && c.ok(); ++n) {
    const TrialPhaseRecord& phase = block.phases[n];
    if (phase.kind == TrialPhaseRecord::kNoPhase) continue;
    c.Expect(phase.first_difficulty <= 2 && phase.second_difficulty <= 2,
             "%s phase %d has difficulties %u and %u, outside 0-2", name, n, phase.first_difficulty,
             phase.second_difficulty);
    c.Expect(phase.route_flag <= 1, "%s phase %d has route flag %u, outside 0-1", name, n, phase.route_flag);
  }
  c.Expect(block.medals >= 0 && block.medals <= 999, "%s medals are %d, outside 0-999", name, block.medals);
}

void CheckTrials(const SaveImage& image, Checker& c) {
  CheckTrialBlock(image.current_trial, "current trial", c);
  for (int32_t i = 0; i < SaveImage::kChapterCount && c.ok(); ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "chapter %d trial", i + 1);
    CheckTrialBlock(image.chapter_trials[i], name, c);
  }
}

// The header words, then a walk over the records as every reader walks them
// (the backlog's own check): each record must lie inside the used words, and
// the walk must end exactly on them.
void CheckBacklog(const BacklogRing& ring, int32_t n, Checker& c) {
  const uint32_t write = ring.header[0];
  const uint32_t oldest = ring.header[1];
  const uint32_t used = ring.header[2];
  const BacklogCheck check = CheckBacklogRing(ring);
  switch (check.fault) {
    case BacklogFault::kNone:
      break;
    case BacklogFault::kHeaderOutside:
      c.Expect(false, "backlog %d header (write %u, oldest %u, used %u) is outside the ring of %u words", n, write,
               oldest, used, static_cast<uint32_t>(kBacklogWords));
      break;
    case BacklogFault::kHeaderMismatch:
      c.Expect(false, "backlog %d header (write %u, oldest %u, used %u) does not add up", n, write, oldest, used);
      break;
    case BacklogFault::kRecordCut:
      c.Expect(false, "backlog %d record %u is cut off by the used words", n, check.record);
      break;
    case BacklogFault::kVoiceTooLong:
      c.Expect(false, "backlog %d record %u has a voice name longer than the used words", n, check.record);
      break;
    case BacklogFault::kNoTextEnd:
      c.Expect(false, "backlog %d record %u has no end of text inside the used words", n, check.record);
      break;
  }
}

// A name field must end inside it: readers treat it as a C string.
bool Terminated(const uint8_t* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// Name fields of a story-script state: offset, count, size.
struct NameField {
  size_t offset;
  int32_t count;
  size_t size;
  const char* name;
};
constexpr NameField kStateNames[] = {
    {4, 5, 64, "script package name"},
    {324, 5, 64, "script file name"},
    {644, 5, 64, "text package name"},
    {964, 5, 64, "text table name"},
    {1284, 5, 64, "start label"},
    {1614, 1, 34, "help id"},
    {6068, 1, 16, "BGM cue name"},
    {6108, 4, 16, "sound-effect cue name"},
    {6188, 2, 16, "cut-in label"},
    {6376, 3, 100, "kinema text"},
    {7004, 16, 64, "reaction voice cue"},
    {31332, 10, 64, "event-flash layer name"},
    {31972, 10, 64, "event-flash layer label"},
    {35212, 1, 32, "truth-bullet name"},
};

void CheckScriptState(const uint8_t* state, int32_t n, Checker& c) {
  c.Expect(int32_t(ReadLe32(state)) == n, "story-script state %d holds state number %d", n, int32_t(ReadLe32(state)));
  const int32_t version = int32_t(ReadLe32(state + 38800));
  c.Expect(version >= 1 && version <= SaveImage::kFormatVersion,
           "story-script state %d has format version %d, outside 1-%d", n, version, SaveImage::kFormatVersion);
  const int32_t folder = int32_t(ReadLe32(state + 38804));
  c.Expect(folder >= 0 && folder <= 999, "story-script state %d has script folder %d, outside 0-999", n, folder);
  c.Expect(state[1708] <= 4, "story-script state %d has call depth %u, outside 0-4", n, state[1708]);
  c.Expect(state[1709] <= 6, "story-script state %d has scene kind %u, outside 0-6", n, state[1709]);
  for (int32_t g = 0; g < 15 && c.ok(); ++g) {
    const int32_t package = int32_t(ReadLe32(state + 1648 + 4 * static_cast<size_t>(g)));
    c.Expect(package == 0 || package == 1 || package == 2 || package == 5,
             "story-script state %d has package state %d for group %d, not 0, 1, 2 or 5", n, package, g);
  }
  const int16_t light_sets = int16_t(ReadLe16(state + 24158));
  c.Expect(light_sets >= 0 && light_sets <= 10, "story-script state %d has %d light sets, outside 0-10", n, light_sets);
  c.Expect(state[33140] <= 4, "story-script state %d has %u key entries, outside 0-4", n, state[33140]);
  for (int32_t g = 0; g < 4 && c.ok(); ++g) {
    const int32_t steps = int32_t(ReadLe32(state + 35268 + 4 * static_cast<size_t>(g)));
    c.Expect(steps >= 0 && steps <= 11, "story-script state %d has %d walking steps in group %d, outside 0-11", n,
             steps, g);
  }
  c.Expect(int16_t(ReadLe16(state + 8092)) <= 2, "story-script state %d has trial tint %d, above 2", n, int16_t(ReadLe16(state + 8092)));
  for (const NameField& field : kStateNames) {
    for (int32_t i = 0; i < field.count && c.ok(); ++i) {
      c.Expect(Terminated(state + field.offset + field.size * static_cast<size_t>(i), field.size),
               "story-script state %d: %s %d does not end inside its %zu bytes", n, field.name, i, field.size);
    }
  }
}

}  // namespace

bool CheckSaveImage(const SaveImage& image, std::string* reason) {
  Checker c(reason);
  CheckOptions(image, c);
  CheckProgress(image, c);
  CheckTrials(image, c);
  for (int32_t n = 0; n < 2 && c.ok(); ++n) CheckBacklog(image.backlog[n], n, c);
  for (int32_t n = 0; n < 2 && c.ok(); ++n) CheckScriptState(image.script_state[n], n, c);
  return c.ok();
}

namespace {

bool Agrees(Checker& c, const char* name, int64_t header, int64_t image) {
  return c.Expect(header == image, "the slot header's %s is %lld, the save image's %lld", name,
                  static_cast<long long>(header), static_cast<long long>(image));
}

}  // namespace

bool CheckSaveSlotHeader(const SaveSlotHeader& header, const SaveImage& image, std::string* reason) {
  Checker c(reason);
  c.Range("the slot header's month", header.month, 1, 12);
  c.Range("the slot header's day", header.day, 1, 31);
  c.Range("the slot header's hour", header.hour, 0, 23);
  c.Range("the slot header's minute", header.minute, 0, 59);
  c.Range("the slot header's second", header.second, 0, 59);
  c.Range("the slot header's play-time minutes", header.play_minutes, 0, 59);
  c.Range("the slot header's play-time seconds", header.play_seconds, 0, 59);
  Agrees(c, "chapter", header.chapter, image.chapter);
  Agrees(c, "save point", header.save_point, image.save_point);
  Agrees(c, "medal count", header.medals, image.medals);
  const uint64_t seconds = image.play_time / 60;
  const uint64_t hours = seconds / 3600 > 9999 ? 9999 : seconds / 3600;
  const uint64_t in_header = uint64_t{header.play_hours} * 3600 + header.play_minutes * 60u + header.play_seconds;
  const uint64_t in_image = hours * 3600 + (seconds % 3600) / 60 * 60 + seconds % 60;
  c.Expect(in_header == in_image, "the slot header's play time is %u:%02u:%02u, the save image's %llu:%02llu:%02llu",
           header.play_hours, header.play_minutes, header.play_seconds, static_cast<unsigned long long>(seconds / 3600),
           static_cast<unsigned long long>((seconds % 3600) / 60), static_cast<unsigned long long>(seconds % 60));
  return c.ok();
}

std::string ClampSaveOptions(SaveImage* image) {
  std::string changes;
  if (image == nullptr) return changes;
  for (const OptionCap& cap : kOptionCaps) {
    uint16_t& value = image->*cap.field;
    const uint16_t clamped = value < cap.low ? cap.low : value > cap.high ? cap.high : value;
    if (clamped == value) continue;
    char change[96];
    std::snprintf(change, sizeof(change), "%s%s %u -> %u", changes.empty() ? "" : ", ", cap.name, value, clamped);
    changes += change;
    value = clamped;
  }
  return changes;
}
