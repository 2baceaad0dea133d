#pragma once
// The closing-argument comic's data ("climax_data_N.dat" in the package
// "wrd_data/climax_data.ktc"): a header of six little-endian i16 values,
// then the slot, replay-page and piece records. The game indexes fixed
// tables with every count and number here, so the reader refuses a file
// whose counts or numbers fall outside them; q7tool and the game share it.
#include <cstddef>
#include <cstdint>

struct ClimaxHeader {
  int16_t time_limit;  // seconds
  int16_t page_count;
  int16_t piece_count;
  int16_t slot_count;
  int16_t replay_page_count;
  int16_t piece_record_count;  // one record per piece: the piece count again
};

struct ClimaxSlotRecord {
  int16_t correct_piece;
  int16_t page;
  int16_t mark;           // which question-mark and filled parts of its page
  int16_t corners[4][2];  // the outline in the page's coordinates
  int16_t bubble;         // speech-bubble labels 0-7
  int16_t anchor[2];      // where the bubble goes
};

struct ClimaxReplayPage {
  static constexpr int32_t kPanels = 9;
  static constexpr int16_t kSceneBase = 1000;  // at or above: a story scene after (value - 1000) frames
  int16_t last_panel;
  int16_t panels[kPanels];
};

struct ClimaxPieceRecord {
  int16_t unused;   // kept for the round trip; the game reads nothing there
  int16_t lock[3];  // by the first difficulty setting: easy, normal, hard
};

struct ClimaxData {
  static constexpr int32_t kMaxPages = 15;
  static constexpr int32_t kMaxPieces = 14;
  static constexpr int32_t kMaxSlots = 14;
  static constexpr int32_t kMaxReplayPages = 20;
  static constexpr int32_t kBubbles = 8;
  static constexpr size_t kHeaderSize = 12;
  static constexpr size_t kSlotSize = 28;
  static constexpr size_t kReplaySize = 20;
  static constexpr size_t kPieceSize = 8;

  ClimaxHeader header{};
  ClimaxSlotRecord slots[kMaxSlots]{};
  ClimaxReplayPage replay[kMaxReplayPages]{};
  ClimaxPieceRecord pieces[kMaxPieces]{};

  // The file's size for these counts (the header's counts, unchecked).
  size_t FileSize() const;
};

// The i16 fields of each record in file order, shared by the reader, the
// writer and the tool's text form: word i (0 to the record's count - 1).
constexpr int32_t kClimaxSlotWords = 14;
constexpr int32_t kClimaxReplayWords = 10;
constexpr int32_t kClimaxPieceWords = 4;
int16_t* ClimaxSlotWord(ClimaxSlotRecord& s, int32_t i);
int16_t* ClimaxReplayWord(ClimaxReplayPage& r, int32_t i);
int16_t* ClimaxPieceWord(ClimaxPieceRecord& p, int32_t i);

// Reads and checks a whole file: false with a one-line reason (no trailing
// full stop) in `error` (`error_size` bytes, may be null) when a count breaks
// its limit (pages 1-15, pieces 1-14, slots 1-14, replay pages 1-20, piece
// records equal to pieces), the size differs from what the counts give, or a
// slot's piece, page or bubble (0-7) or a replay page's last panel (0-8)
// falls outside.
bool ReadClimaxData(const uint8_t* bytes, size_t size, ClimaxData* out, char* error, size_t error_size);
// The same checks of counts and numbers over records already in memory.
bool CheckClimaxData(const ClimaxData& data, char* error, size_t error_size);
// The file of a checked data set (the reader's exact layout).
size_t WriteClimaxData(const ClimaxData& data, uint8_t* out, size_t out_size);
