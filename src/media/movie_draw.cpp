// The movie's picture: a full-screen quad of the current frame's texture,
// drawn with the movie shaders (vertex 64, pixel 46: limited-range BT.601 to
// RGB). The frame is converted into the texture when the draw command runs
// on the video thread, so a frame never shown is never converted.
#include <cstring>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/d3d_resource.h"
#include "graphics/draw_command.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "graphics/video_resource_manager.h"
#include "kernel/dynamic_packet.h"
#include "kernel/game_server.h"
#include "media/movie.h"
#include "media/movie_converter.h"
#include "media/movie_textures.h"
#include "resource/builtin_shader.h"
#include "resource/texture.h"

namespace {

constexpr uint32_t kTextureFormat = 1;  // 32-bit BGRA
constexpr int32_t kVertexShaderMovie = 64;
constexpr int32_t kPixelShaderMovie = 46;
constexpr int32_t kQuad = 8;
constexpr int32_t kCompareAlways = 7;

// The draw command's payload: what the upload needs when the command runs.
struct MovieUpload {
  const platform::MovieFrameBuffer* frame;
  Kt2Texture* texture;
  uint8_t* texels;
  uint32_t pitch;
};

int32_t UploadAndDraw(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload) {
  if (command != nullptr && command->payload_size >= sizeof(MovieUpload)) {
    MovieUpload upload;
    std::memcpy(&upload, command->payload(), sizeof(upload));
    const platform::MovieFrameBuffer& frame = *upload.frame;
    KtMovieConvertYuy2({upload.texels, static_cast<int32_t>(upload.pitch), frame.bytes.data(), frame.stride,
                        frame.width, frame.height});
    KtDrawExecutor& executor = KtDrawGetExecutor();
    KtD3DResourceTexture2D* device = upload.texture->GetDeviceTexture();
    if (executor.context() != nullptr && device != nullptr && device->GetTexture() != nullptr)
      executor.context()->UpdateTexture(device->GetTexture(), 0, nullptr, upload.texels, upload.pitch);
  }
  return KtEngineDefaultDrawCallback(command, pipeline, payload);
}

void DeleteTexture(void* texture) { delete static_cast<Kt2Texture*>(texture); }

}  // namespace

uint32_t KtMovieTextures::PitchFor(int32_t width) {
  const uint32_t bytes = static_cast<uint32_t>(width > 0 ? width : 0) * 4u;
  return (bytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
}

KtMovieTextures::KtMovieTextures(int32_t width, int32_t height) : pitch_(PitchFor(width)) {
  if (width <= 0 || height <= 0) return;
  ok_ = true;
  for (int32_t i = 0; i < kCount; ++i) {
    texels_[i].assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
    textures_[i] = new Kt2Texture();
    ok_ = textures_[i]->CreateFromMemory("movie", kTextureFormat, texels_[i].data(),
                                        static_cast<uint32_t>(texels_[i].size()), static_cast<uint32_t>(width),
                                        static_cast<uint32_t>(height), pitch_, 0, 1) &&
          ok_;
  }
}

KtMovieTextures::~KtMovieTextures() {
  KtVideoResourceManager* manager = KtVideoResourceManager::GetInstance();
  for (Kt2Texture* texture : textures_) {
    if (texture == nullptr) continue;
    if (manager != nullptr) {
      manager->ReleaseObject(texture, &DeleteTexture);
    } else {
      delete texture;
    }
  }
}

void KtMovie::Draw(KtPassNode* camera, float sort_key, KtRenderTarget* target) {
  KtGameServer* server = KtGameServer::GetInstance();
  DrawOn(server != nullptr ? server->main_env() : nullptr, camera, sort_key, target);
}

void KtMovie::DrawOn(KtEnv* env, KtPassNode* camera, float sort_key, KtRenderTarget* target) {
  if (!IsShowing()) return;
  if (textures_ == nullptr) textures_ = std::make_unique<KtMovieTextures>(width_, height_);
  if (!textures_->ok()) return;
  if (env == nullptr || env->packet() == nullptr || camera == nullptr) return;
  struct Vertex {
    float x, y, z, u, v;
  };
  auto* vertices = static_cast<Vertex*>(env->packet()->Alloc(4 * sizeof(Vertex)));
  if (vertices == nullptr) return;
  const float u = this->u(), v = this->v();
  vertices[0] = {-1, 1, 0, 0, 0};
  vertices[1] = {1, 1, 0, u, 0};
  vertices[2] = {1, -1, 0, u, v};
  vertices[3] = {-1, -1, 0, 0, v};
  env->PushState();
  env->ResetFixedState();
  if (target != nullptr) env->SetRenderTarget(kKtRenderTargetColor0, target);
  env->SetVertexShader(GetBuiltinVertexShader(kVertexShaderMovie));
  env->SetPixelShader(GetBuiltinPixelShader(kPixelShaderMovie));
  env->SetTexture(0, textures_->texture(current_));
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  env->SetDrawCallback(&UploadAndDraw);
  env->SetDepthTest(0, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetVertexDeclaration(GetVertexDeclarationP3T());
  env->SetPrimitive(0, kQuad, 0, 0);
  env->SetVertexStream(0, vertices, sizeof(Vertex), 4);
  if (KtDrawCommand* command = env->AddDrawCommand(camera, sort_key, sizeof(MovieUpload))) {
    const MovieUpload upload{&ring_[current_], textures_->texture(current_), textures_->texels(current_),
                             textures_->pitch()};
    std::memcpy(command->payload(), &upload, sizeof(upload));
  }
  env->PopState();
}
