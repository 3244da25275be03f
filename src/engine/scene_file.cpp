#include "engine/scene_file.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

using nlohmann::json;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

struct Reader {
  std::string error;
  std::string where;

  bool fail(const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  bool vec3(const json& j, Vec3& out, float fill_z) {
    if (j.is_number()) {
      const float v = j.get<float>();
      out = {v, v, v};
      return true;
    }
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return fail("expected 2 or 3 numbers");
    for (const auto& v : j)
      if (!v.is_number()) return fail("expected numbers");
    out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : fill_z};
    return true;
  }

  bool clip(const json& j, const std::string& name, std::shared_ptr<const AnimClip>& out) {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = j.value("length", 1.0f);
    c->repeat = j.value("repeat", 1);
    static const std::map<std::string, AnimProp> props = {
        {"x", AnimProp::X},      {"y", AnimProp::Y},           {"z", AnimProp::Z},
        {"rot", AnimProp::Rot},  {"sx", AnimProp::ScaleX},     {"sy", AnimProp::ScaleY},
        {"scale", AnimProp::Scale}, {"alpha", AnimProp::Alpha}, {"active", AnimProp::Active},
        {"sprite", AnimProp::Sprite}};
    for (const auto& t : j.value("tracks", json::array())) {
      AnimTrack track;
      const std::string path = t.value("path", "");
      std::size_t at = 0;
      while (at < path.size()) {
        const std::size_t next = path.find('/', at);
        const std::string part = path.substr(at, next - at);
        if (part.empty() || !std::all_of(part.begin(), part.end(), ::isdigit))
          return fail("clip " + name + ": bad track path \"" + path + "\"");
        track.path.push_back(std::stoi(part));
        at = next == std::string::npos ? path.size() : next + 1;
      }
      auto prop = props.find(t.value("prop", ""));
      if (prop == props.end()) return fail("clip " + name + ": unknown prop \"" + t.value("prop", "") + "\"");
      track.prop = prop->second;
      for (const auto& k : t.value("keys", json::array())) {
        if (!k.is_array() || k.size() < 2 || !k[0].is_number()) return fail("clip " + name + ": bad key");
        AnimKey key;
        key.t = k[0].get<float>();
        if (k[1].is_string()) key.text = k[1].get<std::string>();
        else if (k[1].is_number()) key.value = k[1].get<float>();
        else return fail("clip " + name + ": bad key value");
        if (k.size() > 2) {
          const std::string ease = k[2].get<std::string>();
          key.ease = find_ease(ease);
          if (!key.ease) return fail("clip " + name + ": unknown ease \"" + ease + "\"");
        }
        track.keys.push_back(std::move(key));
      }
      c->tracks.push_back(std::move(track));
    }
    for (const auto& e : j.value("events", json::array()))
      c->events.push_back({e.value("t", 0.0f), e.value("call", "")});
    out = std::move(c);
    return true;
  }

