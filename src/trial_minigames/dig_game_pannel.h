#pragma once
// The dig kit's grid: cols x rows square pieces of up to six colours over the
// pictures of a dig game, with the rules of removal (a same-coloured group of
// two or more, or a single break), the colour advance of the pieces bordering
// a removed group, undo, the selection frame, the concentration glow, the
// crack mark and the closing explosion. The colouring is computed by a job on
// a low-class worker while the logic thread polls. Every piece has a drawing
// task on the window thread (dig_piece_task.h), reached only through posted
// commands.
//
// Cells of 80 x 80 virtual pixels, the grid centred on the 1920 x 1080 screen
// and raised by 20; cells are addressed (column, row), pieces stored row-major.
//
// Step states: 0 idle, 1 set up, 2 start the job and the draw task, 3 waiting
// for the draw task (then the piece tasks), 4 waiting for the job, 5 and 6
// running, 7 finishing. The owner calls Setup, Step until IsIdle, Start, then
// Step and Update every frame with its operations in between, Finish, and
// Step until IsIdle again.
#include <cstdint>

#include "kernel/job.h"
#include "kernel/random.h"
#include "trial_minigames/dig_effect_pool.h"
#include "trial_minigames/dig_kit_host.h"
#include "trial_minigames/minigame_task_slot.h"
#include "trial_minigames/piece_colors_table.h"

class DigGameDraw;
class DigGamePieceTask;
class FlashSlots;
class Kt2PixelShader;
class Kt2ResourceFile;

// Display states of a piece.
enum DigPieceState : int32_t {
  kDigPieceNone = 0,
  kDigPieceNormal = 1,
  kDigPieceHighlighted = 2,
  kDigPieceRemovable = 3,  // the concentration glow
  kDigPieceFlying = 4,
  kDigPieceVanishing = 5,
  kDigPieceGone = 6,
  kDigPieceRestoring = 7,
};

// Selection-frame bits: one per neighbour that belongs to the same marked group.
enum : int32_t {
  kDigFrameUpLeft = 0x01,
  kDigFrameUp = 0x02,
  kDigFrameUpRight = 0x04,
  kDigFrameLeft = 0x08,
  kDigFrameMember = 0x10,
  kDigFrameRight = 0x20,
  kDigFrameDownLeft = 0x40,
  kDigFrameDown = 0x80,
  kDigFrameDownRight = 0x100,
};

struct DigGamePiece {
  DigGamePieceTask* task = nullptr;  // written by the creation and kill commands
  int32_t task_state = 0;            // 0 idle, 1-3 creating, 4 first post, 5 posting, 6 dying
  int32_t frame_counter = 0;
  float alpha = 0.0f;
  int32_t display_state = kDigPieceNone;
  int32_t colour = 0;
  int32_t flags = 0;
  int32_t crack = 0;
  int32_t shake = 0;
  float shake_time = 0.0f;
  float last_dt = 0.0f;
  DigGamePiece* next = nullptr;

  bool IsRemoved() const { return display_state == kDigPieceVanishing || display_state == kDigPieceGone; }
};

class DigGamePannel {
 public:
  static constexpr float kCellSize = 80.0f;
  static constexpr int32_t kMaxCells = 1024;  // what the picture maps hold
  static constexpr int32_t kMaxColours = 6;
  static constexpr int32_t kMaxCrack = 4;  // crack textures end where the masks begin

  enum State : int32_t {
    kIdle = 0,
    kSetUp = 1,
    kStartJobs = 2,
    kWaitDrawTask = 3,
    kWaitJob = 4,
    kStarting = 5,
    kRunning = 6,
    kFinishing = 7,
  };

  DigGamePannel(DigKitHost& host, FlashSlots& flash);
  ~DigGamePannel();
  DigGamePannel(const DigGamePannel&) = delete;
  DigGamePannel& operator=(const DigGamePannel&) = delete;

  // False, with nothing set up, for a colour count outside 1-6 or a grid
  // outside 1 x 1 to 1024 cells.
  bool Setup(int32_t cols, int32_t rows, int32_t colour_count, const DigEffectFlash& effect);
  void Step();
  bool IsIdle() const;
  // Starts the piece tasks with the piece textures and the colour table
  // ("piece_colors.dat", read here once for every piece).
  void Start(Kt2ResourceFile* pieces, const void* colour_table, size_t colour_table_size, int32_t style);
  void Update(float dt);
  void Finish();

