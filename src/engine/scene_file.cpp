/*
 * Turns the JSON text of a scene into a SceneFile, and finds scene files by name. read_scene_file
 * loads the text and passes it to read_scene_text, which parses it and hands the tree to a Reader.
 * The Reader descends from the scene to its objects, their components and their children, carrying
 * the JSON path along so that a message can say where the data is wrong. The first failure ends
 * the walk, and the half-filled result is dropped. SceneIndex stands apart: it maps lower-cased
 * file stems to paths and opens none of the files.
 */
#include "engine/scene_file.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/file_bytes.hpp"

namespace eng {
namespace {

using nlohmann::json;

// Objects inside objects; our scenes use a handful of levels, and the engine walks them recursively.
constexpr int kMaxDepth = 64;

// Goes byte by byte, through unsigned char because std::tolower is undefined for negative values
// other than EOF. SceneIndex must use it both when storing and when looking up, or the keys would
// not meet.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// One step down a JSON path: `pos`, `templates.btn_fx`, `clips["Trans in"]`.
std::string member(const std::string& path, const std::string& key) {
  // An empty key does not count as plain, so it shows up as [""] in a message instead of vanishing
  // after a dot.
  const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
  // Dumping the key as JSON quotes and escapes it. The replace handler matters: with the default
  // one, a key holding invalid UTF-8 would throw while an error is being reported.
  if (!plain) return path + "[" + json(key).dump(-1, ' ', false, json::error_handler_t::replace) + "]";
  return path.empty() ? key : path + "." + key;
}
std::string element(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// "line 4, column 23: ..." from the parser's message, without its exception tag.
std::string parse_message(const std::string& text, const std::exception& e) {
  std::string what = e.what();
  // The tag is cut only when the message starts with it, so a "] " further on in a message of
  // another form stays untouched.
  if (const auto tag = what.find("] "); what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
    what = what.substr(tag + 2);
  if (const auto at = what.find(" at line "); at != std::string::npos) return what.substr(at + 4);
  // A number too large for a double comes without a place; the first spelling of it in the text gives one.
  const auto quote = what.find('\'');
  if (quote != std::string::npos && what.back() == '\'') {
    const std::string token = what.substr(quote + 1, what.size() - quote - 2);
    const auto pos = token.empty() ? std::string::npos : text.find(token);
    if (pos != std::string::npos) {
      const std::size_t line = 1 + std::count(text.begin(), text.begin() + pos, '\n');
      const std::size_t line_start = text.rfind('\n', pos) == std::string::npos ? 0 : text.rfind('\n', pos) + 1;
      return "line " + std::to_string(line) + ", column " + std::to_string(pos - line_start + 1) +
             ": number too large: " + token;
    }
  }
  return what;
}

// Walks one parsed scene file. The reading methods share a convention: true means the value was
// read or an optional key was absent, which leaves the caller's default in place; false means
// fail() has been called and the caller must return at once. Use a new Reader for each file, since
// error and names_ belong to a single walk.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}
  std::string error;

  // Returns false in every case, so that callers can write "return fail(...)". Only the first
  // message is kept, as it is the one closest to the cause. The names of the enclosing objects are
  // added at the end, outermost first, for example "(in Menu > Button)".
  bool fail(const std::string& path, const std::string& what) {
    if (!error.empty()) return false;
    error = file_ + ": " + (path.empty() ? "" : path + ": ") + what;
    if (!names_.empty()) {
      std::string in;
      for (const auto& n : names_) in += (in.empty() ? "" : " > ") + n;
      error += " (in " + in + ")";
    }
    return false;
  }

  // The order matters: templates have to be read before fields, because a field target such as
  // "@btn_fx" is looked up in out.templates. An empty object is a valid scene and keeps all the
  // defaults of SceneFile.
  bool scene(const json& j, SceneFile& out) {
    if (!j.is_object()) return fail("", "expected a JSON object with the scene's objects");
    if (!known_keys(j, "", {"script", "clear", "objects", "templates", "fields"})) return false;
    if (!string(j, "script", "", out.script)) return false;
    if (const json* c = find(j, "clear"); c && !colour(*c, "clear", out.clear)) return false;
    if (const json* objects = find(j, "objects")) {
      if (!objects->is_array()) return fail("objects", "expected an array of objects");
      for (std::size_t i = 0; i < objects->size(); ++i) {
        ObjectDef def;
        if (!object((*objects)[i], element("objects", i), 0, def)) return false;
        out.objects.push_back(std::move(def));
      }
    }
    if (const json* templates = find(j, "templates")) {
      if (!templates->is_object()) return fail("templates", "expected an object of templates by name");
      // A template is a full object definition, so it needs its own "name" as well. That name is
      // not compared with the key, and it is the key that fields refer to.
      for (const auto& [name, t] : templates->items()) {
        ObjectDef def;
        if (!object(t, member("templates", name), 0, def)) return false;
        out.templates[name] = std::move(def);
      }
    }
    if (const json* fields = find(j, "fields")) {
      if (!fields->is_object()) return fail("fields", "expected an object of field names to object paths");
      for (const auto& [field, value] : fields->items()) {
        const std::string path = member("fields", field);
        if (!value.is_string()) return fail(path, "expected an object path or \"@template\"");
        const std::string target = value.get<std::string>();
        // Only targets starting with '@' are checked here. A plain object path is stored as
        // written, and whether it leads to an object is not decided in this reader.
        if (!target.empty() && target[0] == '@' && !out.templates.count(target.substr(1)))
          return fail(path, "unknown template \"" + target.substr(1) + "\"");
        out.fields.emplace_back(field, target);
      }
    }
    return true;
  }

 private:
  std::string file_;
  std::vector<std::string> names_;  // the objects the reader is inside, for the message

  // A key the reader does not know is a mistake in the data: a misspelt "pos" would leave its object at 0,0.
  bool known_keys(const json& o, const std::string& path, std::initializer_list<std::string_view> keys) {
    // Stops at the first unknown key and lists the accepted ones in the message. A new key must
    // therefore be added to the list its caller passes, besides being read there; otherwise files
    // that use it are refused.
    for (const auto& [key, value] : o.items()) {
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      std::string known;
      for (std::string_view k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
      return fail(member(path, key), "unknown key (known here: " + known + ")");
    }
    return true;
  }

  // The result points into the JSON tree, so it is valid only while that tree lives unchanged. A
  // key whose value is null is still found, and then fails the type check of whoever reads it.
  static const json* find(const json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
  }

  bool number(const json& v, const std::string& path, float& out) {
    if (!v.is_number()) return fail(path, "expected a number");
    const double d = v.get<double>();
    // Converting a double beyond the range of float is undefined, so the range is checked first:
    // 1e39 fits a double but is refused here. Writing the test as a negated <= also refuses NaN.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return fail(path, "number out of range");
    out = static_cast<float>(d);
    return true;
  }
  // Reads an optional member: an absent key succeeds and leaves out as the caller set it. The
  // overload above takes the value itself and has no such case.
  bool number(const json& o, const char* key, const std::string& path, float& out) {
    const json* v = find(o, key);
    return !v || number(*v, member(path, key), out);
  }
  bool whole(const json& o, const char* key, const std::string& path, int& out) {
    const json* v = find(o, key);
    if (!v) return true;
    // A value that is not a number is replaced by 0.5, which can never pass the whole-number test,
    // so both mistakes end in the same message. The test looks at the value and not the spelling,
    // so 2.0 is accepted as 2. The limit of 1e9 keeps the cast within a 32-bit int.
    const double d = v->is_number() ? v->get<double>() : 0.5;
    if (d != std::floor(d) || std::abs(d) > 1e9) return fail(member(path, key), "expected a whole number");
    out = static_cast<int>(d);
    return true;
  }
  bool boolean(const json& o, const char* key, const std::string& path, bool& out) {
    const json* v = find(o, key);
    if (!v) return true;
    if (!v->is_boolean()) return fail(member(path, key), "expected true or false");
    out = v->get<bool>();
    return true;
  }
  bool string(const json& o, const char* key, const std::string& path, std::string& out) {
    const json* v = find(o, key);
    if (!v) return true;
    if (!v->is_string()) return fail(member(path, key), "expected a string");
    out = v->get<std::string>();
    return true;
  }

  // One number for all three, or 2 or 3 numbers; a missing z is `fill_z`.
  bool vec3(const json& j, const std::string& path, Vec3& out, float fill_z) {
    // A bare 2 gives {2, 2, 2}, while [1, 2] gives {1, 2, fill_z}. The caller picks the fill that
    // changes nothing: 0 for a position or rotation, 1 for a scale.
    if (j.is_number()) {
      float v = 0;
      if (!number(j, path, v)) return false;
      out = {v, v, v};
      return true;
    }
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return fail(path, "expected 2 or 3 numbers");
    float v[3] = {0, 0, fill_z};
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!number(j[i], element(path, i), v[i])) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }

  // An optional key with a point or size in the plane (read as vec3, z dropped).
  bool vec2_at(const json& j, const char* key, const std::string& path, Vec2& out) {
    // Since it goes through vec3, a single number sets both x and y, and a third number is
    // accepted but ignored.
    const json* v = find(j, key);
    if (!v) return true;
    Vec3 p;
    if (!vec3(*v, member(path, key), p, 0)) return false;
    out = {p.x, p.y};
    return true;
  }

  bool colour(const json& c, const std::string& path, plat::Rgba& out) {
    const std::string hex = c.is_string() ? c.get<std::string>() : "";
    // The length is tested first, so hex[0] and the digit range exist when they are looked at. Six
    // checked hex digits also mean that std::stoul below can neither throw nor overflow.
    if (hex.size() != 7 || hex[0] != '#' ||
        !std::all_of(hex.begin() + 1, hex.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
      return fail(path, "expected a colour such as \"#2d2a6e\"");
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    // The narrowing casts keep the lowest byte of each shift. "#2d2a6e" gives 0x2d = 45, then
    // 0x2d2a cut to 0x2a = 42, then 0x6e = 110. Alpha is always 255, as the notation has no place
    // for it.
    out = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 255};
    return true;
  }

  // Splits "0/2" into {0, 2}. A missing or empty path leaves the list empty and is no error.
  bool track_path(const json& t, const std::string& path, std::vector<int>& out) {
    std::string text;
    if (!string(t, "path", path, text)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t next = std::min(text.find('/', at), text.size());
      const std::string part = text.substr(at, next - at);
      // An empty part comes from a leading or doubled slash. The limit of six digits keeps
      // std::stoi within an int, so it cannot throw.
      if (part.empty() || part.size() > 6 || !std::all_of(part.begin(), part.end(), ::isdigit))
        return fail(member(path, "path"), "expected child indices such as \"0/2\", not \"" + text + "\"");
      out.push_back(std::stoi(part));
      at = next + 1;
      // A trailing slash needs its own test, because the loop would otherwise end without seeing
      // the empty part after it. In "0/" the slash is at 1 and the size is 2, so next + 1 equals
      // the size. Without a slash, next is the size itself and the test is false.
      if (next + 1 == text.size()) return fail(member(path, "path"), "ends with a slash: \"" + text + "\"");
    }
    return true;
  }

  bool key(const json& k, const std::string& path, AnimKey& out) {
    if (!k.is_array() || k.size() < 2 || k.size() > 3)
      return fail(path, "expected [time, value] or [time, value, ease]");
    if (!number(k[0], element(path, 0), out.t)) return false;
    // The type of the value decides which member is filled: a string goes to text, a number to
    // value. The key does not know the track's prop, so the two are not matched here.
    if (k[1].is_string()) out.text = k[1].get<std::string>();
    else if (!number(k[1], element(path, 1), out.value)) return false;
    if (k.size() == 3) {
      if (!k[2].is_string()) return fail(element(path, 2), "expected the name of an ease");
      const std::string ease = k[2].get<std::string>();
      const std::optional<Ease> curve = find_ease(ease);
      if (!curve) return fail(element(path, 2), "unknown ease \"" + ease + "\"");
      out.ease = *curve;
    }
    return true;
  }

  // Builds the clip in a private, mutable copy and publishes it through out as shared and const
  // only once everything has been read. A failure leaves out untouched.
  bool clip(const json& j, const std::string& path, const std::string& name, std::shared_ptr<const AnimClip>& out) {
    static const std::map<std::string, AnimProp> props = {
        {"x", AnimProp::x},         {"y", AnimProp::y},         {"z", AnimProp::z},
        {"rot", AnimProp::rot},     {"sx", AnimProp::scale_x},   {"sy", AnimProp::scale_y},
        {"scale", AnimProp::scale}, {"alpha", AnimProp::alpha}, {"active", AnimProp::active},
        {"sprite", AnimProp::sprite}};
    if (!j.is_object()) return fail(path, "expected a clip {length, repeat, tracks, events}");
    if (!known_keys(j, path, {"length", "repeat", "tracks", "events"})) return false;
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    if (!number(j, "length", path, c->length) || !whole(j, "repeat", path, c->repeat)) return false;
    // Tests the value left after reading, so a missing "length" passes or fails by the default in
    // AnimClip. The negated form would refuse NaN too.
    if (!(c->length > 0)) return fail(member(path, "length"), "expected a length above 0 seconds");
    if (c->repeat < 0) return fail(member(path, "repeat"), "expected 0 (forever) or more passes");
    if (const json* tracks = find(j, "tracks")) {
      if (!tracks->is_array()) return fail(member(path, "tracks"), "expected an array of tracks");
      for (std::size_t i = 0; i < tracks->size(); ++i) {
        const json& t = (*tracks)[i];
        const std::string tp = element(member(path, "tracks"), i);
        if (!t.is_object()) return fail(tp, "expected a track {path, prop, keys}");
        AnimTrack track;
        if (!known_keys(t, tp, {"path", "prop", "keys"}) || !track_path(t, tp, track.path)) return false;
        std::string prop;
        if (!string(t, "prop", tp, prop)) return false;
        // A track without "prop" arrives here with an empty name, which is not in the table, so
        // the key is required in practice.
        const auto p = props.find(prop);
        if (p == props.end()) return fail(member(tp, "prop"), "unknown prop \"" + prop + "\"");
        track.prop = p->second;
        if (const json* keys = find(t, "keys")) {
          if (!keys->is_array()) return fail(member(tp, "keys"), "expected an array of keys");
          for (std::size_t k = 0; k < keys->size(); ++k) {
            AnimKey parsed;
            if (!key((*keys)[k], element(member(tp, "keys"), k), parsed)) return false;
            track.keys.push_back(std::move(parsed));
          }
        }
        c->tracks.push_back(std::move(track));
      }
    }
    if (const json* events = find(j, "events")) {
      if (!events->is_array()) return fail(member(path, "events"), "expected an array of events");
      for (std::size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        const std::string ep = element(member(path, "events"), i);
        if (!e.is_object()) return fail(ep, "expected an event {t, call}");
        AnimEvent event;
        if (!known_keys(e, ep, {"t", "call"})) return false;
        if (!number(e, "t", ep, event.t) || !string(e, "call", ep, event.call)) return false;
        c->events.push_back(std::move(event));
      }
    }
    out = std::move(c);
    return true;
  }

  // Reads one object and, through components and children, everything below it. The name is read
  // before the rest so that it can stand in the messages of all that follows; an object without a
  // usable name is reported under its parents' names alone.
  bool object(const json& j, const std::string& path, int depth, ObjectDef& out) {
    if (!j.is_object()) return fail(path, "expected an object with a name");
    const json* name = find(j, "name");
    if (!name) return fail(path, "an object without a name");
    if (!name->is_string()) return fail(member(path, "name"), "expected a string");
    // Checked before going down, which bounds the recursion. Top-level objects and templates have
    // depth 0, so depth 64 is still read and 65 is refused.
    if (depth > kMaxDepth) return fail(path, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
    out.name = name->get<std::string>();
    names_.push_back(out.name);
    const bool ok = components(j, path, depth, out);
    // Popped on failure as well, so names_ holds exactly the enclosing objects at any moment.
    // fail() has already copied the names into the message by then.
    names_.pop_back();
    return ok;
  }

  bool components(const json& j, const std::string& path, int depth, ObjectDef& out) {
    if (!known_keys(j, path, {"name", "active", "flatten", "pos", "scale", "rot", "sprite", "collider", "sound",
                              "anim", "behaviours", "children"}))
      return false;
    if (!boolean(j, "active", path, out.active) || !boolean(j, "flatten", path, out.flatten) ||
        !transform(j, path, out))
      return false;
    // Each component that is there must read.
    auto with = [&](const char* key, auto read) {
      const json* v = find(j, key);
      return !v || (this->*read)(*v, member(path, key), out);
    };
    if (!with("sprite", &Reader::sprite) || !with("collider", &Reader::collider) || !with("sound", &Reader::sound) ||
        !with("anim", &Reader::anim) || !with("behaviours", &Reader::behaviours))
      return false;
    const json* children = find(j, "children");
    // The local variable hides the method of the same name, hence the this->.
    return !children || this->children(*children, member(path, "children"), depth, out);
  }

  // One number means different things here: "pos": 3 or "scale": 3 sets all three axes, whereas
  // "rot": 3 sets only z and leaves x and y at their defaults.
  bool transform(const json& j, const std::string& path, ObjectDef& out) {
    if (const json* v = find(j, "pos"); v && !vec3(*v, member(path, "pos"), out.pos, 0)) return false;
    if (const json* v = find(j, "scale"); v && !vec3(*v, member(path, "scale"), out.scale, 1)) return false;
    const json* v = find(j, "rot");
    if (!v) return true;
    // A number turns about z alone.
    return v->is_number() ? number(*v, member(path, "rot"), out.rot.z) : vec3(*v, member(path, "rot"), out.rot, 0);
  }

  bool sprite(const json& s, const std::string& sp, ObjectDef& out) {
    SpriteDef d;
    // A plain string is short for an object with only "path"; order, alpha and pivot then keep the
    // defaults of SpriteDef.
    if (s.is_string()) {
      d.path = s.get<std::string>();
    } else if (s.is_object()) {
      if (!known_keys(s, sp, {"path", "order", "alpha", "pivot"})) return false;
      if (!string(s, "path", sp, d.path) || !whole(s, "order", sp, d.order) || !number(s, "alpha", sp, d.alpha) ||
          !vec2_at(s, "pivot", sp, d.pivot))
        return false;
    } else {
      return fail(sp, "expected a resource path or {path, order, alpha, pivot}");
    }
    out.sprite = d;
    return true;
  }

  bool collider(const json& c, const std::string& cp, ObjectDef& out) {
    ColliderDef d;
    // Any string other than "fit" fails both tests and ends in the message below.
    if (c.is_string() && c.get<std::string>() == "fit") {
      d.fit = true;
    } else if (c.is_object()) {
      if (!known_keys(c, cp, {"size", "offset"}) || !vec2_at(c, "size", cp, d.size) ||
          !vec2_at(c, "offset", cp, d.offset))
        return false;
    } else {
      return fail(cp, "expected \"fit\" or {size, offset}");
    }
    out.collider = d;
    return true;
  }

  bool sound(const json& s, const std::string& sp, ObjectDef& out) {
    if (!s.is_object()) return fail(sp, "expected {clip, loop, play, volume, mute}");
    SoundDef d;
    if (!known_keys(s, sp, {"clip", "loop", "play", "volume", "mute"})) return false;
    if (!string(s, "clip", sp, d.clip) || !boolean(s, "loop", sp, d.loop) || !boolean(s, "play", sp, d.play) ||
        !number(s, "volume", sp, d.volume) || !boolean(s, "mute", sp, d.mute))
      return false;
    out.sound = d;
    return true;
  }

  bool anim(const json& a, const std::string& ap, ObjectDef& out) {
    if (!a.is_object()) return fail(ap, "expected {autoplay, ambient, clips}");
    AnimDef d;
    if (!known_keys(a, ap, {"autoplay", "ambient", "clips"}) || !string(a, "autoplay", ap, d.autoplay) ||
        !string(a, "ambient", ap, d.ambient))
      return false;
    if (const json* clips = find(a, "clips")) {
      if (!clips->is_object()) return fail(member(ap, "clips"), "expected an object of clips by name");
      for (const auto& [name, c] : clips->items()) {
        std::shared_ptr<const AnimClip> parsed;
        if (!clip(c, member(member(ap, "clips"), name), name, parsed)) return false;
        d.clips[name] = parsed;
      }
    }
    // The clips a key names must be there.
    for (const auto& [key, name] : {std::pair{"autoplay", &d.autoplay}, {"ambient", &d.ambient}})
      if (!name->empty() && !d.clips.count(*name)) return fail(member(ap, key), "no clip named \"" + *name + "\"");
    out.anim = d;
    return true;
  }

  // Names are stored in file order, with duplicates kept. They are not looked up here, so an
  // unknown behaviour does not make the file fail to read.
  bool behaviours(const json& b, const std::string& bp, ObjectDef& out) {
    if (!b.is_array()) return fail(bp, "expected an array of behaviour names");
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (!b[i].is_string()) return fail(element(bp, i), "expected a behaviour name");
      out.behaviours.push_back(b[i].get<std::string>());
    }
    return true;
  }

  bool children(const json& children, const std::string& cp, int depth, ObjectDef& out) {
    if (!children.is_array()) return fail(cp, "expected an array of objects");
    for (std::size_t i = 0; i < children.size(); ++i) {
      ObjectDef child;
      // Closes the recursion object, components, children. The added 1 is what lets the depth
      // limit in object() take effect.
      if (!object(children[i], element(cp, i), depth + 1, child)) return false;
      out.children.push_back(std::move(child));
    }
    return true;
  }
};

}  // namespace

// Sets error only on failure, so the caller should test the returned optional and not the string.
std::optional<SceneFile> read_scene_file(const std::string& file, std::string& error) {
  const auto text = plat::read_file(file);
  if (!text) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  return read_scene_text(*text, file, error);
}

std::optional<SceneFile> read_scene_text(const std::string& text, const std::string& file, std::string& error) {
  // Caught before parsing to give a clearer message than the parser's. Text of nothing but spaces
  // and line breaks counts as empty.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    error = file + ": the file is empty";
    return std::nullopt;
  }
  json j;
  try {
    // Parsing reports trouble by throwing, while the Reader returns false; this is where the first
    // becomes the second. Only the parse is inside the try block.
    j = json::parse(text);
  } catch (const std::exception& e) {
    error = file + ": " + parse_message(text, e);
    return std::nullopt;
  }
  SceneFile scene;
  scene.file = file;
  // The name is the file name without folder and last extension: "assets/scenes/Menu.json" gives
  // "Menu", in the file's own letter case.
  scene.name = std::filesystem::path(file).stem().string();
  Reader r(file);
  if (!r.scene(j, scene)) {
    error = r.error;
    return std::nullopt;
  }
  return scene;
}
// Does not descend into subfolders. A later file whose name differs only in letter case replaces
// the earlier entry, so when several directories are added the last one wins.
void SceneIndex::add_directory(const std::string& dir) {
  std::error_code ec;
  // With ec passed in, a directory that cannot be opened gives an empty range instead of an
  // exception, and the index stays as it was.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    by_lower_[lower(name)] = {name, entry.path().string()};
  }
}

// Answers from the index alone; it does not check that the file still exists.
std::optional<std::string> SceneIndex::file_for(const std::string& scene_name) const {
  auto it = by_lower_.find(lower(scene_name));
  if (it == by_lower_.end()) return std::nullopt;
  return it->second.second;
}

}  // namespace eng
