// Smoke test of the SDL backend against a real display (skipped without one).

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/game_font.hpp"
#include "platform/png_codec.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/sdl_video.hpp"
#include "x_window.hpp"

namespace plat {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Size.
// With it a failed size comparison prints as 320x200 instead of a dump of raw bytes.
void PrintTo(const Size& s, std::ostream* out) { *out << s.w << "x" << s.h; }
}  // namespace plat

namespace {

namespace fs = std::filesystem;
using plat::RendererChoice;

// The channels are int so that expect_near can stream them as numbers; a std::uint8_t would come
// out as a character in the failure message.
struct Rgb {
  int r, g, b;
  // As a colour to clear or draw with; the channels are 0..255.
  plat::Rgba opaque() const {
    // The casts are required: narrowing an int inside braces does not compile. Alpha is fixed at
    // 255, so a clear made with this hides what was there before.
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
  }
};

// Looks at the environment only and connects to nothing. A variable that names a dead display
// therefore passes here, and the test then fails in open() with SDL's reason instead of being
// skipped.
bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as no display.
    if (value && *value) return true;
  }
  return false;
}

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may be invalid once the variable changes.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Puts back exactly what was there: a variable that was set, even to nothing, is set again, and
  // one that was unset is unset again. Nested scopes on one name work because they end in reverse
  // order.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object. The callers here pass string
  // literals or pointers to them.
  const char* name_;
  // No value means the variable was not set at all, which is different from an empty string.
  std::optional<std::string> old_;
};

// A scratch folder that lives as long as the object. Its name depends on the process id alone, so
// two objects in one process would share a folder and the first to go would delete it for both:
// keep one alive at a time.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("platform_sdl_test-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Fills the image row by row by asking colour_at for each pixel, then encodes it as RGBA. Tests
// that need a file without an alpha channel encode an ImageRgb themselves. The ASSERT leaves only
// this helper: the calling test is marked failed but runs on.
void write_png(const std::string& file, int w, int h, const std::function<SDL_Color(int, int)>& colour_at) {
  plat::ImageRgba image{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const SDL_Color c = colour_at(x, y);
      std::uint8_t* p = image.pixels.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  const auto png = plat::encode_png(image);
  ASSERT_FALSE(png.empty());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when a test loads it on the next line.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// A quiet 440 Hz tone, 16-bit mono.
void write_wav(const std::string& file, double seconds) {
  // Two bytes a sample: 2.0 seconds give 88200 samples and 176400 bytes of data.
  const std::uint32_t rate = 44100, samples = std::uint32_t(seconds * rate), bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  // RIFF numbers are little-endian, and these helpers copy the value as it lies in memory, so they
  // hold on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // The comma operator keeps the writes in this order, which is the file layout. The RIFF size is
  // 36 + bytes because the header takes 44 bytes and the first 8 are not counted. The format block
  // says PCM, one channel, rate * 2 bytes a second, 2 bytes a frame and 16 bits a sample.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
  // The step of 0.0627 radians a sample is 2 * pi * 440 / 44100. The amplitude of 2000 out of
  // 32767 keeps the tone quiet.
  for (std::uint32_t i = 0; i < samples; ++i) u16(std::uint16_t(std::int16_t(2000 * std::sin(i * 0.0627))));
  ASSERT_TRUE(out.good());
}

// Rows are packed with no padding, three bytes a pixel: (5, 5) in an image 300 wide starts at byte
// (5 * 300 + 5) * 3 = 4515. There is no bounds check, which is why many tests assert the image's
// width before they look at a pixel.
Rgb pixel(const plat::ImageRgb& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

// EXPECT is used for each channel so that one wrong pixel reports red, green and blue together. A
// tolerance of 0 asks for the exact colour; tests allow more where scaling or blending rounds.
void expect_near(Rgb actual, Rgb expected, int tolerance, const std::string& where) {
  EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << where << ": red " << actual.r << " vs " << expected.r;
  EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << where << ": green " << actual.g << " vs " << expected.g;
  EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << where << ": blue " << actual.b << " vs " << expected.b;
}

// The platform does not hand out its window, so the ids SDL gives, counted up from 1, are tried in
// turn and the first living window is taken. Null when none of the ids 1 to 63 exists, as before
// open().
SDL_Window* the_window() {
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  }
  return nullptr;
}

// This process's threads by name.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  // Linux lists one folder a thread here. A thread that ends between the listing and the read
  // still adds an entry, with an empty name, so the count is that of the listing.
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  return names;
}

// Asks SDL which renderer the window really got, whatever was requested. An empty string means
// there is no window or renderer, so a test that expects "not software" has to rule out the empty
// name first.
std::string renderer_name() {
  SDL_Renderer* r = SDL_GetRenderer(the_window());
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0) return "";
  return info.name;
}

// Volumes of the mixer channels now playing, sorted.
std::vector<int> playing_volumes() {
  std::vector<int> volumes;
  // Passing -1 only asks: Mix_AllocateChannels returns the present number of channels, and
  // Mix_Volume below returns the volume without setting it. Mix_Playing also counts paused
  // channels, so a paused sound still shows up here.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
    if (Mix_Playing(ch)) volumes.push_back(Mix_Volume(ch, -1));
  }
  // Sorted so that the tests need not know which channel a sound was given.
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

// Nothing is opened in SetUp: each test calls open() itself, so it can first set the environment,
// pick the renderer, or open several platforms one after another. The members are public because
// the tables of cases hold lambdas that take an SdlTest& and reach push() and platform_ through
// it, which protected access would not allow from a derived test class.
class SdlTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may take a display for
    // granted.
    if (!has_display()) GTEST_SKIP() << "no display";
  }

  void open(RendererChoice renderer = RendererChoice::software, bool fullscreen = false) {
    plat::SdlOptions options;
    options.fullscreen = fullscreen;
    options.width = 320;
    options.height = 200;
    options.renderer = renderer;
    options.org = "platform-sdl-test";
    options.app = "smoke";
    // The answer of the OpenGL probe is kept in this folder, and it is new for each test, so
    // automatic starts without a remembered answer. The platform's own data_dir() is a different
    // folder, made from org and app.
    options.data_dir = dir_.path().string();
    std::string error;
    // The new platform is made before the assignment would free an old one, and a second platform
    // is refused while one is open. A test that opens again must therefore reset platform_ first.
    platform_ = plat::make_sdl_platform(options, error);
    ASSERT_NE(platform_, nullptr) << error;
    // Let the window settle: SDL reports it shown, exposed and focused.
    for (int i = 0; i < 3; ++i) platform_->poll();
  }

  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on failure, so comparing with 1 catches both ways of losing it.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  // Only queues the event; the real window is neither minimised nor moved. The tests thus see how
  // poll() reacts to the event, whatever the window manager does.
  void push_window_event(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(what);
    e.window.windowID = SDL_GetWindowID(the_window());
    push(e);
  }

  // Only the scancode is filled in and the key code stays 0, so the Back tests hold only while the
  // platform goes by scancodes.
  void push_key(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.windowID = SDL_GetWindowID(the_window());
    push(e);
  }

  // Members are destroyed in reverse order, and this order matters: the platform closes first,
  // then its folder is deleted, and last the audio driver variable is restored. The dummy driver
  // must be in place before open() starts the sound.
  ScopedEnv silent_audio_{"SDL_AUDIODRIVER", "dummy"};
  TempDir dir_;
  std::unique_ptr<plat::Platform> platform_;
};

// --- Start-up ---------------------------------------------------------------------------------------------------

