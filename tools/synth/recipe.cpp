/*
 * Reads a JSON recipe into a Recipe and checks it on the way: load_recipe parses the file, then
 * parse_recipe walks the document. Instruments come first, because a track names one and its notes
 * keep only the index in Recipe::instruments. Tracks, with their repeats, runs and chords, are
 * flattened into one list of notes, timed in seconds and pitched in hertz. A failed check throws
 * std::runtime_error naming the place in the recipe, and load_recipe puts the file name in front.
 */
#include "recipe.hpp"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pitch.hpp"

namespace synth {
namespace {

using nlohmann::json;

// The noreturn mark lets to_midi end in a call to this without returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// A misspelt key would otherwise be ignored silently and the sound would just be wrong.
void expect_keys(const json& obj, const std::string& where, std::initializer_list<std::string_view> keys) {
  // Callers run this before they read an object, so the lookups that follow can rely on having
  // one.
  if (!obj.is_object()) fail(where, "expected an object");
  for (const auto& [key, value] : obj.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) fail(where, "unknown key \"" + key + "\"");
  }
}

// Only a missing key gives the fallback; a key that is present with null or a string is an error.
double number(const json& obj, const char* key, double fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) fail(where, std::string("\"") + key + "\" must be a number");
  return it->get<double>();
}

// Zero is accepted. Callers that need more than zero check that themselves, as parse_recipe does
// for the length.
double positive(const json& obj, const char* key, double fallback, const std::string& where) {
  double v = number(obj, key, fallback, where);
  if (v < 0.0) fail(where, std::string("\"") + key + "\" must not be negative");
  return v;
}

double to_midi(const json& pitch, const std::string& where) {
  // Taken as it is, fractions included: 69.5 lies a quarter tone above A4.
  if (pitch.is_number()) return pitch.get<double>();
  if (pitch.is_string()) {
    try {
      return note_to_midi(pitch.get<std::string>());
    } catch (const std::runtime_error& e) {
      // note_to_midi knows only the name, so the place in the recipe is added here.
      fail(where, e.what());
    }
  }
  fail(where, "a pitch is a note name or a MIDI number");
}

Partial parse_partial(const json& j, const std::string& where) {
  expect_keys(j, where, {"ratio", "gain", "decay", "detune", "wave"});
  Partial p;
  p.ratio = positive(j, "ratio", p.ratio, where);
  p.gain = number(j, "gain", p.gain, where);
  p.decay = positive(j, "decay", p.decay, where);
  p.detune = number(j, "detune", p.detune, where);
  std::string wave = j.value("wave", "sine");
  if (wave == "sine") {
    p.wave = Wave::sine;
  } else if (wave == "triangle") {
    p.wave = Wave::triangle;
  } else {
    fail(where, "wave must be \"sine\" or \"triangle\"");
  }
  return p;
}

Instrument parse_instrument(const std::string& name, const json& j) {
  const std::string where = "instrument " + name;
  expect_keys(j, where, {"partials", "attack", "decay", "sustain", "release", "noise", "vibrato"});
  Instrument inst;
  inst.name = name;
  if (auto it = j.find("partials"); it != j.end()) {
    if (!it->is_array()) fail(where, "\"partials\" must be a list");
    for (const auto& p : *it) inst.partials.push_back(parse_partial(p, where + " partial"));
  }
  // Below a couple of milliseconds a ramp is heard as a click.
  inst.env.attack = std::max(0.002, positive(j, "attack", inst.env.attack, where));
  // A decay of 0 is allowed: the envelope then goes straight from the top of the attack to the
  // sustain level.
  inst.env.decay = positive(j, "decay", inst.env.decay, where);
  inst.env.sustain = std::clamp(number(j, "sustain", inst.env.sustain, where), 0.0, 1.0);
  inst.env.release = std::max(0.004, positive(j, "release", inst.env.release, where));
  if (auto it = j.find("noise"); it != j.end()) {
    const std::string nwhere = where + " noise";
    expect_keys(*it, nwhere, {"gain", "from", "to", "q"});
    // An empty noise object is enough to get noise at gain 1.
    inst.noise.gain = number(*it, "gain", 1.0, nwhere);
    // Below the audible range the sweep's logarithm would blow up and nothing would be heard anyway.
    inst.noise.from_hz = std::max(20.0, positive(*it, "from", inst.noise.from_hz, nwhere));
    // Falls back to the from_hz just read, so a sweep without "to" stays at one frequency. Reading
    // "to" before "from" would break that.
    inst.noise.to_hz = std::max(20.0, positive(*it, "to", inst.noise.from_hz, nwhere));
    inst.noise.q = std::max(0.1, positive(*it, "q", inst.noise.q, nwhere));
  }
  if (auto it = j.find("vibrato"); it != j.end()) {
    expect_keys(*it, where + " vibrato", {"rate", "cents"});
    inst.vibrato_rate = positive(*it, "rate", 5.0, where);
    inst.vibrato_cents = positive(*it, "cents", 0.0, where);
  }
  // A noise gain of 0 counts as no noise, so it cannot stand in for missing partials.
  if (inst.partials.empty() && inst.noise.gain == 0.0) fail(where, "has neither partials nor noise");
  return inst;
}

