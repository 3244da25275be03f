#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>

#include "platform/png_codec.hpp"
#include "snowman.hpp"

namespace {

using test::Harness;

constexpr const char* kClock = "2024-03-05 13:07:09";

// The picture's name from the fixed clock at a game time.
std::string picture_name(const char* clock, double at) {
  return "Quellory " + eng::format_time(eng::add_seconds(*eng::parse_time(clock), at), "dd-MM-yyyy_hh-mm-ss") +
         ".png";
}

struct Capture {
  double tap = -1, at = -1;  // game times of the "DownloadBtn" tap and of the capture
  std::vector<eng::Json> files, errors, toasts;
  plat::ImageRgb screen;  // what the screen showed at the capture
};

// Taps the camera button in a ready showcase and runs the picture sequence to its end.
Capture take_picture(Harness& h) {
  Capture c;
  const std::size_t m = h.mark();
  h.tap("DownloadBtn");
  c.tap = h.time();
  while (h.events("file", m).empty() && h.events("file_error", m).empty() && h.time() < c.tap + 3) h.frames(1);
  c.at = h.time();
  c.screen = h.inspect().capture_screen();
  h.advance(c.tap + 1.9 - h.time());
  c.files = h.events("file", m);
  c.errors = h.events("file_error", m);
  c.toasts = h.events("toast", m);
  return c;
}

TEST(Level3Picture, SavesTheShowcaseWithoutItsButtons) {
  const std::string dir = snow::fresh_dir("picture");
  Harness h({.width = 1280, .height = 720, .scene = "Level3", .clock = kClock, .data_dir = dir});
  snow::reach_showcase(h);
  const eng::Vec2 camera = h.engine().camera().to_screen(h.obj("DownloadBtn").position());
  const Capture c = take_picture(h);

  EXPECT_NEAR(c.at - c.tap, 1.3, 1e-6);
  ASSERT_EQ(c.files.size(), 1u);
  const std::string name = picture_name(kClock, c.at);
  EXPECT_EQ(name.substr(9, 11), "05-03-2024_");
  EXPECT_EQ(name.substr(20, 2), "01");  // 13 o'clock on the 12-hour clock
  EXPECT_EQ(c.files[0]["path"], dir + "/" + name);
  EXPECT_EQ(snow::files_in(dir), std::set<std::string>{name});
  ASSERT_EQ(c.toasts.size(), 1u);
  EXPECT_EQ(c.toasts[0]["text"], "Photo saved at  " + dir);
  EXPECT_NEAR(c.toasts[0]["frame"].get<double>() / 60, c.at, 1e-6);

  const auto bytes = snow::read_bytes(dir + "/" + name);
  EXPECT_EQ(c.files[0]["bytes"], bytes.size());
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);  // bits per channel
  EXPECT_EQ(bytes[25], 2);  // colour type: RGB, no alpha
  const auto picture = plat::decode_png_rgb(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1280);
  EXPECT_EQ(picture->height, 720);
  EXPECT_TRUE(picture->pixels == c.screen.pixels) << "the picture is what the screen showed";

  // The interface is back afterwards, and the picture has none of it where the camera button is.
  for (const char* back : {"DownloadBtn", "MG_btn", "Top UI", "Right_UI"}) EXPECT_TRUE(h.obj(back).active()) << back;
  const plat::ImageRgb now = h.inspect().capture_screen();
  const std::size_t at = (static_cast<std::size_t>(camera.y) * 1280 + static_cast<std::size_t>(camera.x)) * 3;
  EXPECT_NE(std::vector<std::uint8_t>(picture->pixels.begin() + at, picture->pixels.begin() + at + 3),
            std::vector<std::uint8_t>(now.pixels.begin() + at, now.pixels.begin() + at + 3));
  const std::size_t m = h.mark();
  h.tap("MusicBtn");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
}

TEST(Level3Picture, OneTapAtATime) {
  Harness h({.scene = "Level3", .data_dir = snow::fresh_dir("one-at-a-time")});
  snow::reach_showcase(h);
  std::size_t m = h.mark();
  h.tap("DownloadBtn");
  h.advance(0.5);
  h.tap("DownloadBtn");
  h.advance(1.25);
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  EXPECT_EQ(h.events("file", m).size(), 1u);
  h.advance(0.1);
  h.tap("DownloadBtn");
  h.advance(1.9);
  EXPECT_EQ(h.events("file", m).size(), 2u);
}