TEST(SdlStartTest, NoDisplayGivesNullAndAReason) {
  // A null driver or display means that the variable is unset for the case, not that it is left
  // alone.
  const struct {
    const char* name;
    const char* video_driver;
    const char* display;
  } cases[] = {
      {"unknown X display", "x11", ":4711"},
      {"unknown X display, any driver", nullptr, ":4711"},
      {"no display at all", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Where a DRM device exists SDL may rightly find a display without X or Wayland.
    if (!c.video_driver && fs::exists("/dev/dri")) continue;
    // These three last for one pass of the loop, so each case starts from the real environment.
    // The Wayland variable is unset as well, or SDL could find a display there and the start would
    // succeed.
    ScopedEnv driver("SDL_VIDEODRIVER", c.video_driver);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    EXPECT_EQ(plat::make_sdl_platform({}, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // The reason has to be a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST_F(SdlTest, SecondPlatformIsRefusedWhileOneIsOpen) {
  open();
  std::string error;
  EXPECT_EQ(plat::make_sdl_platform({}, error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(SoftwareRasteriserTest, RecognisesCpuRenderers) {
  // The AMD entry names LLVM just as llvmpipe does, so a match on "LLVM" alone would take a real
  // GPU for a CPU renderer. An empty name does not count as software either.
  const struct {
    const char* gl_renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::sdl::is_software_rasteriser(c.gl_renderer), c.software) << c.gl_renderer;
}

// Walks one folder through its life: nothing kept, an answer kept, a probe without an answer, a
// newer answer, and spoilt files. The order matters, since each step builds on the file the one
// before it left.
TEST(GlProbeMemoryTest, AnAnswerIsKeptForItsDriverOnly) {
  TempDir dir;
  const std::string folder = dir.path().string();
  using plat::sdl::GlProbe;
  EXPECT_FALSE(plat::sdl::remembered_gl_probe(folder, "key")) << "nothing kept yet";

  plat::sdl::remember_gl_probe(folder, "key", GlProbe{"Mesa Intel(R) UHD Graphics 620", {}});
  auto kept = plat::sdl::remembered_gl_probe(folder, "key");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->renderer, "Mesa Intel(R) UHD Graphics 620");
  // This was not set when the answer was stored; reading it back sets it, which tells a kept
  // answer from a fresh probe.
  EXPECT_TRUE(kept->remembered);
  EXPECT_FALSE(plat::sdl::remembered_gl_probe(folder, "another driver"));

  // A probe that did not answer says nothing of the driver: the answer before it stays.
  plat::sdl::remember_gl_probe(folder, "key", GlProbe{{}, "the OpenGL probe did not answer", false});
  ASSERT_TRUE(plat::sdl::remembered_gl_probe(folder, "key"));
  EXPECT_EQ(plat::sdl::remembered_gl_probe(folder, "key")->renderer, "Mesa Intel(R) UHD Graphics 620");

  // No OpenGL at all is an answer too, and a newer answer replaces the old.
  plat::sdl::remember_gl_probe(folder, "new key", GlProbe{{}, "Could not create GL context\nat all"});
  kept = plat::sdl::remembered_gl_probe(folder, "new key");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->renderer.empty());
  // The line break inside the error comes back as a space, because a break would upset a file that
  // is read line by line.
  EXPECT_EQ(kept->error, "Could not create GL context at all");
  // The folder holds one answer only: storing one for "new key" dropped the one for "key".
  EXPECT_FALSE(plat::sdl::remembered_gl_probe(folder, "key"));

  // A file cut short or written by hand is no answer.
  for (const char* text : {"", "new key\n", "new key\nllvmpipe\n", "new key\n\n\n", "new key\nllvmpipe\nerror\n"}) {
    // Taken as a line each for key, renderer and error, these texts either lack a line, leave both
    // renderer and error empty, or fill both. An answer needs exactly one of the two. The key
    // matches throughout, so a refusal comes from the rest of the text.
    std::ofstream(dir.file("gl-probe.txt"), std::ios::trunc) << text;
    EXPECT_FALSE(plat::sdl::remembered_gl_probe(folder, "new key")) << text;
  }
  // With no folder to look in there is simply no answer.
  EXPECT_FALSE(plat::sdl::remembered_gl_probe("", "new key"));
}

TEST(GlProbeMemoryTest, TheKeyFollowsWhatPicksTheDriver) {
  const std::string now = plat::sdl::gl_driver_key();
  EXPECT_EQ(plat::sdl::gl_driver_key(), now);
  // The key is stored as one line of the file, so it must not contain a break.
  EXPECT_EQ(now.find('\n'), std::string::npos);
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                           "__GLX_VENDOR_LIBRARY_NAME", "SDL_VIDEODRIVER", "LD_LIBRARY_PATH"}) {
    // One variable is changed at a time and restored at the end of the pass, so each is shown to
    // alter the key by itself. The comparison after the loop shows that the key is worked out
    // afresh and returns to its first value.
    ScopedEnv changed(name, "something-else-entirely");
    EXPECT_NE(plat::sdl::gl_driver_key(), now) << name;
  }
  EXPECT_EQ(plat::sdl::gl_driver_key(), now);
}

TEST_F(SdlTest, AutoTakesTheRememberedAnswerAndKeepsANewOne) {
  open(RendererChoice::automatic);
  const std::string probed = renderer_name();
  // Must go before the next open(), as only one platform may exist at a time.
  platform_.reset();
  // What the probe found is kept for this driver.
  const auto kept = plat::sdl::remembered_gl_probe(dir_.path().string(), plat::sdl::gl_driver_key());
  ASSERT_TRUE(kept);
  EXPECT_EQ(plat::sdl::is_software_rasteriser(kept->renderer), probed == "software") << kept->renderer;

  // The next start goes by the kept answer, whichever it says.
  const struct {
    const char* gl_renderer;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"Imagined GPU 9000", false}};
  // Both answers are made up, and at least one of them contradicts the machine the test runs on.
  // If the platform probed again instead of reading the file, that case would fail.
  for (const auto& c : cases) {
    plat::sdl::remember_gl_probe(dir_.path().string(), plat::sdl::gl_driver_key(), {c.gl_renderer, {}});
    open(RendererChoice::automatic);
    EXPECT_EQ(renderer_name() == "software", c.software) << c.gl_renderer << ": " << renderer_name();
    platform_.reset();
  }
}

// --- Drawing, for each renderer choice ----------------------------------------------------------------------

class SdlDrawTest : public SdlTest, public ::testing::WithParamInterface<RendererChoice> {
 protected:
  // The X server confirms a new size a little later, and GL drivers resize their buffers at a present: a game
  // frame or two, as in a real resize.
  void resize_window(int w, int h) {
    // On X11 the call only asks for the size. The loop then gives the answer at least 10 * 10 ms
    // to arrive, with poll() taking in the event and present() letting the driver resize its
    // buffers.
    SDL_SetWindowSize(the_window(), w, h);
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      platform_->poll();
      platform_->begin_draw({0, 0, 0, 255});
      platform_->present();
    }
    // One more poll after the last present, so that a size which arrived during the final round is
    // known before the test asks for screen_size().
    platform_->poll();
  }
};

INSTANTIATE_TEST_SUITE_P(Renderers, SdlDrawTest,
                         ::testing::Values(RendererChoice::software, RendererChoice::gpu, RendererChoice::automatic),
                         [](const auto& info) {
                           // The returned text becomes part of the test's name, where GoogleTest
                           // takes only letters, digits and underscores.
                           switch (info.param) {
                             case RendererChoice::software: return std::string("Software");
                             case RendererChoice::gpu: return std::string("Gpu");
                             default: return std::string("Auto");
                           }
                         });

TEST_P(SdlDrawTest, RendererIsTheOneAskedFor) {
  open(GetParam());
  const std::string name = renderer_name();
  // Needed before the comparisons: an empty name also differs from "software" and would pass the
  // gpu case. For automatic, this is the whole check, because the right renderer depends on the
  // machine.
  ASSERT_FALSE(name.empty());
  if (GetParam() == RendererChoice::software) {
    EXPECT_EQ(name, "software");
  } else if (GetParam() == RendererChoice::gpu) {
    EXPECT_NE(name, "software");
  }
}

TEST_P(SdlDrawTest, ScreenAndReadBackAreTheWindowInPixels) {
  open(GetParam());
  EXPECT_EQ(platform_->screen_size(), (plat::Size{320, 200}));
  platform_->begin_draw({10, 20, 30, 255});
  // Read before present(): SDL leaves the back buffer's contents undefined once it has been
  // presented. The other drawing tests keep the same order.
  const plat::ImageRgb image = platform_->read_pixels();
  platform_->present();
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ASSERT_EQ(image.pixels.size(), 320u * 200u * 3u);
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}}) {
    expect_near(pixel(image, x, y), {10, 20, 30}, 0, "corner");
  }
}

