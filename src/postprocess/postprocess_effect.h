#pragma once
// `KtPostprocessEffect`: base of the engine's screen effects. An effect holds
// its parameters (one get and one set accessor per parameter, named after the
// label the postprocess debug menu shows) and lists them by label, so the
// debug menu and the tests can read any parameter without knowing the class.
//
// Drawing belongs to the view postprocess chains (the shell), which run an
// effect from a source picture into a destination under a pass node through
// Draw, handing it the targets its kind reads (KtPostprocessDrawInputs) with
// the pass defaults (postprocess_settings.h) set for the view's region. The
// base records nothing; the chain then copies the picture on.
#include <cstddef>
#include <cstdint>
#include <span>

struct KtDrawCommand;
struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;

enum class KtPostprocessParameterType : uint8_t {
  kFloat,  // 32-bit floats
  kInt,    // signed 32-bit integers
  kUint,   // unsigned 32-bit integers (types, downsize levels, cycles)
  kColor,  // packed RGBA8, red in the lowest byte
};

// One parameter as the debug menu lists it: `count` values of `type` at
// `offset` bytes into the effect's parameter block.
struct KtPostprocessParameter {
  const char* label;
  KtPostprocessParameterType type;
  uint8_t count;
  uint16_t offset;
};

// What a chain hands an effect besides its parameters. Work buffers are lent
// for the draw only: the chain gives them back after it.
struct KtPostprocessDrawInputs {
  static constexpr int32_t kWorkCapacity = 4;
  KtRenderTarget* source = nullptr;
  KtRenderTarget* destination = nullptr;
  // The current depth target (the depth effects, fogs, god-rays).
  KtRenderTarget* depth = nullptr;
  // The postprocess server's high-luminance target (bloom, glare).
  KtRenderTarget* high_luminance = nullptr;
  // Depth of field: three at a quarter of the scene; the NDR bloom: four at a half to a sixteenth.
  KtRenderTarget* work[kWorkCapacity] = {};
  int32_t work_count = 0;
  // The heat shimmer's distortion texture, the NDR bloom's texture (texture items).
  const void* texture = nullptr;
  // The touch filter's current target.
  KtRenderTarget* touch_target = nullptr;
  float weight = 1.0f;
  // The clip distances the depth target was drawn with (the depth of field
  // reads distances from it); 0 when the chain does not know them.
  float near_clip = 0.0f;
  float far_clip = 0.0f;
};

class KtPostprocessEffect {
 public:
  explicit KtPostprocessEffect(const char* name) : name_(name) {}
  virtual ~KtPostprocessEffect() = default;
  KtPostprocessEffect(const KtPostprocessEffect&) = delete;
  KtPostprocessEffect& operator=(const KtPostprocessEffect&) = delete;

  const char* name() const { return name_; }

  // The parameters in debug-menu order.
  virtual std::span<const KtPostprocessParameter> Parameters() const = 0;
  const KtPostprocessParameter* FindParameter(const char* label) const;
  // Copies up to `capacity` values of the parameter labelled `label` into
  // `values` (every type widens to double exactly); the parameter's value
  // count, or -1 when the effect has no such label.
  int32_t ReadParameter(const char* label, double* values, int32_t capacity) const;
  // Copies `count` raw 4-byte words starting `first` values into the
  // parameter labelled `label`; the run may go on into the parameters laid
  // out after it (a group the debug menu lists under several labels). False,
  // copying nothing, for an unknown label or a word outside every parameter.
  bool ReadWords(const char* label, int32_t first, int32_t count, uint32_t* words) const;

  // Takes its parameters from a preset record's data (`size` bytes, the
  // effect's parameter block as stored); false, keeping the defaults, when
  // the effect reads no data or the record is too short for its block.
  virtual bool ReadParameterData(const uint8_t* /*data*/, size_t /*size*/) { return false; }

  // Records the effect from `inputs.source` into `inputs.destination` at
  // `node`; null when nothing was recorded (the base draws nothing).
  virtual KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs);

 protected:
  // Start of the block the parameters' offsets count from.
  virtual const void* ParameterBlock() const = 0;

 private:
  const char* name_;
};

// Copies a group of values (the group setters of the effects).
inline void KtPostprocessCopyFloats(float* to, const float* from, int32_t count) {
  for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

// Entry of a parameter list: `member` names a field of the effect's parameter
// struct `P`; arrays count their elements.
#define KT_POSTPROCESS_PARAMETER(P, label, type, count, member) \
  KtPostprocessParameter { label, KtPostprocessParameterType::type, count, uint16_t(offsetof(P, member)) }
