// What a frame costs: the game step on each scene, the headless renderer, a scene load.
#include <benchmark/benchmark.h>

#include "harness/harness.hpp"

namespace {

// Building the harness and the first ten frames happen before the loop, so the timing holds single
// steps and no scene load.
void BM_FrameStep(benchmark::State& state, const char* scene) {
  test::Harness h({.width = 1920, .height = 1080, .scene = scene});
  h.frames(10);
  for (auto _ : state) h.frames(1);
  state.SetLabel(scene);
}
BENCHMARK_CAPTURE(BM_FrameStep, title, "Title");
BENCHMARK_CAPTURE(BM_FrameStep, level_select, "LevelSelect");
BENCHMARK_CAPTURE(BM_FrameStep, dress_up, "Level1");
BENCHMARK_CAPTURE(BM_FrameStep, snowman, "Level3");

void BM_HeadlessRender(benchmark::State& state, const char* scene) {
  test::Harness h({.width = 1920, .height = 1080, .scene = scene});
  h.frames(200);  // curtains open
  // Nothing reads the picture, so DoNotOptimize keeps the compiler from dropping the work.
  for (auto _ : state) benchmark::DoNotOptimize(h.engine().screenshot());
  state.SetLabel(scene);
}
BENCHMARK_CAPTURE(BM_HeadlessRender, title_1080p, "Title")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessRender, dress_up_1080p, "Level1")->Unit(benchmark::kMillisecond);

void BM_SceneLoad(benchmark::State& state) {
  test::Harness h({.width = 1920, .height = 1080, .scene = "Title"});
  bool flip = false;
  for (auto _ : state) {
    // Level3 comes first, then the two alternate, so each load really changes the scene. The frame
    // stepped after the request is part of the time.
    h.engine().load_scene(flip ? "Level1" : "Level3");
    h.frames(1);
    flip = !flip;
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