TEST_P(SdlDrawTest, ResizedWindowDrawsAtItsNewSize) {
  open(GetParam());
  resize_window(400, 300);
  ASSERT_EQ(platform_->screen_size(), (plat::Size{400, 300}));
  platform_->begin_draw({0, 0, 0, 255});
  // The rectangle covers x 300 to 399 and y 200 to 299, so it ends on the very last pixel of the
  // new size. The two points checked are its last pixel and the one diagonally outside its first,
  // both exact, so a shift by one pixel fails.
  platform_->fill_rect(300, 200, 100, 100, {0, 200, 0, 255});
  const plat::ImageRgb image = platform_->read_pixels();
  platform_->present();
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  expect_near(pixel(image, 399, 299), {0, 200, 0}, 0, "new corner");
  expect_near(pixel(image, 299, 199), {0, 0, 0}, 0, "beside the rectangle");
}

// A window taller than wide shows the game in its middle square, with dark bands above and below: the game
// draws, reads back and is tapped in that square, as on a landscape screen.
TEST_P(SdlDrawTest, AWindowTallerThanWideLetterboxesTheGameInItsMiddleSquare) {
  open(GetParam());
  resize_window(300, 400);
  // The side is the shorter one, 300, and the 100 pixels left over are split into two bands of 50.
  ASSERT_EQ(platform_->screen_size(), (plat::Size{300, 300}));
  platform_->begin_draw({10, 20, 30, 255});
  platform_->fill_rect(0, 0, 10, 10, {0, 200, 0, 255});
  const plat::ImageRgb game = platform_->read_pixels();
  ASSERT_EQ(game.width, 300);
  ASSERT_EQ(game.height, 300);
  expect_near(pixel(game, 5, 5), {0, 200, 0}, 0, "the game's top left");
  expect_near(pixel(game, 299, 299), {10, 20, 30}, 0, "its bottom right");
  // The whole window: the square 50 px down, the bands dark.
  SDL_Renderer* r = SDL_GetRenderer(the_window());
  // SDL_RenderReadPixels with a null rectangle reads the current viewport, so the viewport is
  // first put back to the whole window; otherwise the bands would be out of reach.
  SDL_RenderSetViewport(r, nullptr);
  std::vector<std::uint8_t> whole(300 * 400 * 3);
  ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, whole.data(), 300 * 3), 0) << SDL_GetError();
  const plat::ImageRgb window{300, 400, whole};
  // The same spot as (5, 5) in the game, 50 pixels further down in the window.
  expect_near(pixel(window, 5, 55), {0, 200, 0}, 0, "the game's corner in the window");
  expect_near(pixel(window, 150, 25), {0, 0, 0}, 0, "the band above");
  expect_near(pixel(window, 150, 375), {0, 0, 0}, 0, "the band below");
  expect_near(pixel(window, 150, 200), {10, 20, 30}, 0, "the game");
  platform_->present();

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  // Window coordinates: taking off the upper band makes y 250 - 50 = 200, while x keeps its 100
  // because the square is as wide as the window.
  press.button.x = 100, press.button.y = 250;
  press.button.windowID = SDL_GetWindowID(the_window());
  push(press);
  const plat::FrameInput in = platform_->poll();
  EXPECT_TRUE(in.pointer_pressed);
  EXPECT_FLOAT_EQ(in.pointer_x, 100);
  EXPECT_FLOAT_EQ(in.pointer_y, 200) << "in the game's square";
}

TEST_P(SdlDrawTest, FullscreenCoversTheDesktop) {
  open(GetParam(), true);
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
  for (int i = 0; i < 3; ++i) platform_->poll();
  EXPECT_EQ(platform_->screen_size(), (plat::Size{desktop.w, desktop.h}));
  // The game lays out for screen_size(): the window really is that large, with or without a window manager.
  if (const auto shown = x_window_size(the_window())) {
    EXPECT_EQ((plat::Size{shown->first, shown->second}), platform_->screen_size());
  }
  const plat::ImageRgb image = platform_->read_pixels();
  platform_->present();
  EXPECT_EQ((plat::Size{image.width, image.height}), platform_->screen_size());
}

TEST_F(SdlTest, TheOpenGlProbeLeavesNoThreadsBehind) {
  auto rasteriser_threads = [] {
    const auto names = thread_names();
    // Searching backwards from position 0 can match only at the start of the name, so this counts
    // the threads whose name begins with llvmpipe.
    return std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("llvmpipe", 0) == 0; });
  };
  // Counted before open(), because threads of earlier tests in this process may still be running
  // and must not be blamed on the probe.
  const std::size_t before = thread_names().size();
  const auto rasteriser_before = rasteriser_threads();
  open(RendererChoice::automatic);
  if (renderer_name() != "software") GTEST_SKIP() << "OpenGL here is a GPU, whose driver the game uses";
  EXPECT_EQ(rasteriser_threads(), rasteriser_before);
  // SDL's sound thread (and its device watch) at most.
  EXPECT_LE(thread_names().size(), before + 2);
}