// Beats are seconds at the default tempo of 60, so effects can ignore tempo.
struct TrackContext {
  int instrument;
  double beat;  // seconds per beat
  // Multiplies the velocity of each note, whereas pan is only a default that a note may replace.
  double vel;
  double pan;
  // Semitones, added before the conversion to hertz, so 12 doubles the frequency.
  double transpose;
  std::string where;
};

// Adds one Note per pitch of a chord, all with the same time, level, pan and glide. Here at and
// dur change from beats to seconds: at 120 bpm a beat is 0.5 s, so a note at 3 lasting 1 starts at
// 1.5 s and lasts 0.5 s.
void add_note(std::vector<Note>& out, const TrackContext& t, double at, const json& pitch, double dur, double vel,
              const json* to, double glide, double pan) {
  if (at < 0.0) fail(t.where, "a note starts before 0");
  if (dur <= 0.0) fail(t.where, "a note needs a positive duration");
  // Pointers into JSON values that outlive the call, to avoid copies. A single pitch becomes a
  // chord of one; an empty list adds no notes.
  std::vector<const json*> chord;
  if (pitch.is_array()) {
    for (const auto& p : pitch) chord.push_back(&p);
  } else {
    chord.push_back(&pitch);
  }
  for (const json* p : chord) {
    Note n;
    n.instrument = t.instrument;
    n.at = at * t.beat;
    n.dur = dur * t.beat;
    n.freq = midi_to_hz(to_midi(*p, t.where) + t.transpose);
    // The target is transposed too, which keeps the glide's interval. It is one pitch, not a list,
    // so a whole chord glides to the same note.
    if (to) n.to_freq = midi_to_hz(to_midi(*to, t.where) + t.transpose);
    n.glide = glide;
    n.vel = vel * t.vel;
    n.pan = std::clamp(pan, -1.0, 1.0);
    out.push_back(n);
  }
}

// The offset is the start of this repeat in beats, like the "at" it is added to; add_note makes
// the one conversion to seconds.
void parse_notes(const json& list, const TrackContext& t, double offset, std::vector<Note>& out) {
  if (!list.is_array()) fail(t.where, "\"notes\" must be a list");
  for (const auto& n : list) {
    if (n.is_array()) {
      // [at, pitch, dur] or [at, pitch, dur, vel]
      if (n.size() < 3 || n.size() > 4 || !n[0].is_number() || !n[2].is_number() ||
          (n.size() == 4 && !n[3].is_number())) {
        fail(t.where, "a note is [at, pitch, dur] or [at, pitch, dur, vel]: " + n.dump());
      }
      double vel = n.size() == 4 ? n[3].get<double>() : 1.0;
      add_note(out, t, offset + n[0].get<double>(), n[1], n[2].get<double>(), vel, nullptr, 0.0, t.pan);
    } else {
      expect_keys(n, t.where + " note", {"at", "pitch", "dur", "vel", "to", "glide", "pan"});
      // add_note converts a pitch for every note, so a note that gives none needs a valid one to
      // fall back on.
      static const json kDefaultPitch = "A4";
      const json& pitch = n.contains("pitch") ? n["pitch"] : kDefaultPitch;
      const json* to = n.contains("to") ? &n["to"] : nullptr;
      add_note(out, t, offset + number(n, "at", 0.0, t.where), pitch, number(n, "dur", 1.0, t.where),
               number(n, "vel", 1.0, t.where), to, positive(n, "glide", 0.0, t.where),
               number(n, "pan", t.pan, t.where));
    }
  }
}

