#pragma once
// The full-screen fade: fades the picture out to a colour and back in. The
// logic thread starts a fade and reads the running word; the fade advances
// once per logic frame (Update, from the per-frame 2D services) by the speed
// in units of 60, so speed 2 takes 30 frames and speed 60 one frame.
//
// The fade's level (0 clear, 1 fully covered) reaches the picture as its
// cover: each update hands the cover to the window thread with the logic
// frame (a posted command), and the frame's end lays it over the finished
// frame (the shell's fade pass). A fade-out that has ended stays covered
// until a fade in.
#include <cstdint>

// What the fade lays over the finished frame: a colour at a coverage, or the
// cross-fade's captured still with the colour added as a tint.
struct FadeScreenCover {
  float color[3] = {};
  float coverage = 0.0f;  // 0 clear (nothing drawn), 1 fully covered
  int32_t still = 0;      // 1: the cross-fade's still under the tint
  bool operator==(const FadeScreenCover&) const = default;
};

// Where the cross-fade's still picture comes from: the game server's screen
// capture (installed by the program at start-up). Without one the capture
// counts as taken at once.
class FadeScreenCapture {
 public:
  virtual ~FadeScreenCapture() = default;
  // Posts a capture of the screen as displayed.
  virtual void RequestCapture() = 0;
  // True once the capture requested last is complete.
  virtual bool IsCaptureDone() const = 0;
};

class FadeScreenManager {
 public:
  enum Direction : int32_t { kIn = 0, kOut = 1 };
  enum Kind : int32_t { kBlack = 0, kWhite = 1, kRed = 2, kCrossFade = 3 };

  // The one manager; it exists for the whole program.
  static FadeScreenManager* GetInstance();

  // Starts a fade in (to clear) or out (to covered) of the kind at the speed;
  // it runs from the level the direction starts at, a fade-out over a screen
  // that a fade-out covers from the level it has. A speed of 0 or less
  // finishes at the next update.
  void Start(int32_t direction, int32_t kind, float speed);
  // When the current fade is a fade-out: runs it again from the start at the speed.
  void RestartFadeOut(float speed);
  // When the screen is faded out: fades back in at the speed.
  void FadeIn(float speed);

  // One logic frame.
  void Update();

  // Not 0 while a fade runs.
  int32_t IsFading() const { return running_; }
  float level() const { return level_; }
  int32_t direction() const { return direction_; }
  int32_t kind() const { return kind_; }

  // Back to clear with no fade (tests and a new program run).
  void Reset();

  // ---- The cover
  // The cover of the current kind and level (logic thread): black, white,
  // red, the cross-fade's still; the special kinds (4, 5) cover in black.
  FadeScreenCover GetCover() const;
  // The cover the window thread draws: the one the last update handed over
  // (window thread; clear until one came).
  static FadeScreenCover GetShownCover();

  // ---- Cross-fades from a captured screen
  // The capture service (null: none; captures complete at once).
  static void SetCapture(FadeScreenCapture* capture);
  // Takes a still of the screen for a later cross-fade (the capture completes
  // on the window thread).
  void StartCrossFade();
  // True once the still asked for by StartCrossFade is complete.
  bool IsCaptured() const;
  // Cross-fades from the still, tinted with the colour (0-1 each) and the
  // blend option, at the speed; `direction_flag` 1 fades the still away.
  void StartColorCrossFade(float r, float g, float b, float a, int32_t blend, float speed, int32_t direction_flag);
  int32_t capture_requests() const { return capture_requests_; }
  int32_t blend() const { return blend_; }
  const float* color() const { return color_; }
  float speed() const { return speed_; }

 private:
  int32_t capture_requests_ = 0;
  int32_t capture_pending_ = 0;
  int32_t blend_ = 0;
  float color_[4] = {};
  int32_t running_ = 0;
  int32_t direction_ = kIn;
  int32_t kind_ = kBlack;
  float speed_ = 0.0f;
  float level_ = 0.0f;
  FadeScreenCover posted_;  // the cover handed over last (logic thread)

  // Hands the cover to the window thread when it differs from the one handed last.
  void _PostCover();
};