  bool object(const json& j, ObjectDef& out) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return fail("an object without a name");
    out.name = j["name"].get<std::string>();
    const std::string outer = where;
    where = outer + " > " + out.name;
    out.active = j.value("active", true);
    if (j.contains("pos") && !vec3(j["pos"], out.pos, 0)) return false;
    if (j.contains("scale") && !vec3(j["scale"], out.scale, 1)) return false;
    if (j.contains("rot")) {
      if (j["rot"].is_number()) out.rot = {0, 0, j["rot"].get<float>()};
      else if (!vec3(j["rot"], out.rot, 0)) return false;
    }
    if (j.contains("sprite")) {
      const auto& s = j["sprite"];
      SpriteDef d;
      if (s.is_string()) d.path = s.get<std::string>();
      else if (s.is_object()) {
        d.path = s.value("path", "");
        d.order = s.value("order", 0);
        d.alpha = s.value("alpha", 1.0f);
        if (s.contains("pivot")) {
          Vec3 p;
          if (!vec3(s["pivot"], p, 0)) return false;
          d.pivot = {p.x, p.y};
        }
      } else return fail("bad sprite");
      out.sprite = d;
    }
    if (j.contains("collider")) {
      const auto& c = j["collider"];
      ColliderDef d;
      if (c.is_string() && c.get<std::string>() == "fit") d.fit = true;
      else if (c.is_object()) {
        Vec3 v;
        if (c.contains("size")) {
          if (!vec3(c["size"], v, 0)) return false;
          d.size = {v.x, v.y};
        }
        if (c.contains("offset")) {
          if (!vec3(c["offset"], v, 0)) return false;
          d.offset = {v.x, v.y};
        }
      } else return fail("bad collider");
      out.collider = d;
    }
    if (j.contains("sound")) {
      const auto& s = j["sound"];
      SoundDef d;
      d.clip = s.value("clip", "");
      d.loop = s.value("loop", false);
      d.play = s.value("play", false);
      d.volume = s.value("volume", 1.0f);
      d.mute = s.value("mute", false);
      out.sound = d;
    }
    if (j.contains("anim")) {
      AnimDef d;
      d.autoplay = j["anim"].value("autoplay", "");
      const json clips = j["anim"].value("clips", json::object());
      for (const auto& [name, c] : clips.items()) {
        std::shared_ptr<const AnimClip> parsed;
        if (!clip(c, name, parsed)) return false;
        d.clips[name] = parsed;
      }
      if (!d.autoplay.empty() && !d.clips.count(d.autoplay)) return fail("autoplay clip " + d.autoplay + " missing");
      out.anim = d;
    }
    for (const auto& b : j.value("behaviours", json::array())) out.behaviours.push_back(b.get<std::string>());
    for (const auto& c : j.value("children", json::array())) {
      ObjectDef child;
      if (!object(c, child)) return false;
      out.children.push_back(std::move(child));
    }
    where = outer;
    return true;
  }
};

}  // namespace

std::optional<SceneFile> read_scene_file(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return read_scene_text(text, file, error);
}

std::optional<SceneFile> read_scene_text(const std::string& text, const std::string& file, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const std::exception& e) {
    error = file + ": " + e.what();
    return std::nullopt;
  }
  SceneFile scene;
  scene.file = file;
  scene.name = std::filesystem::path(file).stem().string();
  Reader r;
  try {
    scene.script = j.value("script", "");
    if (j.contains("clear")) {
      const std::string hex = j["clear"].get<std::string>();
      if (hex.size() == 7 && hex[0] == '#') {
        const unsigned v = std::stoul(hex.substr(1), nullptr, 16);
        scene.clear = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v), 255};
      }
    }
    for (const auto& o : j.value("objects", json::array())) {
      r.where = file;
      ObjectDef def;
      if (!r.object(o, def)) break;
      scene.objects.push_back(std::move(def));
    }
    const json templates = j.value("templates", json::object());
    for (const auto& [name, t] : templates.items()) {
      if (!r.error.empty()) break;
      r.where = file + " template " + name;
      ObjectDef def;
      if (r.object(t, def)) scene.templates[name] = std::move(def);
    }
    const json fields = j.value("fields", json::object());
    for (const auto& [field, value] : fields.items())
      scene.fields.emplace_back(field, value.get<std::string>());
  } catch (const std::exception& e) {
    if (r.error.empty()) r.error = (r.where.empty() ? file : r.where) + ": " + e.what();
  }
  if (!r.error.empty()) {
    error = r.error;
    return std::nullopt;
  }
  return scene;
}

void SceneIndex::add_directory(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    by_lower_[lower(name)] = {name, entry.path().string()};
  }
}

std::optional<std::string> SceneIndex::file_for(const std::string& scene_name) const {
  auto it = by_lower_.find(lower(scene_name));
  if (it == by_lower_.end()) return std::nullopt;
  return it->second.second;
}

}  // namespace eng
