#pragma once
// The object models of the 3D stages: ObjModelManager holds 100 slots, each
// an ObjModel standing for one object of the stage's object table (a part of
// the stage model the player can look at, select and bump into). The story
// creates them, switches their select, draw and collision values and starts
// their reactions; the restore of a continued game marks the objects that
// FinishRestore then brings back.
//
// Logic thread only; the stage nodes they enable come with the model renderer.
#include <cstdint>
#include <vector>

#include "kernel/lazy_singleton.h"

struct Kt2ModelSceneTreeNode;

class ObjModel {
 public:
  int32_t GetObjectId() const { return object_id_; }
  bool IsActive() const { return active_; }
  bool IsReleasing() const { return releasing_; }

  // Select, draw and collision values (each ignored when unchanged); the
  // stage nodes of the object are enabled while draw and collision are set.
  void SetActive(int32_t value);
  void SetBgPartEnabled(int32_t value);
  void SetCollision(int32_t value);
  int32_t GetSelectValue() const { return select_; }
  int32_t GetDrawValue() const { return draw_; }
  int32_t GetCollisionValue() const { return collision_; }
  bool AreStageNodesEnabled() const { return draw_ != 0 && collision_ != 0; }
  // Each change of a value that reached the stage nodes.
  int32_t GetApplyCount() const { return apply_count_; }

  // Resets the reaction state and starts reaction n; the dead reaction is the
  // one the object's own data holds.
  void StartReaction(int32_t n);
  void StartDeadReaction();
  static constexpr int32_t kDeadReaction = -2;
  int32_t GetReaction() const { return reaction_; }  // -1 none

  // Written directly by the story.
  int32_t first_model_value = 0;
  int32_t value_a = 0;
  int32_t value_b = 0;
  int32_t linked_object = -1;

  // ---- The stage nodes the object stands for, found by name in its owner's
  // model (-1 the stage model, 0-29 stage object n): what the stage
  // collision switches by name (BgModel::SetObjectCollision). The nodes are
  // the owner model's; the list goes with the object.
  void SetBgNodes(int32_t owner, const Kt2ModelSceneTreeNode* const* nodes, int32_t count) {
    bg_owner_ = owner;
    bg_nodes_.assign(nodes, nodes + (nodes != nullptr && count > 0 ? count : 0));
  }
  int32_t GetBgOwner() const { return bg_owner_; }
  const Kt2ModelSceneTreeNode* const* GetBgNodes() const { return bg_nodes_.empty() ? nullptr : bg_nodes_.data(); }
  int32_t GetBgNodeCount() const { return int32_t(bg_nodes_.size()); }

  // ---- The adventure scene's side: the medal reaction (values a, b, c, the
  // form 1 or 2 and its value; shows the object), the shown and event words,
  // and the taken word the adventure UI sets once the player picked it up.
  struct Reaction {
    int32_t a = 0, b = 0, c = 0, form = 0, form_value = 0;
  };
  void SetReaction(int32_t a, int32_t b, int32_t c, int32_t form, int32_t form_value) {
    medal_reaction = {a, b, c, form, form_value};
    shown = 1;
  }
  Reaction medal_reaction;
  int32_t shown = 1;
  int32_t event_word = 0;
  int32_t taken = 0;

  // ---- The courtroom's side: an object that is a character's stand has its
  // seat number (0-16), the stage object it moves in the ring layout (-1
  // none) and its position; the free layout puts it into mode 3, where the
  // world moves it as an object of its own.
  void SetMode(int32_t value) { mode = value; }
  int32_t seat = 0;
  int32_t stage_object = -1;
  float position[3] = {};
  int32_t mode = 0;

 private:
  friend class ObjModelManager;
  void _Reset(int32_t object_id);

  int32_t object_id_ = -1;
  bool active_ = false;
  bool releasing_ = false;
  int32_t select_ = 0;
  int32_t draw_ = 0;
  int32_t collision_ = 0;
  int32_t apply_count_ = 0;
  int32_t reaction_ = -1;
  int32_t bg_owner_ = -1;
  std::vector<const Kt2ModelSceneTreeNode*> bg_nodes_;
};

class ObjModelManager : public KtLazySingleton<ObjModelManager> {
 public:
  static constexpr const char* kSingletonName = "ObjModelManager";
  static constexpr int32_t kSlotCount = 100;

  // Creates the object's model in the slot, or with slot -1 in the first free
  // one: the slot, or -1 when none is free, the slot is out of range or taken
  // by another object. An object that has a model keeps it (its slot).
  int32_t CreateObject(int32_t object_id, int32_t slot);
  // The active model of the object, or null.
  ObjModel* FindObject(int32_t object_id);
  ObjModel* GetSlot(int32_t slot);  // null outside 0-99
  int32_t GetActiveCount() const;
  // Every active model that is not being released is asked to release
  // itself; the next Update frees them.
  void ReleaseAll();
  bool AreAllReleased() const;

  // The restore's marks: FinishRestore creates the model of every marked
  // object that has none, makes it active and clears the marks.
  void MarkForRestore(int32_t object_id);
  void FinishRestore();

  void Update();

 private:
  friend class KtLazySingleton<ObjModelManager>;
  ObjModelManager() = default;
  ObjModel slots_[kSlotCount];
  bool restore_marks_[kSlotCount] = {};
};
