#pragma once
// Builds cue sheets (".acb") and the stream wave bank that goes beside them,
// from AcbWriterSheet, which tests fill in code and AcbParseDescription fills
// from a small text description.
//
// What is written: the header table (version, target, settings hash, the cue
// sheet name and volume), the cue and cue name tables (sorted by id and by name),
// the waveform table (10-column layout), the synth, sequence, track and command
// tables, the stream wave bank table and the stream bank's header copy with its
// work area, the cue limit work area when asked, and the embedded memory bank.
// Every track plays through one synth row whose single reference is the track's
// waveform; its event command list holds one command 2000 naming that synth.
// A sequence's volume is its volume factor (column 0, in hundredths); a cue's
// categories are command 65 in its sequence's (or synth's) command list.
//
// Text description: one statement per line; '#' starts a comment; words are
// separated by blanks; numbers are decimal or 0x-hexadecimal.
//
//   sheet NAME                 the cue sheet's name, also its stream bank's (NAME.awb)
//   version V                  format version (default 0x01280200)
//   acf_hash HEX               32 hex digits: hash of the settings file (default none)
//   acf FILE                   the settings file whose hash to take (the tool reads it)
//   wave ID FILE [stream] [loop] [channels=N] [rate=HZ] [samples=N]
//                              a waveform: its ID in its bank (unique in the sheet),
//                              its file (relative to the description), in the memory
//                              bank unless "stream"; the tool takes channels, rate and
//                              samples from the file's HCA header unless given
//   cue ID NAME [wave=ID | sequence=RULE | synth=RULE]
//                              a cue; the default is sequence=polyphonic
//     track wave=ID [weight=N] one track (sequence and synth cues), in order
//     volume X                 sequence volume, 0.01 to 655.35 (sequence cues)
//     category ID              a category of the settings file (up to 16)
//     length MS                cue length in ms (default: its longest waveform;
//                              without end, 0xFFFFFFFF, when one of them loops)
//     user TEXT                user data text (the rest of the line, "#" included)
//   RULE: polyphonic sequential shuffle random random_no_repeat switch_by_time
//         combo_sequential
//
// Statements after a cue line, up to the next cue line, belong to that cue.
// Errors name the line: "line 7: unknown wave 12".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Selection rules (synth type / sequence type).
enum class AcbSelectRule : uint8_t {
  kPolyphonic = 0,
  kSequential = 1,
  kShuffle = 2,
  kRandom = 3,
  kRandomNoRepeat = 4,
  kSwitchByTime = 5,
  kComboSequential = 6,
};

enum class AcbWriterCueKind : uint8_t {
  kWaveform,  // reference kind 1: the waveform row
  kSequence,  // kind 3: a sequence of tracks
  kSynth,     // kind 2: a synth choosing among its tracks (each a synth row)
};

constexpr uint8_t kAcbEncodingHca = 2;

struct AcbWriterWaveform {
  uint32_t id = 0;    // in its bank
  std::string file;   // from the description; the tool loads `data` from it
  std::vector<uint8_t> data;
  bool stream = false;
  bool loop = false;
  uint8_t encoding = kAcbEncodingHca;
  uint8_t channels = 0;        // 0: not given (the tool fills it)
  uint16_t sampling_rate = 0;  // 0: not given
  uint32_t sample_count = 0;   // 0 with sample_count_given false: not given
  bool sample_count_given = false;
  int32_t line = 0;
};

struct AcbWriterTrack {
  uint32_t wave_id = 0;
  uint16_t weight = 0;
  bool has_weight = false;
};

struct AcbWriterCue {
  uint32_t id = 0;
  std::string name;
  AcbWriterCueKind kind = AcbWriterCueKind::kSequence;
  AcbSelectRule rule = AcbSelectRule::kPolyphonic;
  uint32_t wave_id = 0;  // kWaveform
  std::vector<AcbWriterTrack> tracks;
  float volume = 1.0f;  // sequence cues
  std::vector<uint32_t> categories;
  int64_t length_ms = -1;  // -1: the longest waveform it can play (without end when one loops)
  std::string user_data;
  int32_t line = 0;
};

struct AcbWriterSheet {
  std::string name = "sheet";
  uint32_t version = 0x01280200;
  uint8_t target = 0;
  uint8_t kind = 0;  // cue sheet kind (header column 3)
  std::array<uint8_t, 16> acf_hash{};
  std::string acf_file;  // from "acf FILE": the tool fills acf_hash from it
  std::vector<AcbWriterWaveform> waveforms;
  std::vector<AcbWriterCue> cues;
  float volume = 1.0f;
  // Knobs for tests of the reader.
  uint16_t header_columns = 64;   // more than 64: refused by the reader
  int64_t stream_work_size = -1;  // -1: what the stream slots need
  uint16_t cue_limit_lists = 0;
  uint16_t cue_limit_nodes = 0;
  uint8_t limit_mode = 255;
  uint16_t limit_count = 0;
  uint16_t bank_alignment = 32;  // of both banks
};

// Parses the text description into `out` (files named, not loaded). False with
// "line N: reason" in `error`.
bool AcbParseDescription(const std::string& text, AcbWriterSheet* out, std::string* error);

// Builds the cue sheet and, when any waveform streams, the stream bank (else
// `stream_awb` is left empty). False with a one-line reason.
bool AcbWrite(const AcbWriterSheet& sheet, std::vector<uint8_t>* acb, std::vector<uint8_t>* stream_awb,
              std::string* error);
