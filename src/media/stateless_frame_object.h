#pragma once
// A one-byte object with an empty per-frame hook: start-up creates it and the
// logic frame steps it, so that the hook has an owner where later per-frame
// work of this kind can go. It holds nothing and does nothing yet.
class StatelessFrameObject {
 public:
  static StatelessFrameObject* Create();  // once; later calls return the same object
  static StatelessFrameObject* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Once per logic frame, from the logic thread's frame wait.
  void Update() {}

 private:
  StatelessFrameObject() = default;
};
