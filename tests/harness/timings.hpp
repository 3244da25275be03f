#pragma once
// The game's timings as the tests wait for them, one copy each.

namespace test::timing {

// How long each scene's opening waits (the curtain's wait) before taps and the Back key count.
constexpr double kTitleOpeningAfterReplay = 2.5;
constexpr double kLevelSelectOpening = 2.5;
constexpr double kElsaLevelOpening = 2.5;
constexpr double kSnowmanLevelOpening = 2.0;
// A scene change behind the curtain: the wait before the curtain closes, then the curtain's wait.
constexpr double kTitleToLevelSelect = 0.8 + 5.0;
constexpr double kShowcaseToTitle = 0.8 + 5.0;
constexpr double kLevelSelectToLevel = 0.5 + 5.0;
// The dress-up finish show, from the Done tap to the level select.
constexpr double kDressUpFinish = 11.8;
// Waits that end a frame or so after what they wait for, or a tenth of a second before it.
constexpr double kPast = 0.1;
constexpr double kShortOf = 0.1;

}  // namespace test::timing