TEST_P(SdlDrawTest, QuadCornersMapToTextureCorners) {
  open(GetParam());
  // 8x8 texture, one colour per quadrant.
  const SDL_Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  const std::string file = dir_.file("quadrants.png");
  write_png(file, 8, 8, [&](int x, int y) { return y < 4 ? (x < 4 ? red : green) : (x < 4 ? blue : yellow); });
  const plat::TextureInfo tex = platform_->load_texture(file);
  ASSERT_NE(tex.id, 0);
  EXPECT_EQ(tex.width, 8);
  EXPECT_EQ(tex.height, 8);

  const Rgb r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255}, y{255, 255, 0}, grey{40, 40, 40};
  // A quad lists the places of the texture's top left, top right, bottom right and bottom left in
  // that order, while the expected colours go by place on the screen. Mirrored puts the texture's
  // left edge at x = 240, so the screen's top left shows green, the texture's top right.
  const struct {
    const char* name;
    plat::Quad quad;
    Rgb top_left, top_right, bottom_right, bottom_left;
  } cases[] = {
      {"upright", {{80, 240, 240, 80}, {50, 50, 150, 150}}, r, g, y, b},
      {"mirrored", {{240, 80, 80, 240}, {50, 50, 150, 150}}, g, r, b, y},
      {"upside down", {{80, 240, 240, 80}, {150, 150, 50, 50}}, b, y, g, r},
  };
  for (const auto& c : cases) {
    platform_->begin_draw({40, 40, 40, 255});
    platform_->draw_quad(tex.id, c.quad);
    const plat::ImageRgb image = platform_->read_pixels();
    platform_->present();
    ASSERT_EQ(image.width, 320);
    const std::string name = c.name;
    // The box runs from 80 to 240 and from 50 to 150, so these four points are the centres of its
    // quarters, far from the seams where filtering mixes two colours.
    expect_near(pixel(image, 120, 75), c.top_left, 8, name + " top left");
    expect_near(pixel(image, 200, 75), c.top_right, 8, name + " top right");
    expect_near(pixel(image, 200, 125), c.bottom_right, 8, name + " bottom right");
    expect_near(pixel(image, 120, 125), c.bottom_left, 8, name + " bottom left");
    expect_near(pixel(image, 40, 100), grey, 0, name + " outside");
    expect_near(pixel(image, 280, 30), grey, 0, name + " outside");
  }
}

TEST_P(SdlDrawTest, APreScaledTextureStillFillsItsQuad) {
  open(GetParam());
  // Big enough to be pre-scaled by the software renderer; drawn at the hinted half size.
  const SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  const std::string file = dir_.file("halves.png");
  write_png(file, 128, 128, [&](int x, int) { return x < 64 ? red : blue; });
  const plat::TextureInfo tex = platform_->load_texture(file, 0.5f);
  EXPECT_EQ(tex.width, 128);  // the image's own size, whatever the backend keeps
  platform_->begin_draw({40, 40, 40, 255});
  // The quad is 64 pixels wide, half of the 128 in the file, which agrees with the 0.5 hint. The
  // points below lie a few pixels inside and outside its edges, so a kept copy whose size was
  // mistaken for the image's own would leave grey inside or paint outside.
  platform_->draw_quad(tex.id, {{100, 164, 164, 100}, {60, 60, 124, 124}});
  const plat::ImageRgb image = platform_->read_pixels();
  platform_->present();
  const Rgb r{255, 0, 0}, b{0, 0, 255}, grey{40, 40, 40};
  expect_near(pixel(image, 102, 62), r, 8, "top left");
  expect_near(pixel(image, 161, 121), b, 8, "bottom right");
  expect_near(pixel(image, 98, 90), grey, 0, "left of it");
  expect_near(pixel(image, 166, 90), grey, 0, "right of it");
}

