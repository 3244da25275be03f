// What the scene reader and the play-script parser say about broken input: the file, and the line or the place
// in the JSON, so that whoever edits a scene or a script finds the mistake at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene_file.hpp"
#include "engine/scripted_play.hpp"

namespace {

// An input and the whole message it must give. Messages are compared in full, so any change of
// wording in the reader or parser has to be made here too.
struct Broken {
  const char* text;
  const char* message;
};

// Reads the text as if it came from Level1.json; the name serves only for the message and no such
// file is needed. A scene that loads after all is reported as a failure, with its text.
std::string scene_error(const std::string& text) {
  std::string error;
  const auto scene = eng::read_scene_text(text, "Level1.json", error);
  EXPECT_FALSE(scene) << text;
  return error;
}

TEST(LoadErrors, BrokenJsonGivesTheLineAndColumn) {
  // Columns count from 1. The first text has 30 characters, so its end is met at column 31. In the
  // second the column is that of the last character of the stray "pos", 23, whereas a number too
  // large is placed by its first character, 38. Input with nothing but white space is reported as
  // empty, with no position.
  const Broken cases[] = {
      {"{ \"objects\": [ { \"name\": \"A\", ",
       "Level1.json: line 1, column 31: syntax error while parsing object key - unexpected end of input; "
       "expected string literal"},
      {"{\n  \"objects\": [\n    { \"name\": \"A\" },\n    { \"name\": \"B\" \"pos\": [1, 2] }\n  ]\n}",
       "Level1.json: line 4, column 23: syntax error while parsing object - unexpected string literal; expected '}'"},
      {"", "Level1.json: the file is empty"},
      {" \n\t\n", "Level1.json: the file is empty"},
      {"{\n \"objects\": [ { \"name\": \"A\", \"pos\": [1e999, 2] } ] }",
       "Level1.json: line 2, column 38: number too large: 1e999"},
  };
  for (const auto& c : cases) EXPECT_EQ(scene_error(c.text), c.message);
}

// Valid JSON with wrong contents has no line to point at, so the message gives the path of the
// value, then the names of the objects around it. For the second number of `pos` in the first
// child of the fourth object that is objects[3].children[0].pos[1] (in Snow > Hat). A key with a
// space in it is written in brackets and quotes, as in templates["btn fx"].
TEST(LoadErrors, WrongValuesAreNamedByTheirPathInTheFile) {
  // Numbers can fail at two stages: 1e999 does not fit a double and is refused while parsing, with
  // line and column, but 1e300 parses and is refused here as out of range for a position. Where a
  // whole number is needed, -1e20 gets the same message as 2.5. The messages for unknown keys list
  // the known ones in order, so teaching the reader a new key changes the expected text of each
  // case at that level.
  const Broken cases[] = {
      // The file itself and its top-level parts.
      {"[1, 2]", "Level1.json: expected a JSON object with the scene's objects"},
      {R"({"objects": {}})", "Level1.json: objects: expected an array of objects"},
      {R"({"script": 5})", "Level1.json: script: expected a string"},
      {R"({"clear": "#zzzzzz"})", "Level1.json: clear: expected a colour such as \"#2d2a6e\""},
      {R"({"clear": "#fff"})", "Level1.json: clear: expected a colour such as \"#2d2a6e\""},
      {R"({"templates": []})", "Level1.json: templates: expected an object of templates by name"},
      {R"({"fields": {"hat": 3}})", "Level1.json: fields.hat: expected an object path or \"@template\""},
      // Names.
      {R"({"objects": [{"pos": [1, 2]}]})", "Level1.json: objects[0]: an object without a name"},
      {R"({"objects": [{"name": 3}]})", "Level1.json: objects[0].name: expected a string"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [7]}]}]})",
       "Level1.json: objects[0].children[0].children[0]: expected an object with a name (in A > B)"},
      // Wrong types and bad numbers at several depths.
      {R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"},
                       {"name": "Snow", "children": [{"name": "Hat", "pos": [1, "x"]}]}]})",
       "Level1.json: objects[3].children[0].pos[1]: expected a number (in Snow > Hat)"},
      {R"({"objects": [{"name": "A", "pos": [1]}]})", "Level1.json: objects[0].pos: expected 2 or 3 numbers (in A)"},
      {R"({"objects": [{"name": "A", "pos": [1e300, 2]}]})",
       "Level1.json: objects[0].pos[0]: number out of range (in A)"},
      {R"({"objects": [{"name": "A", "active": "yes"}]})",
       "Level1.json: objects[0].active: expected true or false (in A)"},
      {R"({"objects": [{"name": "A", "sprite": {"path": "S", "order": 2.5}}]})",
       "Level1.json: objects[0].sprite.order: expected a whole number (in A)"},
      {R"({"objects": [{"name": "A", "sprite": {"path": "S", "order": -1e20}}]})",
       "Level1.json: objects[0].sprite.order: expected a whole number (in A)"},
      {R"({"objects": [{"name": "A", "sprite": 5}]})",
       "Level1.json: objects[0].sprite: expected a resource path or {path, order, alpha, pivot} (in A)"},
      {R"({"objects": [{"name": "A", "collider": "round"}]})",
       "Level1.json: objects[0].collider: expected \"fit\" or {size, offset} (in A)"},
      {R"({"objects": [{"name": "A", "sound": {"volume": "loud"}}]})",
       "Level1.json: objects[0].sound.volume: expected a number (in A)"},
      {R"({"objects": [{"name": "A", "behaviours": ["destroy", 1]}]})",
       "Level1.json: objects[0].behaviours[1]: expected a behaviour name (in A)"},
      {R"({"templates": {"btn fx": {"name": "fx", "scale": "big"}}})",
       "Level1.json: templates[\"btn fx\"].scale: expected 2 or 3 numbers (in fx)"},
      // Clips.
      {R"({"objects": [{"name": "A", "anim": {"clips": {"c": {"length": 0}}}}]})",
       "Level1.json: objects[0].anim.clips.c.length: expected a length above 0 seconds (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"c": {"repeat": 1e300}}}}]})",
       "Level1.json: objects[0].anim.clips.c.repeat: expected a whole number (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"c": {"tracks": [{"prop": "q"}]}}}}]})",
       "Level1.json: objects[0].anim.clips.c.tracks[0].prop: unknown prop \"q\" (in A)"},
      {R"({"objects": [{"name": "A",
                       "anim": {"clips": {"c": {"tracks": [{"path": "99999999999", "prop": "x"}]}}}}]})",
       "Level1.json: objects[0].anim.clips.c.tracks[0].path: expected child indices such as \"0/2\", not "
       "\"99999999999\" (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"c": {"tracks": [{"prop": "x", "keys": [[0, 1, 7]]}]}}}}]})",
       "Level1.json: objects[0].anim.clips.c.tracks[0].keys[0][2]: expected the name of an ease (in A)"},
      {R"({"objects": [{"name": "A",
                       "anim": {"clips": {"c": {"tracks": [{"prop": "x", "keys": [[0, 1, "wobble"]]}]}}}}]})",
       "Level1.json: objects[0].anim.clips.c.tracks[0].keys[0][2]: unknown ease \"wobble\" (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"autoplay": "in", "clips": {}}}]})",
       "Level1.json: objects[0].anim.autoplay: no clip named \"in\" (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"ambient": "snow", "clips": {}}}]})",
       "Level1.json: objects[0].anim.ambient: no clip named \"snow\" (in A)"},
      // Keys the reader does not know, at each level: a misspelling must not load as a default.
      {R"({"objects": [{"name": "A", "postion": [1, 2]}]})",
       "Level1.json: objects[0].postion: unknown key (known here: name, active, flatten, pos, scale, rot, sprite, "
       "collider, sound, anim, behaviours, children) (in A)"},
      {R"({"object": []})",
       "Level1.json: object: unknown key (known here: script, clear, objects, templates, fields)"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "sprite": {"path": "S", "oder": 2}}]}]})",
       "Level1.json: objects[0].children[0].sprite.oder: unknown key (known here: path, order, alpha, pivot) "
       "(in A > B)"},
      {R"({"objects": [{"name": "A", "collider": {"size": [1, 1], "centre": [0, 0]}}]})",
       "Level1.json: objects[0].collider.centre: unknown key (known here: size, offset) (in A)"},
      {R"({"objects": [{"name": "A", "sound": {"clip": "Audio/a", "loops": true}}]})",
       "Level1.json: objects[0].sound.loops: unknown key (known here: clip, loop, play, volume, mute) (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"autoPlay": "in"}}]})",
       "Level1.json: objects[0].anim.autoPlay: unknown key (known here: autoplay, ambient, clips) (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"in": {"length": 1, "loop": true}}}}]})",
       "Level1.json: objects[0].anim.clips.in.loop: unknown key (known here: length, repeat, tracks, events) (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"in": {"tracks": [{"prop": "x", "ease": "linear"}]}}}}]})",
       "Level1.json: objects[0].anim.clips.in.tracks[0].ease: unknown key (known here: path, prop, keys) (in A)"},
      {R"({"objects": [{"name": "A", "anim": {"clips": {"in": {"events": [{"time": 1, "call": "hop"}]}}}}]})",
       "Level1.json: objects[0].anim.clips.in.events[0].time: unknown key (known here: t, call) (in A)"},
      {R"({"templates": {"fx": {"name": "fx", "Pos": [0, 0]}}})",
       "Level1.json: templates.fx.Pos: unknown key (known here: name, active, flatten, pos, scale, rot, sprite, "
       "collider, sound, anim, behaviours, children) (in fx)"},
      // Curve names are matched exactly, as code spells them in the table.
      {R"({"objects": [{"name": "A",
                       "anim": {"clips": {"c": {"tracks": [{"prop": "y", "keys": [[0, 1, "easeoutback"]]}]}}}}]})",
       "Level1.json: objects[0].anim.clips.c.tracks[0].keys[0][2]: unknown ease \"easeoutback\" (in A)"},
      // The script's fields.
      {R"({"templates": {"Hat": {"name": "Hat"}}, "fields": {"hat": "@Hatt"}})",
       "Level1.json: fields.hat: unknown template \"Hatt\""},
  };
  // Each text holds one mistake, so the test does not depend on which of several the reader would
  // report first.
  for (const auto& c : cases) EXPECT_EQ(scene_error(c.text), c.message);
}

