#pragma once
// The message history the player scrolls back through: two rings inside the
// save image (BacklogRing in save_data.h), one per story line (story-script
// state 0, the main story, and state 1), so that the history is saved and
// loaded with the story. Every line the story shows is appended to the ring of
// the line that runs; the oldest records are dropped when a new one does not fit.
//
// A ring is 8192 u16 words (little-endian in the image) after three header
// words: the write position, the oldest position (both 0-8191) and the words
// in use (0-8192). A record is a run of words, wrapping after word 8191:
//   voice-name length v (0 = none), speaker (PersonTable save number),
//   portrait code, ceil(v / 2) words of the voice name (first byte in the high
//   half, 0 in the low half of the last word for an odd v), the UTF-16 text,
//   a 0 word.
// Records are not counted or indexed: every reader walks from the oldest.
//
// Threads: lines are appended on the logic thread, while the backlog screen
// reads records on the window thread (through render commands that run a
// frame later). The Add/Get/Clear functions below each hold GetBacklogLock(),
// one lock for both rings, so no reader ever sees a record half written or
// half dropped. Code that replaces the whole live image (a new game, a load,
// the revert) while the backlog screen may read holds the lock as well.
//
// Readers never trust the header: positions wrap, the walk stops when the
// used words run out, so a damaged image gives wrong lines, never a read
// outside the ring; BacklogIsValid is the check of a loaded image.
#include <cstdint>
#include <mutex>

struct BacklogRing;

inline constexpr int32_t kBacklogWords = 8192;
inline constexpr int32_t kBacklogLineCount = 2;  // story lines: script states 0 and 1

// --- one ring (no lock: the caller holds GetBacklogLock() or owns the ring)

// Appends a record; drops as many whole oldest records as needed. `voice` may
// be null (no voice). False, and the ring unchanged, for a record longer than
// the whole ring. A damaged ring (BacklogIsValid false) is emptied first.
bool BacklogAppend(BacklogRing* ring, uint16_t speaker, const char16_t* text, const char* voice,
                   uint16_t portrait);
// Header and words all 0: empty.
void BacklogClear(BacklogRing* ring);
// The number of whole records.
int32_t BacklogCount(const BacklogRing& ring);
// Record n (0 = the oldest): its speaker, portrait and voice-name length; false
// (nothing written) when n is not below the count.
struct BacklogRecordHead {
  uint16_t voice_length = 0;
  uint16_t speaker = 0;
  uint16_t portrait = 0;
};
bool BacklogRecord(const BacklogRing& ring, int32_t n, BacklogRecordHead* head);
// Copies the voice name of record n: at most min(v, size - 1) bytes, then a 0
// byte; the bytes copied. Nothing written (0) when n is not below the count or
// size is 0.
int32_t BacklogCopyVoice(const BacklogRing& ring, int32_t n, char* buffer, uint32_t size);
// Copies the text of record n: at most size - 1 units, then a 0 unit; the units
// copied. Nothing written (0) when n is not below the count or size is 0.
int32_t BacklogCopyText(const BacklogRing& ring, int32_t n, char16_t* buffer, uint32_t size);
// The check of a loaded image: the header words in range and consistent, and
// the records filling exactly the words in use.
bool BacklogIsValid(const BacklogRing& ring);
// The same check, saying what is wrong and in which record (counted from the oldest).
enum class BacklogFault : int32_t {
  kNone = 0,
  kHeaderOutside,   // a header word lies outside the ring
  kHeaderMismatch,  // oldest + used does not come round to write
  kRecordCut,       // the words in use end inside a record's head or before its text
  kVoiceTooLong,    // a voice name runs past the words in use
  kNoTextEnd,       // a text has no 0 word inside the words in use
};
struct BacklogCheck {
  BacklogFault fault = BacklogFault::kNone;
  uint32_t record = 0;
};
BacklogCheck CheckBacklogRing(const BacklogRing& ring);

// --- the two rings of the live save image (nothing without SaveData)

// Held by every function below.
std::mutex& GetBacklogLock();

// Appends a line to story line `line` (0 or 1): the speaker is a PersonTable
// label, looked up now (0 when no row has it); the voice name may be null; the
// portrait code picks the name plate and face icon. False when the line was not
// kept (no save image, a bad line number, a null text or a line longer than the
// ring, which is logged).
bool AddBacklogMessage(int32_t line, const char* speaker_label, const char16_t* text, const char* voice = nullptr,
                       uint16_t portrait = 0);
// The number of records of a story line (0 for a bad line number).
int32_t GetBacklogCount(int32_t line);
// Record n (0 = the oldest) of a story line. The speaker's PersonTable label
// (null when no row has its save number or there is no record n); the portrait
// code and voice-name length (0 without record n).
const char* GetBacklogSpeakerLabel(int32_t line, int32_t n);
uint16_t GetBacklogPortrait(int32_t line, int32_t n);
uint16_t GetBacklogVoiceLength(int32_t line, int32_t n);
// As BacklogCopyVoice and BacklogCopyText on the story line's ring.
int32_t GetBacklogVoice(int32_t line, char* buffer, uint32_t size, int32_t n);
int32_t GetBacklogText(int32_t line, char16_t* buffer, uint32_t size, int32_t n);
// Empties a story line's ring (the title does both when the text language changed).
void ClearBacklog(int32_t line);
