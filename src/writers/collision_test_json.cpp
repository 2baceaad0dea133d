#include "writers/collision_test_json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "writers/collision_description.h"
#include "writers/collision_narrow_statements.h"

namespace {

using collision_description::ShapeKind;

// A JSON value; objects keep their keys in order (a repeated key refused).
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  // An object's members in order: keys[i] names values[i]. (Two vectors: a
  // vector may hold the type it is a member of, a pair may not.)
  std::vector<std::string> keys;
  std::vector<JsonValue> values;

  const JsonValue* Member(const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool Read(JsonValue* out, std::string* error) {
    if (!Value(out, 0, error)) return false;
    Space();
    if (at_ != text_.size()) return Fail(error, "text after the JSON value");
    return true;
  }

 private:
  static constexpr int kMaxDepth = 32;

  bool Fail(std::string* error, const std::string& reason) {
    *error = reason + " (at byte " + std::to_string(at_) + ")";
    return false;
  }
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Word(const char* word) {
    const std::string_view w(word);
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue* out, int depth, std::string* error) {
    if (depth > kMaxDepth) return Fail(error, "nested deeper than " + std::to_string(kMaxDepth));
    Space();
    if (at_ >= text_.size()) return Fail(error, "the file ends where a value belongs");
    const char c = text_[at_];
    if (c == '{') return Object(out, depth, error);
    if (c == '[') return Array(out, depth, error);
    if (c == '"') {
      out->kind = JsonValue::kString;
      return String(&out->text, error);
    }
    if (Word("true") || Word("false")) {
      out->kind = JsonValue::kBool;
      out->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    if (Word("null")) {
      out->kind = JsonValue::kNull;
      return true;
    }
    return Number(out, error);
  }

  bool Number(JsonValue* out, std::string* error) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == digits) return Fail(error, "not a JSON value");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      const size_t fraction = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == fraction) return Fail(error, "a number without digits after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const size_t exponent = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == exponent) return Fail(error, "a number without exponent digits");
    }
    const std::string word(text_.substr(start, at_ - start));
    out->kind = JsonValue::kNumber;
    out->number = std::strtod(word.c_str(), nullptr);
    return true;
  }

  bool String(std::string* out, std::string* error) {
    ++at_;  // the opening quote
    while (true) {
      if (at_ >= text_.size()) return Fail(error, "the file ends inside a string");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Fail(error, "a control character inside a string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return Fail(error, "the file ends inside a string");
      const char e = text_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out->push_back(e); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
          if (at_ + 4 > text_.size()) return Fail(error, "the file ends inside a \\u escape");
          uint32_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') code |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= uint32_t(h - 'A' + 10);
            else return Fail(error, "a \\u escape with a non-hex digit");
          }
          // Names are only compared, so a lone surrogate is kept as its code.
          if (code < 0x80) {
            out->push_back(char(code));
          } else if (code < 0x800) {
            out->push_back(char(0xC0 | (code >> 6)));
            out->push_back(char(0x80 | (code & 0x3F)));
          } else {
            out->push_back(char(0xE0 | (code >> 12)));
            out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(char(0x80 | (code & 0x3F)));
          }
          break;
        }
        default: return Fail(error, std::string("an unknown escape \\") + e);
      }
    }
  }

  bool Array(JsonValue* out, int depth, std::string* error) {
    out->kind = JsonValue::kArray;
    ++at_;
    Space();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    while (true) {
      out->items.emplace_back();
      if (!Value(&out->items.back(), depth + 1, error)) return false;
      Space();
      if (at_ >= text_.size()) return Fail(error, "the file ends inside an array");
      const char c = text_[at_++];
      if (c == ']') return true;
      if (c != ',') return Fail(error, "an array item not followed by , or ]");
    }
  }

  bool Object(JsonValue* out, int depth, std::string* error) {
    out->kind = JsonValue::kObject;
    ++at_;
    Space();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    while (true) {
      Space();
      if (at_ >= text_.size()) return Fail(error, "the file ends inside an object");
      if (text_[at_] != '"') return Fail(error, "an object key that is not a string");
      std::string key;
      if (!String(&key, error)) return false;
      if (out->Member(key) != nullptr) return Fail(error, "the key \"" + key + "\" given twice");
      Space();
      if (at_ >= text_.size()) return Fail(error, "the file ends inside an object");
      if (text_[at_++] != ':') return Fail(error, "an object key not followed by :");
      out->keys.push_back(std::move(key));
      out->values.emplace_back();
      if (!Value(&out->values.back(), depth + 1, error)) return false;
      Space();
      if (at_ >= text_.size()) return Fail(error, "the file ends inside an object");
      const char c = text_[at_++];
      if (c == '}') return true;
      if (c != ',') return Fail(error, "an object member not followed by , or }");
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

bool Refuse(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

// Exact: the description reads the float back as it was.
std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  return text;
}

bool ReadFloat(const JsonValue& v, const std::string& what, float* out, std::string* error) {
  if (v.kind != JsonValue::kNumber) return Refuse(error, what + " is not a number");
  const float f = float(v.number);
  if (!std::isfinite(f)) return Refuse(error, what + " is out of the float range");
  *out = f;
  return true;
}

bool ReadVector(const JsonValue& v, const std::string& what, std::string* words, std::string* error) {
  if (v.kind != JsonValue::kArray || v.items.size() != 3) return Refuse(error, what + " is not [x, y, z]");
  for (size_t i = 0; i < 3; ++i) {
    float f = 0.0f;
    if (!ReadFloat(v.items[i], what, &f, error)) return false;
    words->push_back(' ');
    words->append(Num(f));
  }
  return true;
}

bool OnlyKeys(const JsonValue& object, const std::set<std::string>& keys, const std::string& what,
              std::string* error) {
  for (const std::string& k : object.keys) {
    if (keys.count(k) == 0) return Refuse(error, what + " has an unknown key \"" + k + "\"");
  }
  return true;
}

struct MeshInfo {
  std::string label;
  bool thick = false;
};

bool ReadMesh(const JsonValue& m, size_t n, std::map<std::string, MeshInfo>* meshes, std::string* out,
              std::string* error) {
  const std::string what = "mesh " + std::to_string(n);
  if (m.kind != JsonValue::kObject) return Refuse(error, what + " is not an object");
  if (!OnlyKeys(m, {"name", "points", "indices", "radius"}, what, error)) return false;
  const JsonValue* name = m.Member("name");
  const JsonValue* points = m.Member("points");
  const JsonValue* indices = m.Member("indices");
  const JsonValue* radius = m.Member("radius");
  if (name == nullptr || name->kind != JsonValue::kString) return Refuse(error, what + " has no \"name\" string");
  const std::string named = what + " \"" + name->text + "\"";
  if (meshes->count(name->text) != 0) return Refuse(error, named + " is named twice");
  if (points == nullptr || points->kind != JsonValue::kArray || points->items.empty())
    return Refuse(error, named + " has no \"points\" list");
  if (points->items.size() > 0xFFFF) return Refuse(error, named + " has more than 65535 points");
  if (indices == nullptr || indices->kind != JsonValue::kArray || indices->items.empty())
    return Refuse(error, named + " has no \"indices\" list");
  MeshInfo info;
  info.label = "m" + std::to_string(n);
  info.thick = radius != nullptr;
  std::string line = "points " + info.label + "p";
  for (size_t i = 0; i < points->items.size(); ++i) {
    if (!ReadVector(points->items[i], named + " point " + std::to_string(i), &line, error)) return false;
  }
  *out += line + "\n";
  line = (info.thick ? "thickstripmesh " : "stripmesh ") + info.label + " " + info.label + "p";
  if (info.thick) {
    float r = 0.0f;
    if (!ReadFloat(*radius, named + "'s radius", &r, error)) return false;
    if (r < 0.0f) return Refuse(error, named + "'s radius is negative");
    line += " " + Num(r);
  }
  bool strip_start = true;
  for (size_t i = 0; i < indices->items.size(); ++i) {
    const JsonValue& v = indices->items[i];
    const std::string at = named + " index " + std::to_string(i);
    if (v.kind != JsonValue::kNumber || v.number != std::floor(v.number) || v.number < 0 || v.number > 65535)
      return Refuse(error, at + " is not an integer from 0 to 65535");
    const uint32_t index = uint32_t(v.number);
    if (index == 0xFFFF) {
      if (strip_start) return Refuse(error, at + ": a strip starts with 65535");
      line += " -";
      strip_start = true;
      continue;
    }
    if (index >= points->items.size()) {
      return Refuse(error, at + " (" + std::to_string(index) + ") is past the points (" +
                               std::to_string(points->items.size()) + ")");
    }
    line += " " + std::to_string(index);
    strip_start = false;
  }
  *out += line + "\n";
  (*meshes)[name->text] = info;
  return true;
}

bool ReadQuery(const JsonValue& q, size_t n, const std::map<std::string, MeshInfo>& meshes, std::string* out,
               std::string* error) {
  const std::string what = "query " + std::to_string(n);
  if (q.kind != JsonValue::kObject) return Refuse(error, what + " is not an object");
  if (!OnlyKeys(q, {"test", "mesh", "capsule", "sphere", "segment", "ray", "callback", "stop_after"}, what, error))
    return false;
  const JsonValue* test = q.Member("test");
  const JsonValue* mesh = q.Member("mesh");
  if (test == nullptr || test->kind != JsonValue::kString) return Refuse(error, what + " has no \"test\" string");
  ShapeKind kind = ShapeKind::kCapsule;
  bool thick = false;
  if (!collision_description::FindNarrowTest(test->text, &kind, &thick))
    return Refuse(error, what + ": \"" + test->text + "\" is no test of strip meshes");
  if (mesh == nullptr || mesh->kind != JsonValue::kString) return Refuse(error, what + " has no \"mesh\" string");
  const auto found = meshes.find(mesh->text);
  if (found == meshes.end()) return Refuse(error, what + ": no mesh \"" + mesh->text + "\"");
  if (thick && !found->second.thick)
    return Refuse(error, what + ": " + test->text + " needs a mesh with a radius, \"" + mesh->text + "\" has none");
  const char* key = kind == ShapeKind::kCapsule  ? "capsule"
                    : kind == ShapeKind::kSphere ? "sphere"
                    : kind == ShapeKind::kSegment ? "segment"
                                                  : "ray";
  for (const char* other : {"capsule", "sphere", "segment", "ray"}) {
    if (std::string(other) != key && q.Member(other) != nullptr)
      return Refuse(error, what + ": " + test->text + " takes a \"" + key + "\", not a \"" + other + "\"");
  }
  const JsonValue* shape = q.Member(key);
  if (shape == nullptr) return Refuse(error, what + " has no \"" + key + "\"");
  const size_t parts = kind == ShapeKind::kCapsule ? 3 : 2;
  if (shape->kind != JsonValue::kArray || shape->items.size() != parts)
    return Refuse(error, what + "'s " + key + " is not a list of " + std::to_string(parts));
  const std::string label = "q" + std::to_string(n);
  std::string line = std::string(key) + " " + label;
  const std::string field = what + "'s " + key;
  if (!ReadVector(shape->items[0], field, &line, error)) return false;
  if (kind == ShapeKind::kSphere) {
    float r = 0.0f;
    if (!ReadFloat(shape->items[1], field + " radius", &r, error)) return false;
    line += " " + Num(r);
  } else {
    if (!ReadVector(shape->items[1], field, &line, error)) return false;
    if (kind == ShapeKind::kCapsule) {
      float r = 0.0f;
      if (!ReadFloat(shape->items[2], field + " radius", &r, error)) return false;
      line += " " + Num(r);
    }
  }
  *out += line + "\n";
  line = "narrow " + std::to_string(n) + " " + test->text + " " + found->second.label + " " + label;
  const JsonValue* callback = q.Member("callback");
  const JsonValue* stop = q.Member("stop_after");
  if (callback != nullptr && callback->kind != JsonValue::kBool)
    return Refuse(error, what + "'s \"callback\" is not true or false");
  const bool with_callback = callback == nullptr || callback->boolean;
  if (!with_callback) line += " nocb";
  if (stop != nullptr) {
    if (!with_callback) return Refuse(error, what + ": \"stop_after\" without a callback");
    if (stop->kind != JsonValue::kNumber || stop->number != std::floor(stop->number) || stop->number < 1 ||
        stop->number > 2147483647.0)
      return Refuse(error, what + "'s \"stop_after\" is not a count from 1");
    line += " stop=" + std::to_string(int64_t(stop->number));
  }
  *out += line + "\n";
  return true;
}

}  // namespace

bool CollisionTestJsonToDescription(std::string_view json, std::string* description, std::string* error) {
  JsonValue root;
  JsonReader reader(json);
  if (!reader.Read(&root, error)) return false;
  if (root.kind != JsonValue::kObject) return Refuse(error, "the file is not a JSON object");
  if (!OnlyKeys(root, {"meshes", "queries"}, "the file", error)) return false;
  const JsonValue* meshes = root.Member("meshes");
  const JsonValue* queries = root.Member("queries");
  if (meshes == nullptr || meshes->kind != JsonValue::kArray) return Refuse(error, "no \"meshes\" list");
  if (queries == nullptr || queries->kind != JsonValue::kArray) return Refuse(error, "no \"queries\" list");
  std::map<std::string, MeshInfo> known;
  std::string out;
  for (size_t i = 0; i < meshes->items.size(); ++i) {
    if (!ReadMesh(meshes->items[i], i, &known, &out, error)) return false;
  }
  for (size_t i = 0; i < queries->items.size(); ++i) {
    if (!ReadQuery(queries->items[i], i, known, &out, error)) return false;
  }
  *description = std::move(out);
  return true;
}

bool RunCollisionTestJson(std::string_view json, std::string* out, std::string* error) {
  std::string description;
  if (!CollisionTestJsonToDescription(json, &description, error)) return false;
  CollisionRunFault fault;
  if (!RunCollisionDescription(description, CollisionRunOptions{}, out, &fault)) {
    *error = fault.reason;
    return false;
  }
  return true;
}