TEST_P(SdlDrawTest, BlendingMixesWithWhatIsBelow) {
  open(GetParam());
  const std::string white = dir_.file("white.png"), half = dir_.file("half.png");
  write_png(white, 4, 4, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
  write_png(half, 4, 4, [](int, int) { return SDL_Color{255, 255, 255, 128}; });
  const plat::TextureId white_id = platform_->load_texture(white).id, half_id = platform_->load_texture(half).id;
  ASSERT_NE(white_id, 0);
  ASSERT_NE(half_id, 0);
  const plat::Quad area{{100, 220, 220, 100}, {60, 60, 140, 140}, 1.0f};

  const struct {
    const char* name;
    std::function<void()> draw;
    Rgb expected;
  } cases[] = {
      {"quad alpha", [&] { plat::Quad q = area; q.alpha = 0.5f; platform_->draw_quad(white_id, q); }, {128, 128, 128}},
      {"texture alpha", [&] { platform_->draw_quad(half_id, area); }, {128, 128, 128}},
      {"both alphas", [&] { plat::Quad q = area; q.alpha = 0.5f; platform_->draw_quad(half_id, q); }, {64, 64, 64}},
      {"invisible quad", [&] { plat::Quad q = area; q.alpha = 0; platform_->draw_quad(white_id, q); }, {0, 0, 0}},
      {"no texture", [&] { platform_->draw_quad(0, area); }, {0, 0, 0}},
      {"rectangle", [&] { platform_->fill_rect(100, 60, 120, 80, {255, 0, 0, 128}); }, {128, 0, 0}},
  };
  // Over black the result is the colour times its alpha: white at 0.5 gives 128, and a texture
  // alpha of 128 / 255 times a quad alpha of 0.5 gives 64. Texture 0 has to be accepted and draw
  // nothing. The tolerance of 3 covers the rounding of different renderers.
  for (const auto& c : cases) {
    platform_->begin_draw({0, 0, 0, 255});
    c.draw();
    const plat::ImageRgb image = platform_->read_pixels();
    platform_->present();
    ASSERT_EQ(image.width, 320);
    expect_near(pixel(image, 160, 100), c.expected, 3, c.name);
    expect_near(pixel(image, 20, 20), {0, 0, 0}, 0, std::string(c.name) + " outside");
  }
}

TEST_P(SdlDrawTest, AnOpaqueImageCoversWhatIsBelowYetBlendsWhenSeeThroughOrTurned) {
  open(GetParam());
  // An RGB file, no alpha channel: the backend copies it instead of blending it.
  const std::string file = dir_.file("opaque.png");
  const plat::ImageRgb red{64, 64, [] {
                             std::vector<std::uint8_t> p(64 * 64 * 3);
                             for (std::size_t i = 0; i < p.size(); i += 3) p[i] = 200, p[i + 1] = 50, p[i + 2] = 50;
                             return p;
                           }()};
  const auto png = plat::encode_png(red);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const plat::TextureId id = platform_->load_texture(file).id;
  ASSERT_NE(id, 0);
  const Rgb background{40, 160, 40};
  // Builds a square of 64 pixels around (160, 100) by rotating its four corners about the centre.
  // At 0 degrees it is the upright box from 128 to 192 and from 68 to 132, the size of the image,
  // so nothing is scaled.
  auto turned = [](float degrees, float alpha) {
    plat::Quad q;
    const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
    const float lx[4] = {-32, 32, 32, -32}, ly[4] = {-32, -32, 32, 32};
    for (int k = 0; k < 4; ++k) {
      q.x[k] = 160 + lx[k] * c - ly[k] * s;
      q.y[k] = 100 + lx[k] * s + ly[k] * c;
    }
    q.alpha = alpha;
    return q;
  };
  const struct {
    const char* name;
    plat::Quad quad;
    Rgb centre, corner;  // the middle, and a point of the upright box that a turned image leaves uncovered
  } cases[] = {
      {"upright", turned(0, 1), {200, 50, 50}, {200, 50, 50}},
      {"see-through", turned(0, 0.5f), {120, 105, 45}, {120, 105, 45}},
      {"turned", turned(30, 1), {200, 50, 50}, background},
  };
  for (const auto& c : cases) {
    platform_->begin_draw(background.opaque());
    platform_->draw_quad(id, c.quad);
    const plat::ImageRgb image = platform_->read_pixels();
    platform_->present();
    // See-through is the even mix of image and background: (200 + 40) / 2 = 120, (50 + 160) / 2 =
    // 105 and (50 + 40) / 2 = 45. A plain copy that ignored the quad's alpha would give 200, 50,
    // 50.
    expect_near(pixel(image, 160, 100), c.centre, 3, c.name);
    // This point is 27 pixels left of and above the centre, inside the upright box. Turned back by
    // 30 degrees its x becomes -27 * (0.866 + 0.5), about -37, beyond the edge at -32, so the
    // turned image misses it and the background must show.
    expect_near(pixel(image, 133, 73), c.corner, 3, std::string(c.name) + " corner");
  }
}

// The frame's clear is seen wherever the first picture leaves it: around it, or through it.
TEST_P(SdlDrawTest, TheClearShowsWhereverTheBackdropLeavesItToShow) {
  open(GetParam());
  const std::string file = dir_.file("backdrop.png");
  const plat::ImageRgb blue{32, 32, std::vector<std::uint8_t>(32 * 32 * 3, 0)};
  plat::ImageRgb image = blue;
  // Starts at the third byte and steps by three, so only the blue channel of the black copy is
  // raised, to 200.
  for (std::size_t i = 2; i < image.pixels.size(); i += 3) image.pixels[i] = 200;
  const auto png = plat::encode_png(image);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const plat::TextureId id = platform_->load_texture(file).id;
  ASSERT_NE(id, 0);
  const Rgb clear{200, 100, 0};
  const struct {
    const char* name;
    plat::Quad quad;
    Rgb corner, middle;
  } cases[] = {
      {"covering", {{0, 320, 320, 0}, {0, 0, 200, 200}, 1.0f}, {0, 0, 200}, {0, 0, 200}},
      {"see-through", {{0, 320, 320, 0}, {0, 0, 200, 200}, 0.5f}, {100, 50, 100}, {100, 50, 100}},
      {"a pixel short", {{1, 320, 320, 1}, {0, 0, 200, 200}, 1.0f}, clear, {0, 0, 200}},
      {"smaller", {{100, 220, 220, 100}, {50, 50, 150, 150}, 1.0f}, clear, {0, 0, 200}},
  };
  for (int round = 0; round < 2; ++round) {  // and again, once its scaled copies are made
    // Leaving out the clear is correct only in the covering case. At half alpha the clear mixes
    // in, (200 + 0) / 2 = 100 for red, and with the quad starting at x = 1 it fills column 0,
    // which is where the corner is sampled.
    for (const auto& c : cases) {
      platform_->begin_draw(clear.opaque());
      platform_->draw_quad(id, c.quad);
      const plat::ImageRgb shot = platform_->read_pixels();
      platform_->present();
      expect_near(pixel(shot, 0, 0), c.corner, 2, std::string(c.name) + " corner");
      expect_near(pixel(shot, 160, 100), c.middle, 2, std::string(c.name) + " middle");
    }
  }
}

// An image drawn larger or smaller than its pixels looks the same in every frame it stands still, whether it is
// scaled as drawn or from a copy made at that size, and so does one passing through sizes.
TEST_P(SdlDrawTest, AScaledImageLooksTheSameFrameAfterFrame) {
  open(GetParam());
  const std::string file = dir_.file("stripes.png");
  // The odd size and the pattern that changes at each pixel, in colour and in alpha, make a tiny
  // shift or a different filter visible in the comparison.
  write_png(file, 37, 23, [](int x, int y) {
    return SDL_Color{Uint8(x * 7), Uint8(y * 11), Uint8((x + y) % 2 ? 255 : 0), Uint8(x % 3 ? 255 : 90)};
  });
  const plat::TextureId id = platform_->load_texture(file).id;
  ASSERT_NE(id, 0);
  for (const float scale : {0.6f, 1.7f, 3.1f}) {
    // The scales give fractional sizes: 1.7 makes the image 62.9 by 39.1 pixels. A scaled copy has
    // whole pixels, so this is where it could differ from scaling as drawn.
    const plat::Quad quad{{20, 20 + 37 * scale, 20 + 37 * scale, 20}, {10, 10, 10 + 23 * scale, 10 + 23 * scale}, 1};
    std::vector<plat::ImageRgb> frames;
    for (int frame = 0; frame < 4; ++frame) {
      platform_->begin_draw(Rgb{30, 60, 90}.opaque());
      platform_->draw_quad(id, quad);
      frames.push_back(platform_->read_pixels());
      platform_->present();
    }
    // Compared byte for byte with the first frame, with no tolerance: a change of one level when
    // the backend switches to a copy would show as a flicker.
    for (std::size_t f = 1; f < frames.size(); ++f)
      EXPECT_EQ(frames[f].pixels, frames[0].pixels) << "scale " << scale << ", frame " << f;
    expect_near(pixel(frames.back(), 5, 5), {30, 60, 90}, 0, "outside the image");
  }
}

TEST_P(SdlDrawTest, APictureDrawnIntoATargetLooksLikeItsPartsDrawnStraight) {
  open(GetParam());
  // Parts with soft, half-covered edges over each other: what a flattened doll is made of.
  const std::string red = dir_.file("soft-red.png"), blue = dir_.file("soft-blue.png");
  // Alpha climbs by 16 a column and is capped at 255 from column 16 on, so the left half is a soft
  // edge and the right half is solid.
  write_png(red, 32, 32, [](int x, int) { return SDL_Color{220, 30, 30, Uint8(std::min(255, x * 16))}; });
  write_png(blue, 32, 32, [](int, int y) { return SDL_Color{20, 40, 230, Uint8(255 - y * 6)}; });
  const plat::TextureId red_id = platform_->load_texture(red).id, blue_id = platform_->load_texture(blue).id;
  const plat::Quad first{{100, 164, 164, 100}, {60, 60, 124, 124}, 1.0f};
  const plat::Quad second{{130, 194, 194, 130}, {80, 80, 144, 144}, 0.7f};
  const Rgb background{60, 160, 60};

  platform_->begin_draw(background.opaque());
  platform_->draw_quad(red_id, first);
  platform_->draw_quad(blue_id, second);
  const plat::ImageRgb straight = platform_->read_pixels();
  platform_->present();

  // The box around both quads: x from 100 to 194 and y from 60 to 144, so 94 by 84 pixels.
  const plat::TextureId target = platform_->create_target(94, 84);
  ASSERT_NE(target, 0);
  const std::size_t bytes = platform_->texture_bytes();
  platform_->begin_target(target);
  auto moved = [](plat::Quad q) {
    // Takes off the box's top left corner, (100, 60), because positions inside a target count from
    // its own corner. Drawing the target back at (100, 60) undoes the shift.
    for (float& x : q.x) x -= 100;
    for (float& y : q.y) y -= 60;
    return q;
  };
  platform_->draw_quad(red_id, moved(first));
  platform_->draw_quad(blue_id, moved(second));
  platform_->end_target();
  platform_->begin_draw(background.opaque());
  platform_->draw_quad(target, {{100, 194, 194, 100}, {60, 60, 144, 144}, 1.0f});
  const plat::ImageRgb flattened = platform_->read_pixels();
  platform_->present();

  ASSERT_EQ(straight.pixels.size(), flattened.pixels.size());
  // The largest difference over all channels of the frame. The half-covered pixels are the hard
  // part: a target that applied alpha twice, once when filled and again when drawn, would come out
  // darker along the soft edges.
  int worst = 0;
  for (std::size_t i = 0; i < straight.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(straight.pixels[i]) - int(flattened.pixels[i])));
  EXPECT_LE(worst, 3) << "the picture differs from its parts by up to " << worst;
  expect_near(pixel(flattened, 20, 20), background, 0, "outside the picture");
  platform_->release_texture(target);
  // The byte count was taken while the target existed, so releasing it must give back its 94 * 84
  // pixels of four bytes each, and no more.
  EXPECT_EQ(platform_->texture_bytes(), bytes - 94u * 84u * 4u);
}