// Lays out a list of pitches step beats apart, with the velocity moving in a straight line from
// first to last: four pitches with vel [0.4, 1.0] get 0.4, 0.6, 0.8 and 1.0.
void parse_run(const json& run, const TrackContext& t, double offset, std::vector<Note>& out) {
  const std::string where = t.where + " run";
  expect_keys(run, where, {"at", "step", "dur", "vel", "pitches"});
  const double at = number(run, "at", 0.0, where);
  const double step = positive(run, "step", 0.1, where);
  // By default each note lasts until the next begins. A step of 0 therefore needs its own "dur",
  // or add_note refuses the zero duration.
  const double dur = positive(run, "dur", step, where);
  double vel_from = 1.0;
  double vel_to = 1.0;
  if (auto it = run.find("vel"); it != run.end()) {
    if (it->is_number()) {
      vel_from = vel_to = it->get<double>();
    } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
      vel_from = (*it)[0].get<double>();
      vel_to = (*it)[1].get<double>();
    } else {
      fail(where, "\"vel\" is a number or [from, to]");
    }
  }
  auto pitches = run.find("pitches");
  if (pitches == run.end() || !pitches->is_array() || pitches->empty()) fail(where, "needs a list of pitches");
  const std::size_t count = pitches->size();
  for (std::size_t i = 0; i < count; ++i) {
    // A lone pitch takes vel_from; the formula would divide by zero.
    double f = count > 1 ? double(i) / double(count - 1) : 0.0;
    // An entry may itself be a list, which add_note turns into a chord.
    add_note(out, t, offset + at + step * double(i), (*pitches)[i], dur, vel_from + (vel_to - vel_from) * f,
             nullptr, 0.0, t.pan);
  }
}

// Adds the track's notes once per repeat, each time "every" beats later: repeat 3 and every 4 give
// offsets 0, 4 and 8. When both "notes" and "run" are given they sound together, from the same
// offset.
void parse_track(const json& j, const std::map<std::string, int>& instruments, double beat,
                 std::vector<Note>& out) {
  expect_keys(j, "track", {"instrument", "vel", "pan", "transpose", "repeat", "every", "notes", "run"});
  auto name = j.find("instrument");
  if (name == j.end() || !name->is_string()) fail("track", "needs an \"instrument\"");
  const std::string where = "track " + name->get<std::string>();
  auto inst = instruments.find(name->get<std::string>());
  if (inst == instruments.end()) fail(where, "no such instrument");

  TrackContext t{inst->second, beat, number(j, "vel", 1.0, where), number(j, "pan", 0.0, where),
                 number(j, "transpose", 0.0, where), where};
  // The fraction is dropped, so 2.9 means two passes, and a value below 1 leaves the track without
  // notes.
  const int repeat = static_cast<int>(positive(j, "repeat", 1.0, where));
  const double every = positive(j, "every", 0.0, where);
  if (repeat > 1 && every <= 0.0) fail(where, "\"repeat\" needs \"every\"");
  if (!j.contains("notes") && !j.contains("run")) fail(where, "has no notes");
  for (int r = 0; r < repeat; ++r) {
    if (j.contains("notes")) parse_notes(j["notes"], t, every * r, out);
    if (j.contains("run")) parse_run(j["run"], t, every * r, out);
  }
}

}  // namespace

