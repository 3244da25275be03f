#pragma once
// Timed sequences: C++20 coroutines that a scene script starts and its scene owns.
//   Sequence Title::NextLevel() { canclick = false; co_await wait(0.8); ... }
// The first step runs inside the call that creates the sequence; `co_await wait(s)` resumes after s seconds of game
// time, `wait(0)` in the next frame. A scene load destroys every sequence of the old scene.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class GameClock {
 public:
  double now() const { return now_; }
  std::uint64_t frame() const { return frame_; }
  void set(double t, std::uint64_t frame) {
    now_ = t;
    frame_ = frame;
  }

 private:
  double now_ = 0;
  std::uint64_t frame_ = 0;
};

class Sequence {
 public:
  struct promise_type {
    double resume_at = 0;
    std::uint64_t started_frame = 0;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    [[noreturn]] void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  double resume_at() const { return handle_.promise().resume_at; }
  std::uint64_t started_frame() const { return handle_.promise().started_frame; }
  void set_started_frame(std::uint64_t f) { handle_.promise().started_frame = f; }
  void resume() { handle_.resume(); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaitable returned by wait(); the clock gives "now" when the sequence suspends.
struct WaitFor {
  const GameClock* clock;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().resume_at = clock->now() + seconds; }
  void await_resume() const noexcept {}
};

// The sequences of one scene. A sequence resumes at the earliest in the frame after the one that started it, so a
// `wait(0)` always means the next frame; sequences started while a pass runs join after it, so iteration stays valid.
class SequenceRunner {
 public:
  explicit SequenceRunner(const GameClock& clock) : clock_(clock) {}

  void start(Sequence sequence) {
    if (sequence.done()) return;
    sequence.set_started_frame(clock_.frame());
    (running_ ? incoming_ : active_).push_back(std::move(sequence));
  }

  void run_due() {
    running_ = true;
    const double now = clock_.now();
    for (auto& s : active_) {
      // Waits are compared with a little slack so that n fixed steps of 1/60 s meet a wait of n/60 s.
      if (!s.done() && s.started_frame() < clock_.frame() && s.resume_at() <= now + 1e-7) s.resume();
    }
    running_ = false;
    std::erase_if(active_, [](const Sequence& s) { return s.done(); });
    for (auto& s : incoming_) active_.push_back(std::move(s));
    incoming_.clear();
  }

  void clear() {
    active_.clear();
    incoming_.clear();
  }

  WaitFor wait(double seconds) const { return WaitFor{&clock_, seconds}; }

 private:
  const GameClock& clock_;
  std::vector<Sequence> active_;
  std::vector<Sequence> incoming_;
  bool running_ = false;
};

}  // namespace eng