TEST_P(SdlDrawTest, TextIsCentredSizedAndColoured) {
  open(GetParam());
  const float size = 40;
  for (int frame = 0; frame < 2; ++frame) {  // the second frame draws from the cache
    platform_->begin_draw({0, 0, 0, 255});
    platform_->draw_text("Hello", 160, 100, size, {255, 0, 0, 255});
    const plat::ImageRgb image = platform_->read_pixels();
    platform_->present();
    ASSERT_EQ(image.width, 320);
    // Begins as an inside-out box, so the first bright pixel sets all four sides. If none is
    // found, right stays -1 and the ASSERT below reports that no text was drawn.
    int left = image.width, right = -1, top = image.height, bottom = -1, max_green = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Rgb p = pixel(image, x, y);
        max_green = std::max({max_green, p.g, p.b});
        // The faint pixels of smoothed glyph edges are ignored, so the box follows the solid
        // strokes. Green and blue are looked at before this line and so cover those pixels too.
        if (p.r < 128) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, 160, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 100, 6);
    // "Hello" spans a capital's height: about three quarters of the em.
    EXPECT_GT(bottom - top, size * 0.6);
    EXPECT_LT(bottom - top, size * 0.9);
    EXPECT_EQ(max_green, 0) << "red text has no green or blue";
  }
}

// What the game measures a text by before it draws it (the toast, the grown-ups' card) is never less than what SDL_ttf draws in the
// game's font, hinted at the sizes a toast takes, and not much more.
TEST(GameFontTest, AMeasuredTextIsNoNarrowerThanTheDrawnOne) {
  // No platform is opened here, so SDL_ttf has to be started by the test itself. That also lets it
  // run without a display.
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  const std::string font_file = plat::SdlOptions{}.font_file;
  const struct {
    const char* text;
    bool ascii;  // other characters are taken as wide as the widest letter, so only these are measured closely
  } texts[] = {
      {"Photo saved at  /home/someone/.local/share/winter-dress-up", true},
      {"Could not save the photo", true},
      {"WWW MMM mmm www @@@ %%% ___", true},
      {"iiil.,;:|!' ()[]{}", true},
      {"For grown-ups", true},
      {"plus seventy-seven?", true},
      {"Try again in 5 seconds", true},
      {"Photo saved at  /home/Zo\u00eb/Bilder/\u00c9t\u00e9 \u2026 \u65e5\u672c", false},
  };
  for (const int px : {9, 12, 18, 22, 27, 36, 43, 65}) {
    TTF_Font* font = TTF_OpenFont(font_file.c_str(), px);
    ASSERT_NE(font, nullptr) << font_file << ": " << TTF_GetError();
    for (const auto& t : texts) {
      SCOPED_TRACE(std::to_string(px) + " px: " + t.text);
      int w = 0, h = 0;
      ASSERT_EQ(TTF_SizeUTF8(font, t.text, &w, &h), 0);
      const float measured = plat::text_width(t.text, static_cast<float>(px));
      EXPECT_GE(measured, static_cast<float>(w));
      if (t.ascii) {
        // The allowance is 8 percent plus half a pixel a character, as hinting shifts each glyph a
        // little: a text of 13 characters drawn 100 pixels wide may measure up to 114.5. Counting
        // bytes is right because this branch has ASCII text only.
        EXPECT_LE(measured, static_cast<float>(w) * 1.08f + 0.5f * static_cast<float>(std::string(t.text).size()));
      }
      // A line's height, which lays out the lines of the grown-ups' card, is the drawn one's or a little more.
      EXPECT_GE(plat::line_height(static_cast<float>(px)), static_cast<float>(h));
      EXPECT_LE(plat::line_height(static_cast<float>(px)), static_cast<float>(h) + 3);
    }
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

// --- Input, pause and time --------------------------------------------------------------------------------------

TEST_F(SdlTest, PressReportsItsOwnPositionOnceAndFingersAreDropped) {
  open();
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 100, press.button.y = 50;
  press.button.windowID = SDL_GetWindowID(the_window());
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 10, move.motion.y = 20;
  move.motion.windowID = press.button.windowID;
  // Both events reach the same poll, with the movement last. If the platform kept just the newest
  // position, the press would be reported at (10, 20) instead of where it happened.
  push(press);
  push(move);
  plat::FrameInput in = platform_->poll();
  EXPECT_TRUE(in.pointer_pressed);
  EXPECT_FLOAT_EQ(in.pointer_x, 100);
  EXPECT_FLOAT_EQ(in.pointer_y, 50);

  in = platform_->poll();
  EXPECT_FALSE(in.pointer_pressed);
  EXPECT_FLOAT_EQ(in.pointer_x, 10);
  EXPECT_FLOAT_EQ(in.pointer_y, 20);

  // Copied from the left press, so it differs in the button alone. One poll then takes in this and
  // the finger event, and neither may count as a press.
  SDL_Event right = press;
  right.button.button = SDL_BUTTON_RIGHT;
  push(right);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.5f, finger.tfinger.y = 0.5f;
  push(finger);
  EXPECT_FALSE(platform_->poll().pointer_pressed);
}

TEST_F(SdlTest, BackIsHeldWhileEscapeOrBackKeyIsDown) {
  open();
  using Events = std::vector<std::pair<SDL_Scancode, bool>>;  // key, down
  // Each entry of frames is the batch of key events queued before one poll, and held is what that
  // poll must say. A key pressed and released within one batch still counts as held for that
  // frame, or a quick tap would be lost. With both keys down, releasing one keeps Back held until
  // the other is up.
  const struct {
    const char* name;
    std::vector<Events> frames;
    std::vector<bool> held;
  } cases[] = {
      {"escape held", {{{SDL_SCANCODE_ESCAPE, true}}, {}, {{SDL_SCANCODE_ESCAPE, false}}}, {true, true, false}},
      {"back key held", {{{SDL_SCANCODE_AC_BACK, true}}, {}, {{SDL_SCANCODE_AC_BACK, false}}}, {true, true, false}},
      {"tap within a frame", {{{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}}, {}}, {true, false}},
      {"both, one released",
       {{{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_AC_BACK, true}}, {{SDL_SCANCODE_ESCAPE, false}},
        {{SDL_SCANCODE_AC_BACK, false}}},
       {true, true, false}},
      {"other key", {{{SDL_SCANCODE_SPACE, true}}, {{SDL_SCANCODE_SPACE, false}}}, {false, false}},
  };
  for (const auto& c : cases) {
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      for (auto [key, down] : c.frames[f]) push_key(key, down);
      EXPECT_EQ(platform_->poll().back_held, c.held[f]) << c.name << ", frame " << f;
    }
  }
}

TEST_F(SdlTest, QuitIsReportedByTheNextPoll) {
  const struct {
    const char* name;
    std::function<void(SdlTest&)> ask;
  } cases[] = {
      {"window closed", [](SdlTest& t) { SDL_Event e{}; e.type = SDL_QUIT; t.push(e); }},
      {"game quits", [](SdlTest& t) { t.platform_->quit(); }},
  };
  for (const auto& c : cases) {
    open();
    // Polled before asking as well, so that a request left over from the platform of the previous
    // case would be noticed.
    EXPECT_FALSE(platform_->poll().quit_requested) << c.name;
    c.ask(*this);
    EXPECT_TRUE(platform_->poll().quit_requested) << c.name;
    platform_.reset();
  }
}

TEST_F(SdlTest, MinimisedOrBackgroundPausesTimeAndSound) {
  open();
  const std::string music = dir_.file("music.wav");
  // Long enough that the one-shot started below is still playing when the channels are counted
  // again.
  write_wav(music, 2.0);
  const plat::SoundId sound = platform_->load_sound(music);
  ASSERT_NE(sound, 0) << "no audio with the dummy driver";
  platform_->play_loop(sound, 1, 1.0f);

  const struct {
    const char* name;
    std::function<void(SdlTest&)> leave, back;
  } cases[] = {
      {"minimised", [](SdlTest& t) { t.push_window_event(SDL_WINDOWEVENT_MINIMIZED); },
       [](SdlTest& t) { t.push_window_event(SDL_WINDOWEVENT_RESTORED); }},
      {"background",
       [](SdlTest& t) { SDL_Event e{}; e.type = SDL_APP_WILLENTERBACKGROUND; t.push(e); },
       [](SdlTest& t) { SDL_Event e{}; e.type = SDL_APP_DIDENTERFOREGROUND; t.push(e); }},
  };
  for (const auto& c : cases) {
    c.leave(*this);
    for (int frame = 0; frame < 3; ++frame) {
      const plat::FrameInput in = platform_->poll();
      EXPECT_TRUE(in.paused) << c.name;
      EXPECT_EQ(in.dt, 0.0) << c.name;
      // With -1 SDL_mixer returns the number of paused channels, so 1 is the loop and 2 further
      // down is the loop plus the one-shot.
      EXPECT_EQ(Mix_Paused(-1), 1) << c.name << ": the loop is paused";
    }
    // A sound started while paused waits too.
    platform_->play_once(sound, 2, 1.0f);
    EXPECT_EQ(Mix_Paused(-1), 2) << c.name;
    c.back(*this);
    // Lets some time pass so that the first frame after the pause has a dt above zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const plat::FrameInput in = platform_->poll();
    EXPECT_FALSE(in.paused) << c.name;
    EXPECT_GT(in.dt, 0.0) << c.name;
    EXPECT_EQ(Mix_Paused(-1), 0) << c.name;
    EXPECT_EQ(playing_volumes().size(), 2u) << c.name << ": the loop and the one-shot play on";
    // Ends this case's one-shot, so that the next case again begins with the loop alone and its
    // count of 1 holds.
    platform_->stop_player(2);
  }
}

TEST_F(SdlTest, DtIsRealTimeClampedToATenth) {
  open();
  const struct {
    int sleep_ms;
    double low, high;
  } cases[] = {{40, 0.040, 0.070}, {250, 0.1, 0.1}};
  // The sleep of 40 ms is below the limit and passes through, with 30 ms of room for a late
  // wake-up. The one of 250 ms must give exactly 0.1, so its two bounds are equal. The first poll
  // in the loop starts the measured interval.
  for (const auto& c : cases) {
    platform_->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.sleep_ms));
    const double dt = platform_->poll().dt;
    EXPECT_GE(dt, c.low) << c.sleep_ms << " ms";
    EXPECT_LE(dt, c.high) << c.sleep_ms << " ms";
  }
}

