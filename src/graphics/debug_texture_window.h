#pragma once
// Debug viewer windows on textures: a debug window of the kernel's framework
// that shows a texture in its rectangle on the debug overlay. Draw records one
// command into the calling thread's current pass node (the "DEBUG" node
// during the frame end's display drawing) that copies the texture, scaled,
// into that rectangle of the bound colour target. Textures of any colour
// format (block-compressed ones too) show; depth textures show nothing.
#include <cstddef>
#include <cstdint>

#include "kernel/debug/debug_window.h"

class KtD3DResourceTexture2D;
class KtEnv;
struct KtDrawCommand;
struct KtRenderPipeline;

// Payload of a viewer's draw command: the picture and where it goes, in clip
// space (x to the right, y up, -1..1 over the colour target).
struct KtDebugPictureDraw {
  KtD3DResourceTexture2D* texture;
  int32_t point_filter;
  int32_t reserved;
  float left, top, right, bottom;
};
static_assert(sizeof(KtDebugPictureDraw) % 16 == 0, "draw payloads keep 16-byte alignment");

// Copies the payload's texture into its rectangle of colour target 0 (the
// part of the rectangle outside the target is cut off with the matching part
// of the picture); 1 when it copied.
int32_t KtDebugPictureCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);

class Kt2DebugTextureWindow : public KtDebugWindowBase {
 public:
  // The title is not kept (the framework draws no frames). Callers name a
  // texture viewer after the texture (FormatTitle).
  explicit Kt2DebugTextureWindow(const char* title);
  // Gives the texture up through the deferred release: a recorded draw may still read it.
  ~Kt2DebugTextureWindow() override;

  // "<name> - Texture2 Viewer", cut to the buffer; the text written.
  static const char* FormatTitle(char* buffer, size_t size, const char* texture_name);

  // The texture shown; the window holds one reference. Null shows nothing.
  void SetTexture(KtD3DResourceTexture2D* texture);
  KtD3DResourceTexture2D* GetTexture() const { return texture_; }

  // The rectangle in virtual-screen units (1920 x 1080 in this game), before the debug-draw scale.
  void SetRect(float left, float top, float right, float bottom);
  void GetRect(float* left, float* top, float* right, float* bottom) const;
  bool IsOpen() const { return open_; }

  void Open() override { open_ = true; }
  void Close() override { open_ = false; }
  void Update() override {}
  // Records into the calling thread's environment.
  void Draw() override;
  // Moves the rectangle's top-left corner to (x, y), keeping its size.
  void OnMove(int32_t x, int32_t y) override;
  // A new width and height, from the same top-left corner.
  void OnResize(int32_t width, int32_t height) override;

  // The command Draw records, into `env`'s current pass node; false when
  // nothing is drawn (closed, switched off, no texture, no frame memory).
  bool DrawTo(KtEnv* env);

 protected:
  // The texture to draw now.
  virtual KtD3DResourceTexture2D* _ShownTexture() const { return texture_; }

 private:
  KtD3DResourceTexture2D* texture_ = nullptr;
  float rect_[4] = {64.0f, 64.0f, 64.0f + 480.0f, 64.0f + 270.0f};
  bool open_ = true;
};