  int32_t ColumnAt(float x) const;
  int32_t RowAt(float y) const;
  bool IsValidCell(int32_t c, int32_t r) const { return c >= 0 && c < cols_ && r >= 0 && r < rows_; }
  bool IsPresent(int32_t c, int32_t r) const;
  bool CanRemove(int32_t c, int32_t r) const;
  int32_t Remove(int32_t c, int32_t r);
  void Break(int32_t c, int32_t r, int32_t kind);
  bool Undo();
  void ClearUndo() { undo_count_ = 0; }
  void Select(int32_t c, int32_t r);
  void ClearSelection();
  void MarkRemovable();
  void ClearRemovable();
  // The level is capped at 4; a cell outside the grid only clears the old mark.
  void SetCrack(int32_t c, int32_t r, int32_t level);
  void ClearCrack();
  bool Highlight(int32_t c, int32_t r);
  // A cell outside the grid sends nothing flying.
  void Explode(int32_t c, int32_t r);

  int32_t GetState() const { return state_; }
  int32_t GetCols() const { return cols_; }
  int32_t GetRows() const { return rows_; }
  int32_t GetColourCount() const { return colour_count_; }
  float GetOriginX() const { return origin_x_; }
  float GetOriginY() const { return origin_y_; }
  int32_t GetUndoCount() const { return undo_count_; }
  // Null outside the grid.
  const DigGamePiece* PieceAt(int32_t c, int32_t r) const {
    return IsValidCell(c, r) ? &pieces_[c + r * cols_] : nullptr;
  }
  DigGamePiece* PieceAt(int32_t c, int32_t r) { return IsValidCell(c, r) ? &pieces_[c + r * cols_] : nullptr; }
  const DigGamePiece* GetSelected() const { return selected_; }
  const DigGamePiece* GetCracked() const { return cracked_; }
  DigGameDraw* GetDrawTask() const { return draw_.Get(); }
  const DigGameEffectPool& GetEffects() const { return effects_; }
  // Tests and the owner's start: the colours at once on the calling thread.
  void ArrangeNow();

 private:
  class ArrangeJob : public KtJob {
   public:
    ArrangeJob() : KtJob("DigGamePannelArrangeJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
    ~ArrangeJob() override { Wait(1); }
    void Execute() override;
    DigGamePannel* panel = nullptr;
    KtRandom random{};
  };

  void _Arrange(KtRandom* random);
  int32_t _IndexOf(const DigGamePiece* p) const { return int32_t(p - pieces_); }
  void _Append(DigGamePiece** head, DigGamePiece* p);
  void _Neighbours(DigGamePiece* p, DigGamePiece* (&out)[4], int32_t* count);
  void _MarkGroup(DigGamePiece* start);
  void _ClearFlags();
  void _AdvanceColours(DigGamePiece* border, int32_t step);
  void _PlayEffect(uint32_t label, int32_t c, int32_t r);
  void _StepPieceTasks();
  void _PostDisplay(DigGamePiece& p, float dt);
  void _Release();

  DigKitHost& host_;
  FlashSlots& flash_;
  // The draw task's slot (a cell from Setup on), written by the creation and
  // kill commands. Like the pieces (whose task pointers the commands write
  // too) its cell goes back by a command run after every one queued before
  // the release.
  MinigameTaskSlot<DigGameDraw> draw_{MinigameTaskSlot<DigGameDraw>::kEmpty};
  int32_t state_ = kIdle;
  ArrangeJob job_;
  DigGameEffectPool effects_;
  Kt2PixelShader* shader_ = nullptr;
  int32_t cols_ = 0, rows_ = 0;
  int32_t colour_count_ = 0;
  DigGamePiece* pieces_ = nullptr;
  DigGamePiece* cracked_ = nullptr;
  DigGamePiece* selected_ = nullptr;
  int32_t undo_count_ = 0;
  int32_t* undo_columns_ = nullptr;
  int32_t* undo_rows_ = nullptr;
  DigGamePiece* group_list_ = nullptr;
  DigGamePiece* border_list_ = nullptr;
  float origin_x_ = 0.0f, origin_y_ = 0.0f;
};