TEST_F(SdlTest, ASleepWithNothingToDoCountsWholeAndInputEndsIt) {
  open();
  const struct {
    const char* name;
    double sleep;
    int input_after_ms;  // -1: none
    double low, high;    // of the next dt
  } cases[] = {
      {"counted whole, not as a long frame", 0.3, -1, 0.29, 0.45},
      {"half a second at most", 5.0, -1, 0.49, 0.7},
      {"a tap ends it", 2.0, 50, 0.045, 0.4},
  };
  // A sleep through wait_for_input is not held to the tenth of a second that limits an ordinary
  // frame: 0.3 s has to come back as about 0.3. The lower bounds are a little under the nominal
  // times because timers may fire slightly early.
  for (const auto& c : cases) {
    platform_->poll();
    std::thread input;
    if (c.input_after_ms >= 0) {
      // The main thread is blocked in wait_for_input, so the event has to come from another one;
      // SDL_PushEvent may be called from any thread. The thread is joined before the poll and ends
      // before the next case begins.
      input = std::thread([ms = c.input_after_ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
      });
    }
    platform_->wait_for_input(c.sleep);
    if (input.joinable()) input.join();
    const double dt = platform_->poll().dt;
    EXPECT_GE(dt, c.low) << c.name;
    EXPECT_LE(dt, c.high) << c.name;
  }
}

