#pragma once
// TheoryArmingResource: the argument battle's packages: the stage package
// ("flash/trial/program/riron_stage<N>/riron_stage<N>.ktc", the corridor
// textures) and the font packages 19, 18 and 29 of the text language. Each
// request steps 1 requested, 2 sent, 3 loading, 4 loaded, 5 done.
#include <cstdint>

class TheoryArmingHost;

class TheoryArmingResource {
 public:
  enum Package : int32_t { kFont19 = 0, kFont18 = 1, kStage = 2, kFont29 = 3, kPackages = 4 };

  explicit TheoryArmingResource(TheoryArmingHost& host) : host_(host) {}
  ~TheoryArmingResource() { Release(); }
  TheoryArmingResource(const TheoryArmingResource&) = delete;
  TheoryArmingResource& operator=(const TheoryArmingResource&) = delete;

  // Stage index 0-5.
  void RequestStage(int32_t stage_index);
  void RequestFont19() { _Request(kFont19); }
  void RequestFont18() { _Request(kFont18); }
  void RequestFont29() { _Request(kFont29); }
  // One of the three font packages.
  void RequestFont(Package font) {
    if (font != kStage) _Request(font);
  }
  void Step();
  bool IsReady(int32_t package) const;
  bool IsStageReady() const { return IsReady(kStage); }
  // A requested package that failed to load.
  bool HasFailed() const;
  // The package path of a request ("" before it).
  const char* GetPath(int32_t package) const;
  void Release();

 private:
  void _Request(int32_t package);

  TheoryArmingHost& host_;
  int32_t states_[kPackages] = {};
  bool sent_[kPackages] = {};
  int32_t stage_index_ = 0;
  char paths_[kPackages][80] = {};
};