// The nesting is valid JSON, with each opened object closed again, so the only thing to refuse is
// its depth. At 200 levels it is well past the limit of 64, and the reader must stop with a
// message instead of going on down the stack.
TEST(LoadErrors, DeeplyNestedObjectsAreRefusedNotRecursedInto) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 200; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < 200; ++i) text += "]}";
  text += "]}";
  const std::string error = scene_error(text);
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the path. The rest of the path is long and is left unchecked.
  EXPECT_EQ(error.rfind("Level1.json: objects[0].children[0].children[0]", 0), 0u) << error;
  EXPECT_NE(error.find("objects nested more than 64 deep"), std::string::npos) << error;
}

// The reader must name the file by the full path it was given, since that is what the person
// editing it can open. A file that is not there gets a message of the same form.
TEST(LoadErrors, AFileOnDiskIsNamedAsGiven) {
  const auto dir = std::filesystem::temp_directory_path() / ("load-errors-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "Broken.json").string();
  // The stream is a temporary, destroyed at the end of this statement, which writes out and closes
  // the file before the reader opens it.
  std::ofstream(file) << R"({"objects": [{"name": "A", "rot": "up"}]})";
  std::string error;
  EXPECT_FALSE(eng::read_scene_file(file, error));
  EXPECT_EQ(error, file + ": objects[0].rot: expected 2 or 3 numbers (in A)");
  // The same string is passed again while it still holds the last message; the check below shows
  // that it is replaced, not added to.
  EXPECT_FALSE(eng::read_scene_file((dir / "Missing.json").string(), error));
  EXPECT_EQ(error, (dir / "Missing.json").string() + ": cannot be read");
  std::filesystem::remove_all(dir);
}

// Every scene the game and the tests ship passes the strict reader.
TEST(LoadErrors, EverySceneFileOfTheGameAndTheFixturesReads) {
  // Counting the files keeps the test from passing on folders in which it found nothing to read.
  int files = 0;
  // The folder macros are string literals, joined to "/scenes" by the compiler. Scenes of the game
  // and of the tests go through the same reader, so a new key must be known to it before a scene
  // may use it.
  for (const std::string dir : {GAME_ASSET_DIR "/scenes", GAME_TEST_ASSET_DIR "/scenes"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      std::string error;
      // The reader's message already names the file and the place, so it is enough to print on
      // failure.
      EXPECT_TRUE(eng::read_scene_file(entry.path().string(), error)) << error;
      ++files;
    }
  }
  // A lower bound, so that adding scenes does not break the test.
  EXPECT_GE(files, 7);
}

// The stricter reader still reads every part of a good file as before.
TEST(LoadErrors, AGoodFileReadsEveryPart) {
  const char* text = R"({
    "script": "Title", "clear": "#102030",
    "objects": [{
      "name": "A", "active": false, "pos": [1, 2], "rot": 30, "scale": 2,
      "sprite": {"path": "Sprites/A", "order": 4, "alpha": 0.5, "pivot": [0, 1]},
      "collider": {"size": [2, 3], "offset": [0.5, -0.5]},
      "sound": {"clip": "Audio/a", "loop": true, "volume": 0.25},
      "anim": {"autoplay": "in", "clips": {"in": {"length": 2, "repeat": 0,
        "tracks": [{"path": "0/1", "prop": "sprite", "keys": [[0, "Sprites/B"], [1, 3, "easeOutBack"]]}],
        "events": [{"t": 1.5, "call": "hop"}]}}},
      "behaviours": ["destroy"],
      "children": [{"name": "B", "sprite": "Sprites/B", "collider": "fit"}]
    }],
    "templates": {"fx": {"name": "fx", "pos": [0, 0, 5]}},
    "fields": {"puff": "@fx", "kid": "A/0"}
  })";
  std::string error;
  const auto s = eng::read_scene_text(text, "dir/Good.json", error);
  ASSERT_TRUE(s) << error;
  // The scene's name is the file's name without its folder and extension: "dir/Good.json" gives
  // "Good".
  EXPECT_EQ(s->name, "Good");
  EXPECT_EQ(s->script, "Title");
  // Two hex digits for each channel: "#102030" has red 0x10 and blue 0x30.
  EXPECT_EQ(s->clear.r, 0x10);
  EXPECT_EQ(s->clear.b, 0x30);
  ASSERT_EQ(s->objects.size(), 1u);
  const eng::ObjectDef& a = s->objects[0];
  EXPECT_FALSE(a.active);
  EXPECT_EQ(a.pos.y, 2);
  // Two numbers are enough for a position, and z is then 0. The template further down gives three
  // and keeps its z of 5.
  EXPECT_EQ(a.pos.z, 0);
  // A single number for `rot` is a turn about z, the axis that turns a flat picture on the screen.
  EXPECT_EQ(a.rot.z, 30);
  EXPECT_EQ(a.scale.x, 2);
  // A single number for `scale` goes to all the axes, z included.
  EXPECT_EQ(a.scale.z, 2);
  ASSERT_TRUE(a.sprite);
  EXPECT_EQ(a.sprite->order, 4);
  // Fractions such as 0.5 and 0.25 are exact in binary, so comparing them for plain equality is
  // sound here.
  EXPECT_EQ(a.sprite->alpha, 0.5f);
  EXPECT_EQ(a.sprite->pivot.y, 1);
  ASSERT_TRUE(a.collider);
  // A collider with a size of its own is not fitted to the sprite; the child below asks for "fit"
  // and has the flag set.
  EXPECT_FALSE(a.collider->fit);
  EXPECT_EQ(a.collider->size.y, 3);
  EXPECT_EQ(a.collider->offset.x, 0.5f);
  ASSERT_TRUE(a.sound);
  EXPECT_TRUE(a.sound->loop);
  // `play` was left out of the file, so a sound does not start by itself unless the scene says so.
  EXPECT_FALSE(a.sound->play);
  EXPECT_EQ(a.sound->volume, 0.25f);
  ASSERT_TRUE(a.anim);
  const eng::AnimClip& clip = *a.anim->clips.at("in");
  EXPECT_EQ(clip.length, 2);
  // Zero must come through as written, not be taken for a missing value.
  EXPECT_EQ(clip.repeat, 0);
  ASSERT_EQ(clip.tracks.size(), 1u);
  // The path is split into child indices: "0/1" is the second child of the first child.
  EXPECT_EQ(clip.tracks[0].path, (std::vector<int>{0, 1}));
  ASSERT_EQ(clip.tracks[0].keys.size(), 2u);
  // A key's value is kept by its type: a string goes into `text`, a number into `value`. Here one
  // track has both kinds.
  EXPECT_EQ(clip.tracks[0].keys[0].text, "Sprites/B");
  // This key names no ease, so it gets the linear one; the next key names its own.
  EXPECT_EQ(clip.tracks[0].keys[0].ease, eng::Ease::linear);
  EXPECT_EQ(clip.tracks[0].keys[1].value, 3);
  EXPECT_EQ(clip.tracks[0].keys[1].ease, eng::Ease::out_back);
  ASSERT_EQ(clip.events.size(), 1u);
  EXPECT_EQ(clip.events[0].call, "hop");
  EXPECT_EQ(a.behaviours, std::vector<std::string>{"destroy"});
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_TRUE(a.children[0].collider->fit);
  // A sprite given as a bare string is the same as an object with only a path.
  EXPECT_EQ(a.children[0].sprite->path, "Sprites/B");
  EXPECT_EQ(s->templates.at("fx").pos.z, 5);
  // The fields come out sorted by name: the file has puff before kid, and the result has kid
  // first.
  EXPECT_EQ(s->fields, (std::vector<std::pair<std::string, std::string>>{{"kid", "A/0"}, {"puff", "@fx"}}));
}