Recipe parse_recipe(const json& doc) {
  expect_keys(doc, "recipe", {"bpm", "length", "channels", "loop", "seed", "peak_db", "loudness_lufs",
                              "true_peak_db", "fade_out", "instruments", "tracks", "reverb", "delay"});
  Recipe r;
  const double bpm = number(doc, "bpm", 60.0, "recipe");
  if (bpm <= 0.0) fail("recipe", "\"bpm\" must be positive");
  const double beat = 60.0 / bpm;

  // Length, note times and the delay time follow the tempo: 16 beats at 120 bpm are 8 s. Envelope
  // times, fade_out and the reverb's predelay are not scaled.
  r.length = positive(doc, "length", 0.0, "recipe") * beat;
  if (r.length <= 0.0) fail("recipe", "needs a positive \"length\"");
  r.channels = static_cast<int>(number(doc, "channels", 1.0, "recipe"));
  if (r.channels != 1 && r.channels != 2) fail("recipe", "\"channels\" is 1 or 2");
  r.loop = doc.value("loop", false);
  r.seed = doc.value("seed", std::uint64_t{1});
  r.peak_db = number(doc, "peak_db", r.peak_db, "recipe");
  if (r.peak_db >= 0.0) fail("recipe", "\"peak_db\" must be below full scale");
  if (doc.contains("loudness_lufs")) {
    // Two final levels would contradict each other.
    if (doc.contains("peak_db")) fail("recipe", "give \"peak_db\" or \"loudness_lufs\", not both");
    // Having a value here is what makes master() aim for a loudness instead of a sample peak. The
    // key is known to exist, so the fallback goes unused.
    r.loudness_lufs = number(doc, "loudness_lufs", 0.0, "recipe");
    if (*r.loudness_lufs >= 0.0) fail("recipe", "\"loudness_lufs\" must be below 0");
  } else if (doc.contains("true_peak_db")) {
    fail("recipe", "\"true_peak_db\" goes with \"loudness_lufs\"");
  }
  r.true_peak_db = number(doc, "true_peak_db", r.true_peak_db, "recipe");
  if (r.true_peak_db >= 0.0) fail("recipe", "\"true_peak_db\" must be below full scale");
  r.fade_out = positive(doc, "fade_out", r.fade_out, "recipe");

  std::map<std::string, int> index;
  auto insts = doc.find("instruments");
  if (insts == doc.end() || !insts->is_object() || insts->empty()) fail("recipe", "needs \"instruments\"");
  for (const auto& [name, body] : insts->items()) {
    // Taken before the push, so it is the position the new instrument is about to get. The JSON
    // library sorts object keys, so the order follows the names, not the file.
    index[name] = static_cast<int>(r.instruments.size());
    r.instruments.push_back(parse_instrument(name, body));
  }

  auto tracks = doc.find("tracks");
  if (tracks == doc.end() || !tracks->is_array()) fail("recipe", "needs a list of \"tracks\"");
  for (const auto& t : *tracks) parse_track(t, index, beat, r.notes);
  if (r.notes.empty()) fail("recipe", "has no notes");
  // Checked on the flattened list, so a repeat that carries a note past the end is caught too.
  // Only the start matters; a note may last beyond the length.
  for (const Note& n : r.notes) {
    if (n.at >= r.length) fail("recipe", "a note starts after the end (at " + std::to_string(n.at) + " s)");
  }

  if (auto it = doc.find("reverb"); it != doc.end()) {
    expect_keys(*it, "reverb", {"mix", "size", "damp", "width", "predelay"});
    r.reverb.mix = positive(*it, "mix", r.reverb.mix, "reverb");
    r.reverb.size = std::clamp(number(*it, "size", r.reverb.size, "reverb"), 0.0, 1.0);
    r.reverb.damp = std::clamp(number(*it, "damp", r.reverb.damp, "reverb"), 0.0, 1.0);
    r.reverb.width = std::clamp(number(*it, "width", r.reverb.width, "reverb"), 0.0, 1.0);
    r.reverb.predelay = positive(*it, "predelay", r.reverb.predelay, "reverb");
  }
  if (auto it = doc.find("delay"); it != doc.end()) {
    expect_keys(*it, "delay", {"time", "feedback", "mix", "tone"});
    // The default time is scaled by the tempo as well, not just a given one.
    r.delay.time = positive(*it, "time", r.delay.time, "delay") * beat;
    // Kept below 1 so that the echoes in apply_delay die away instead of building up.
    r.delay.feedback = std::clamp(number(*it, "feedback", r.delay.feedback, "delay"), 0.0, 0.95);
    r.delay.mix = positive(*it, "mix", r.delay.mix, "delay");
    r.delay.tone = std::clamp(number(*it, "tone", r.delay.tone, "delay"), 0.0, 1.0);
  }
  return r;
}

Recipe load_recipe(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    // The library's parse_error is not a std::runtime_error, so it is converted here to the type
    // the other failures use.
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  try {
    return parse_recipe(doc);
  } catch (const std::runtime_error& e) {
    // Gives messages such as "a.json: track lead: no such instrument".
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

}  // namespace synth