TEST(Level3Picture, TwelveHoursLaterTheSameNameGetsANumber) {
  const std::string dir = snow::fresh_dir("twelve-hours");
  // 01:07 and 13:07 of the same day read the same on the 12-hour clock.
  const char* morning = "2024-03-05 01:07:09";
  std::string first;
  {
    Harness h({.scene = "Level3", .clock = morning, .data_dir = dir});
    snow::reach_showcase(h);
    const Capture c = take_picture(h);
    ASSERT_EQ(c.files.size(), 1u);
    first = c.files[0]["path"];
  }
  const auto first_bytes = snow::read_bytes(first);
  Harness later({.scene = "Level3", .clock = kClock, .data_dir = dir});
  later.advance(snow::kOpened);
  // Another snowman, so that the two pictures differ.
  later.tap("PHat4");
  later.tap("DoneBtn");
  later.advance(8.6);
  const Capture c = take_picture(later);
  ASSERT_EQ(c.files.size(), 1u);
  const std::string name = picture_name(kClock, c.at);
  ASSERT_EQ(first, dir + "/" + picture_name(morning, c.at)) << "both captures fall on the same name";
  ASSERT_EQ(first, dir + "/" + name);
  const std::string second = name.substr(0, name.size() - 4) + " (2).png";
  EXPECT_EQ(c.files[0]["path"], dir + "/" + second);
  EXPECT_EQ(snow::files_in(dir), (std::set<std::string>{name, second}));
  EXPECT_EQ(snow::read_bytes(first), first_bytes);
  EXPECT_NE(snow::read_bytes(dir + "/" + second), first_bytes);
}

// Every file in a folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const std::string& dir) {
  std::map<std::string, std::vector<std::uint8_t>> out;
  for (const auto& name : snow::files_in(dir)) out[name] = snow::read_bytes(dir + "/" + name);
  return out;
}

struct Failure {
  const char* what;
  const char* expected_error;  // part of the trace's message
  bool earlier_picture;        // a picture saved before the failing one
  std::function<std::string(const std::string& base)> folder;  // the data folder the game gets
  std::function<void(Harness&)> break_disk;
};

TEST(Level3Picture, AFailedSaveIsReportedAndLosesNothing) {
  const Failure cases[] = {
      {"full folder", "No space left on device", true, [](const std::string& base) { return base; },
       [](Harness& h) {
         // The disk takes a few blocks, then it is full.
         auto calls = std::make_shared<int>(0);
         h.inspect().pictures().file_ops.write_fn = [calls](int fd, const void* data, std::size_t size) -> long {
           if (++*calls > 2) {
             errno = ENOSPC;
             return -1;
           }
           return eng::FileOps::system().write_fn(fd, data, std::min<std::size_t>(size, 4096));
         };
       }},
      {"folder under a regular file", "Not a directory", false,
       [](const std::string& base) {
         std::ofstream(base + "/blocker") << "not a folder";
         return base + "/blocker/pictures";
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = snow::fresh_dir("failure");
    const std::string folder = c.folder(base);
    Harness h({.scene = "Level3", .clock = kClock, .data_dir = folder});
    snow::reach_showcase(h);
    if (c.earlier_picture) {
      ASSERT_EQ(take_picture(h).files.size(), 1u);
    }
    const auto before = snapshot(base);
    if (c.break_disk) c.break_disk(h);

    const Capture failed = take_picture(h);
    EXPECT_TRUE(failed.files.empty());
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_NE(failed.errors[0]["error"].get<std::string>().find(c.expected_error), std::string::npos)
        << failed.errors[0]["error"];
    EXPECT_EQ(failed.errors[0]["path"], folder + "/" + picture_name(kClock, failed.at));
    ASSERT_EQ(failed.toasts.size(), 1u);
    EXPECT_EQ(failed.toasts[0]["text"], "Could not save the photo");
    // Nothing lost, nothing half-written left behind.
    EXPECT_EQ(snapshot(base), before);
    // The game goes on: the interface is back and taps work.
    for (const char* back : {"DownloadBtn", "MG_btn", "Top UI", "Right_UI"}) EXPECT_TRUE(h.obj(back).active()) << back;
    const std::size_t m = h.mark();
    h.tap("MusicBtn");
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  }
}

}  // namespace