TEST_F(SdlTest, AWindowThatLostItsPictureAsksForOneRedraw) {
  open();
  const struct {
    const char* name;
    std::function<void(SdlTest&)> happen;
    bool redraw;
  } cases[] = {
      {"uncovered", [](SdlTest& t) { t.push_window_event(SDL_WINDOWEVENT_EXPOSED); }, true},
      {"renderer reset", [](SdlTest& t) { SDL_Event e{}; e.type = SDL_RENDER_TARGETS_RESET; t.push(e); }, true},
      {"moved", [](SdlTest& t) { t.push_window_event(SDL_WINDOWEVENT_MOVED); }, false},
  };
  for (const auto& c : cases) {
    // Uses up what the window or the previous case left in the queue, so the redraw seen next
    // belongs to this event.
    platform_->poll();
    c.happen(*this);
    EXPECT_EQ(platform_->poll().redraw, c.redraw) << c.name;
    EXPECT_FALSE(platform_->poll().redraw) << c.name << ": once";
  }
  // Restored from the task bar: the redraw waits for the first frame that runs.
  push_window_event(SDL_WINDOWEVENT_MINIMIZED);
  push_window_event(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_FALSE(platform_->poll().redraw);
  push_window_event(SDL_WINDOWEVENT_RESTORED);
  // No second exposure was sent, so the platform must have remembered the one that arrived while
  // minimised.
  EXPECT_TRUE(platform_->poll().redraw);
}

TEST_F(SdlTest, SoftwareRendererCapsTheFrameRate) {
  open(RendererChoice::software);
  platform_->poll();
  const auto start = std::chrono::steady_clock::now();
  double total_dt = 0;
  // Nothing is drawn or presented here, so the waiting is done by poll() itself. Twelve polls at
  // 60 a second take about 0.2 s, and the bounds of 11 and 14 frames are 0.183 and 0.233 s.
  for (int i = 0; i < 12; ++i) total_dt += platform_->poll().dt;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(seconds, 11.0 / 60);
  EXPECT_LT(seconds, 14.0 / 60);
  // The steps handed to the game must add up to the time that really passed, or it would run fast
  // or slow under the cap.
  EXPECT_NEAR(total_dt, seconds, 0.02);
}

// --- Sound -----------------------------------------------------------------------------------------------------

TEST_F(SdlTest, PlayersKeepTheirChannelsAndVolumes) {
  open();
  const std::string long_file = dir_.file("long.wav");
  write_wav(long_file, 3.0);
  const plat::SoundId tone = platform_->load_sound(long_file);
  ASSERT_NE(tone, 0);

  platform_->play_loop(tone, 1, 0.5f);
  platform_->play_once(tone, 1, 0.5f);
  platform_->play_once(tone, 2, 1.0f);
  // SDL_mixer's full volume is 128, so 0.5 becomes 64. Player 1 owns two of the channels, its loop
  // and its one-shot, and a change of its volume must reach both.
  EXPECT_EQ(playing_volumes(), (std::vector<int>{64, 64, 128}));

  platform_->set_player_volume(1, 0.25f);
  EXPECT_EQ(playing_volumes(), (std::vector<int>{32, 32, 128}));
  platform_->set_player_volume(1, 0.0f);
  EXPECT_EQ(playing_volumes(), (std::vector<int>{0, 0, 128})) << "muted sounds keep playing";

  // More one-shots than channels: the loop keeps its own.
  for (int i = 0; i < plat::sdl::Audio::kOneShotChannels + 5; ++i) platform_->play_once(tone, 3, 1.0f);
  // The flood fills the one-shot channels and takes no more: their number plus the one loop.
  EXPECT_EQ(playing_volumes().size(), std::size_t(1 + plat::sdl::Audio::kOneShotChannels));
  int loops = 0;
  // The loop channels are the first kLoopChannels numbers, so looking at these alone tells whether
  // the loop survived.
  for (int ch = 0; ch < plat::sdl::Audio::kLoopChannels; ++ch) loops += Mix_Playing(ch);
  EXPECT_EQ(loops, 1);

  platform_->stop_player(3);
  platform_->stop_player(1);
  // One sound remains at full volume, so the flood from player 3 did not push out the one-shot
  // that player 2 started earlier.
  EXPECT_EQ(playing_volumes(), (std::vector<int>{128})) << "only player 2's one-shot is left";
  platform_->stop_player(2);
  EXPECT_TRUE(playing_volumes().empty());

  // A restarted loop replaces the old one instead of doubling it.
  platform_->play_loop(tone, 1, 1.0f);
  platform_->play_loop(tone, 1, 0.5f);
  EXPECT_EQ(playing_volumes(), (std::vector<int>{64}));
}

TEST_F(SdlTest, OneShotEndsAndFreesItsChannel) {
  open();
  const std::string short_file = dir_.file("short.wav");
  write_wav(short_file, 0.05);
  const plat::SoundId blip = platform_->load_sound(short_file);
  ASSERT_NE(blip, 0);
  platform_->play_once(blip, 1, 1.0f);
  EXPECT_EQ(playing_volumes().size(), 1u);
  // Far longer than the 0.05 s of sound, to leave time for the audio buffers to run out.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(playing_volumes().empty());
}

// --- Resources and system ---------------------------------------------------------------------------------------

TEST_F(SdlTest, ResourcesLoadOnceAndMissingFilesGiveZero) {
  open();
  const std::string png = dir_.file("dot.png"), wav = dir_.file("dot.wav");
  write_png(png, 3, 5, [](int, int) { return SDL_Color{1, 2, 3, 255}; });
  write_wav(wav, 0.1);
  const plat::TextureInfo first = platform_->load_texture(png);
  EXPECT_NE(first.id, 0);
  // A second load of the same path returns the same id instead of another texture.
  EXPECT_EQ(platform_->load_texture(png).id, first.id);
  EXPECT_EQ(platform_->load_texture(dir_.file("missing.png")).id, 0);
  const plat::SoundId sound = platform_->load_sound(wav);
  EXPECT_NE(sound, 0);
  EXPECT_EQ(platform_->load_sound(wav), sound);
  EXPECT_EQ(platform_->load_sound(dir_.file("missing.wav")), 0);
}

// A file's texture found again by its file must not be one that was released.
TEST_F(SdlTest, AReleasedTextureIsMadeAnewByTheNextLoadOfItsFile) {
  open();
  const std::string png = dir_.file("red.png");
  write_png(png, 4, 4, [](int, int) { return SDL_Color{200, 20, 20, 255}; });
  const plat::TextureId first = platform_->load_texture(png).id;
  ASSERT_NE(first, 0);
  const std::size_t bytes = platform_->texture_bytes();
  platform_->release_texture(first);
  // Four by four pixels of four bytes, 64 in all.
  EXPECT_EQ(platform_->texture_bytes(), bytes - 4u * 4u * 4u);
  const plat::TextureId again = platform_->load_texture(png).id;
  EXPECT_NE(again, 0);
  EXPECT_EQ(platform_->texture_bytes(), bytes);
  // A valid id and the right byte count do not prove that the pixels were uploaded again, so the
  // texture is drawn and looked at.
  platform_->begin_draw(Rgb{0, 0, 0}.opaque());
  platform_->draw_quad(again, {{10, 50, 50, 10}, {10, 10, 50, 50}, 1.0f});
  const plat::ImageRgb image = platform_->read_pixels();
  platform_->present();
  expect_near(pixel(image, 30, 30), {200, 20, 20}, 3, "the texture made again");
}

TEST_F(SdlTest, ImagesPreparedOnAnotherThreadBecomeTexturesAndBrokenFilesSayWhy) {
  open();
  const std::string png = dir_.file("wide.png"), junk = dir_.file("junk.png"), bad_wav = dir_.file("junk.wav");
  write_png(png, 40, 20, [](int, int) { return SDL_Color{9, 8, 7, 255}; });
  {
    std::ofstream(junk) << "not a picture";
    std::ofstream(bad_wav) << "RIFF....WAVEnope";
  }
  std::unique_ptr<plat::PreparedImage> image;
  std::string good_error, junk_error;
  // Joined at once: the point is that prepare_image works away from the main thread, not that it
  // runs beside it. The join also ends the thread before the locals it refers to are read.
  std::thread([&] {
    image = platform_->prepare_image(png, 1.0f, good_error);
    EXPECT_EQ(platform_->prepare_image(junk, 1.0f, junk_error), nullptr);
  }).join();
  ASSERT_NE(image, nullptr) << good_error;
  EXPECT_FALSE(junk_error.empty());
  const std::size_t before = platform_->texture_bytes();
  // Back on the main thread, where SDL's renderer has to be used. The image is moved in, so the
  // platform owns it from here on.
  const plat::TextureInfo tex = platform_->add_texture(std::move(image));
  EXPECT_NE(tex.id, 0);
  EXPECT_EQ(tex.width, 40);
  EXPECT_EQ(platform_->texture_bytes() - before, 40u * 20u * 4u);
  std::string wav_error;
  EXPECT_EQ(platform_->load_sound(bad_wav, wav_error), 0);
  EXPECT_FALSE(wav_error.empty());
}

TEST_F(SdlTest, DataDirIsThePerAppFolderWithoutSlash) {
  // Set before open(), so that the folder is under the temporary one however early the platform
  // looks it up.
  ScopedEnv data_home("XDG_DATA_HOME", dir_.path().c_str());
  open();
  const std::string dir = platform_->data_dir();
  // Compared as text, so a slash at the end would fail the test.
  EXPECT_EQ(dir, (dir_.path() / "platform-sdl-test" / "smoke").string());
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(SdlTest, OpenUrlHandsTheAddressToTheDesktop) {
  // A stand-in for the desktop's opener that writes down what it was given.
  const std::string opened = dir_.file("opened.txt");
  const std::string opener = dir_.file("xdg-open");
  {
    std::ofstream script(opener);
    // The script writes to a second name and then renames it. The rename happens in one step, so
    // the waiting loop below finds either no file or the whole address.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > " << opened << ".part && mv " << opened << ".part " << opened << "\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  // The temporary folder comes first, so this xdg-open is found before a real one; the rest of
  // PATH stays because the script needs mv.
  const std::string path = dir_.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  ScopedEnv with_opener("PATH", path.c_str());
  open();
  // The address contains characters that mean something to a shell. It must arrive unchanged as
  // the script's first argument.
  platform_->open_url("https://example.org/a?b=c&d");
  // The opener runs as its own process, so the file appears some time later. Waits up to 200 * 10
  // ms, two seconds; after that the comparison fails on an empty text.
  for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(opened);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "https://example.org/a?b=c&d");
}

}  // namespace
