#pragma once
// What the closing-argument comic works on, handed in by its owner: the
// flash slots of its screen (ClimaxComicFlash), everything else it reads
// or drives (ClimaxComicHost: the save's gauges, skills and phase record,
// sound, the story, screen effects, the start cut-in) and the player's
// hands of one frame (ClimaxComicInput). The bases do nothing: slots load
// at once and every animation has ended, so a comic stepped on them alone
// runs its set-up to the end; tests record the calls by deriving.
#include <cstdint>

struct TrialPhaseRecord;

// The comic's 27 slots by their number (0-26) in the screen's table.
class ClimaxComicFlash {
 public:
  virtual ~ClimaxComicFlash() = default;
  // ---- Loading
  virtual void Load(int32_t /*slot*/, const char* /*package*/) {}
  // A second player of `source`'s package (the replay's page copy).
  virtual void CreateCopy(int32_t /*slot*/, int32_t /*source*/, const char* /*name*/) {}
  virtual int32_t IsLoaded(int32_t /*slot*/) { return 1; }
  virtual int32_t IsFailed(int32_t /*slot*/) { return 0; }
  // A loaded slot made ready: its priority, drawn in 3D (depth test off, no
  // 3D rotation of its own) and with scissor clip masks.
  virtual void SetUp(int32_t /*slot*/, int32_t /*priority*/, int32_t /*in_3d*/, int32_t /*clip*/) {}
  virtual void Release(int32_t /*slot*/) {}
  // The piece pictures: "koma_CC_NN.srd" by piece, "koma_999.srd" locked.
  virtual void LoadPieces(const char* /*package*/, int32_t /*chapter*/, int32_t /*count*/) {}
  virtual int32_t ArePiecesLoaded() { return 1; }
  virtual int32_t ArePiecesFailed() { return 0; }
  virtual void ReleasePieces() {}

  // ---- Playing
  virtual void Play(int32_t /*slot*/, const char* /*label*/) {}
  virtual int32_t IsPlayEnd(int32_t /*slot*/) { return 1; }
  virtual void Play3D(int32_t /*slot*/, const char* /*label*/) {}
  virtual int32_t Is3DEnd(int32_t /*slot*/) { return 1; }
  virtual void SetPosition(int32_t /*slot*/, float /*x*/, float /*y*/) {}
  virtual void SetScale(int32_t /*slot*/, float /*x*/, float /*y*/) {}
  virtual void SetRotation(int32_t /*slot*/, float /*degrees*/) {}
  virtual void SetPriority(int32_t /*slot*/, int32_t /*priority*/) {}
  virtual void SetLayer(int32_t /*slot*/, int32_t /*layer*/) {}
  virtual void TextureRemap(int32_t /*slot*/, int32_t /*index*/, int32_t /*kind*/, int32_t /*source*/) {}

  // ---- Parts
  virtual void ShowPart(int32_t /*slot*/, const char* /*part*/, int32_t /*visible*/) {}
  virtual void SetPartPosition(int32_t /*slot*/, const char* /*part*/, float /*x*/, float /*y*/) {}
  // A picture of the slot's own texture list, by name.
  virtual void SetPartPicture(int32_t /*slot*/, const char* /*part*/, const char* /*picture*/) {}
  // A button glyph picture of the font manager.
  virtual void SetPartGlyph(int32_t /*slot*/, const char* /*part*/, int32_t /*glyph*/) {}
  // A piece's picture; -1 the locked piece's.
  virtual void SetPartPiece(int32_t /*slot*/, const char* /*part*/, int32_t /*piece*/) {}
  // The slot's text under a dictionary key (null: none).
  virtual void SetText(int32_t /*slot*/, const char* /*key*/, const char16_t* /*text*/) {}

  // A point of a page slot's plane on the 1920 x 1080 virtual screen, through
  // the slot's 3D placement and view 0's camera; false while it is not ready.
  virtual bool Project(int32_t /*slot*/, float x, float y, float out[2]) {
    out[0] = x;
    out[1] = y;
    return true;
  }
};