// A message gives the line's number and, in brackets, its text; an unknown command is quoted in
// the message instead.
TEST(LoadErrors, ABrokenScriptLineIsNamedWithWhatItNeeds) {
  const Broken cases[] = {
      {"wait 1\njump 3\n", "line 2: unknown command \"jump\""},
      {"wait\n", "line 1 (wait): expected seconds, a number from 0 to 86400"},
      {"# start\n\nwait 0.5x\n", "line 3 (wait 0.5x): expected seconds, a number from 0 to 86400"},
      {"wait -1\n", "line 1 (wait -1): expected seconds, a number from 0 to 86400"},
      {"wait nan\n", "line 1 (wait nan): expected seconds, a number from 0 to 86400"},
      {"wait 1e9\n", "line 1 (wait 1e9): expected seconds, a number from 0 to 86400"},
      {"wait 0x10\n", "line 1 (wait 0x10): expected seconds, a number from 0 to 86400"},
      {"wait inf\n", "line 1 (wait inf): expected seconds, a number from 0 to 86400"},
      {"wait 1 2\n", "line 1 (wait 1 2): expected seconds, a number from 0 to 86400"},
      {"frames 1.5\n", "line 1 (frames 1.5): expected a whole number of frames"},
      {"frames 1e300\n", "line 1 (frames 1e300): expected a whole number of frames"},
      {"tap\n", "line 1 (tap): expected an object name or X Y"},
      {"back x\n", "line 1 (back x): expected seconds to hold Back, or nothing"},
      {"resize 10\n", "line 1 (resize 10): expected a width and a height in pixels"},
      {"resize 0 720\n", "line 1 (resize 0 720): expected a width and a height in pixels"},
      {"resize 1280 720 3\n", "line 1 (resize 1280 720 3): expected a width and a height in pixels"},
      {"resize 1280.5 720\n", "line 1 (resize 1280.5 720): expected a width and a height in pixels"},
      {"dump\n", "line 1 (dump): expected an object name"},
      {"screenshot   \n", "line 1 (screenshot): expected a file name"},
      {"state now\n", "line 1 (state now): takes nothing after it"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The whole script is refused for one bad line while it is being parsed, so no command has run
    // by then.
    EXPECT_FALSE(eng::parse_play_script(c.text, error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

// Covers the forms that come close to the refused ones: a wait of exactly 0, `back` with and
// without a time, and `tap` with either a name or two numbers.
TEST(LoadErrors, GoodScriptLinesStillParse) {
  std::string error;
  const auto commands = eng::parse_play_script(
      "wait 0\nwait 2.5\nframes 3\ntap Play Btn\ntap 10 20\nback\nback 0.4\nresize 640 360\ndump A/0\nstate\n"
      "touchables\nscreenshot out.png\nreward\nads empty\n",
      error);
  ASSERT_TRUE(commands) << error;
  // One command for each of the 14 lines.
  ASSERT_EQ(commands->size(), 14u);
  // The name runs to the end of the line, so names with spaces need no quotes.
  EXPECT_EQ((*commands)[3].rest, "Play Btn");
  EXPECT_EQ((*commands)[13].line, 14);
}

}  // namespace
