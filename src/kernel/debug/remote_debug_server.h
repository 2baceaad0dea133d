#pragma once
// The server end of the remote debug connection. The connection is never
// opened in this engine: every operation does nothing and reports 0, and no
// instance is ever registered, so senders find none.
#include <cstdint>

class KtDebugRemoteData;

class KtDebugRemoteServer {
 public:
  KtDebugRemoteServer() = default;
  virtual ~KtDebugRemoteServer() = default;
  KtDebugRemoteServer(const KtDebugRemoteServer&) = delete;
  KtDebugRemoteServer& operator=(const KtDebugRemoteServer&) = delete;

  // The registered server; nothing registers one, so it is always null.
  static KtDebugRemoteServer* GetInstance() { return instance_; }
  // Passes a 16-character command code (two words, first character in the most
  // significant byte) to the server when there is one; 0 either way.
  static int32_t SendCommand(uint64_t word0, uint64_t word1);

  // Connection operations: inert.
  int32_t Open(const char*, int32_t) { return 0; }
  void Close() {}
  int32_t Step() { return 0; }
  int32_t IsConnected() const { return 0; }
  int32_t Send(const KtDebugRemoteData*) { return 0; }
  int32_t SendBytes(const void*, int32_t) { return 0; }
  int32_t Receive(KtDebugRemoteData*) { return 0; }
  int32_t Command(uint64_t, uint64_t) { return 0; }

  // The stored fields, for the viewer's side; all stay as constructed.
  uint64_t word(int32_t i) const { return i == 0 ? word0_ : word1_; }
  float float_value() const { return float_value_; }
  int32_t value(int32_t i) const { return i == 0 ? value0_ : value1_; }

 private:
  static KtDebugRemoteServer* instance_;

  uint64_t word0_ = 0;
  uint64_t word1_ = 0;
  float float_value_ = 10.0f;  // its meaning belongs to the viewer
  int32_t value0_ = 0;
  int32_t value1_ = 0;
};