class ClimaxComicHost {
 public:
  virtual ~ClimaxComicHost();
  // ---- The save
  virtual int32_t ChapterNumber() { return 1; }  // the current chapter's save number
  virtual int32_t GetVoice() { return 10000; }
  virtual void SubVoice(int32_t /*damage*/) {}
  virtual int32_t GetMaxVoice() { return 10000; }
  virtual int32_t FirstDifficulty() { return 1; }
  virtual int32_t SecondDifficulty() { return 1; }
  // An equipped skill's change value; -1 when it is not equipped.
  virtual int32_t SkillChange(const char* /*skill*/) { return -1; }
  // The record of the trial controller's current phase (never null).
  virtual TrialPhaseRecord* PhaseRecord();
  virtual int32_t Random31() { return 0; }
  // "JP", "US" ... of the text language.
  virtual const char* LanguageWord() { return "US"; }
  // Line 6 of "Adventure" with its digit tag filled by `count`, into `out`.
  virtual void LockText(int32_t /*count*/, char16_t* out, int32_t capacity) {
    if (capacity > 0) out[0] = u'\0';
  }

  // ---- The comic's data: the file of "wrd_data/climax_data.ktc" into
  // `out` (`size` set): 1 loaded, 0 still loading, -1 it never will.
  virtual int32_t LoadData(const char* /*file*/, uint8_t* /*out*/, int32_t /*capacity*/, int32_t* size) {
    *size = 0;
    return -1;
  }
  virtual void ReleaseData() {}

  // ---- Sound
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void PlayVoice(const char* /*cue*/) {}
  virtual void PlayBgm(const char* /*cue*/, float /*volume*/) {}

  // ---- The trial controller and the story
  virtual int32_t HeroVariant() { return 0; }
  virtual void SetReplay(int32_t /*on*/) {}
  // The continue flag: 1 once, when the scene the replay started has ended.
  virtual int32_t TakeSceneDone() { return 1; }
  virtual void JumpToNumberLabel(int32_t /*number*/) {}
  // The story's error line: the comic could not go on.
  virtual void StoryError(const char* /*line*/) {}
  // What the player can now do, for scripted input to wait on.
  virtual void Report(const char* /*event*/) {}

  // ---- Screen
  virtual void HideLoadingScreen() {}
  virtual void ResetCamera() {}
  // Direction 0 in, 1 out to black; speed in 60ths per frame.
  virtual void StartFade(int32_t /*direction*/, float /*speed*/) {}
  virtual int32_t IsFading() { return 0; }
  virtual void ClearCrash() {}
  virtual int32_t IsCrashReady() { return 1; }
  virtual void StartCrash(int32_t /*pattern*/, float /*x*/, float /*y*/) {}
  virtual void RequestCapture() {}
  virtual int32_t IsCaptureDone() { return 1; }

  // ---- The start cut-in (a minigame break overlay)
  virtual void LoadStartCutin(const char* /*package*/) {}
  virtual void StepStartCutin() {}
  virtual int32_t IsStartCutinFinished() { return 1; }
  virtual void PlayStartCutinOut() {}
  virtual void ReleaseStartCutin() {}
};

// The player's hands in one frame.
struct ClimaxComicInput {
  float cursor_move[2] = {};  // the cursor axes, -1..1
  int32_t shelf_right = 0;    // right with repeat, or the wheel forward
  int32_t shelf_left = 0;     // left with repeat, or the wheel backward
  int32_t shelf_up = 0;       // D-pad up with repeat
  int32_t shelf_down = 0;     // D-pad down with repeat
  int32_t page_prev = 0;      // left shoulder with repeat: turns forward
  int32_t page_next = 0;      // right shoulder with repeat: turns back
  int32_t place = 0;          // button Y pressed
  int32_t enlarge = 0;        // button X held
};
