#pragma once
// Timed sequences: C++20 coroutines that a scene script starts and its scene owns.
//   Sequence Door::open_slowly() { taps_on = false; co_await wait(0.8); co_await door.move_to({.x = 2}); ... }
// The first step runs inside the call that creates the sequence. A sequence can await
//   - wait(s): s seconds of game time; wait(0) resumes in the next frame;
//   - wait_until(pred): the first pass in which pred() holds (tweens and clips are awaited this way);
//   - another sequence: it goes on in the same pass in which the other one ends.
// A sequence that ends hands its chain back to the runner, which resumes the one awaiting it in a loop: however
// long a chain of awaits ends at once, the stack stays as deep as one resumption (and no tail calls are needed).
// start() hands a sequence to the runner and returns a handle that can stop it. A scene load destroys every
// sequence of the old scene.

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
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

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // What this coroutine waits for while it is the innermost one of its chain.
    double resume_at = 0;
    std::function<bool()> ready;
    // The sequence awaiting this one, resumed when this one ends.
    Handle awaiting;
    // Set when the sequence this one awaited has ended: it goes on in the same pass.
    bool go_on = false;
    // The outermost sequence of the chain points at the innermost one, which is the one the runner resumes.
    promise_type* root = this;
    Handle innermost;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct ToAwaiting {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle self) noexcept {
          promise_type& p = self.promise();
          if (!p.awaiting) return;
          p.root->innermost = p.awaiting;
          p.awaiting.promise().go_on = true;
        }
        void await_resume() noexcept {}
      };
      return ToAwaiting{};
    }
    void return_void() {}
    [[noreturn]] void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {
    if (h) h.promise().innermost = h;
  }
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

  // Whether the innermost coroutine of this chain may go on now.
  bool due(double now) const {
    const promise_type& p = handle_.promise().innermost.promise();
    // Waits are compared with a little slack so that n fixed steps of 1/60 s meet a wait of n/60 s.
    return p.ready ? p.ready() : p.resume_at <= now + 1e-7;
  }
  // The game time at which its wait ends; infinity while it waits for a condition instead (checked every pass).
  double wake_time() const {
    const promise_type& p = handle_.promise().innermost.promise();
    return p.ready ? std::numeric_limits<double>::infinity() : p.resume_at;
  }
  void resume() {
    promise_type& root = handle_.promise();
    for (;;) {
      const Handle h = root.innermost;
      h.promise().ready = nullptr;
      h.promise().go_on = false;
      h.resume();
      if (handle_.done() || !root.innermost.promise().go_on) return;
    }
  }

  // Awaiting a sequence: the awaiting one goes on in the pass in which this one ends.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(Handle outer) noexcept {
    promise_type& inner = handle_.promise();
    promise_type* root = outer.promise().root;
    inner.awaiting = outer;
    // Until now the awaited sequence was the root of its own chain: its coroutines join the outer chain.
    const Handle leaf = inner.innermost;
    for (promise_type* p = &leaf.promise();; p = &p->awaiting.promise()) {
      p->root = root;
      if (p == &inner) break;
    }
    root->innermost = leaf;
  }
  void await_resume() const noexcept {}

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
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().resume_at = clock->now() + seconds;
    h.promise().ready = nullptr;
  }
  void await_resume() const noexcept {}
};

// Awaitable returned by wait_until(): checked in every pass of the runner, after tweens and clips have moved.
struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(Sequence::Handle h) { h.promise().ready = std::move(pred); }
  void await_resume() const noexcept {}
};
inline WaitUntil wait_until(std::function<bool()> pred) { return WaitUntil{std::move(pred)}; }

class SequenceRunner;

// Names a started sequence; stop() ends it (at once, or after the pass when it stops itself). A handle outlives
// its sequence safely: it then does nothing.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  void stop() const;
  bool running() const;

 private:
  friend class SequenceRunner;
  SequenceHandle(SequenceRunner* runner, std::uint64_t id) : runner_(runner), id_(id) {}
  SequenceRunner* runner_ = nullptr;
  std::uint64_t id_ = 0;
};

// The sequences of one scene. A sequence resumes at the earliest in the frame after the one that started it, so a
// `wait(0)` always means the next frame; sequences started while a pass runs join after it, so iteration stays valid.
class SequenceRunner {
 public:
  explicit SequenceRunner(const GameClock& clock) : clock_(clock) {}
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  SequenceHandle start(Sequence sequence) {
    if (sequence.done()) return {};
    const std::uint64_t id = ++last_id_;
    (running_ ? incoming_ : active_).push_back({std::move(sequence), id, clock_.frame()});
    return SequenceHandle(this, id);
  }

  void run_due() {
    running_ = true;
    const double now = clock_.now();
    for (auto& e : active_) {
      if (!e.stopped && !e.sequence.done() && e.started_frame < clock_.frame() && e.sequence.due(now))
        e.sequence.resume();
    }
    running_ = false;
    std::erase_if(active_, [](const Entry& e) { return e.stopped || e.sequence.done(); });
    for (auto& e : incoming_) active_.push_back(std::move(e));
    incoming_.clear();
  }

  void stop(std::uint64_t id) {
    for (auto* list : {&active_, &incoming_}) {
      for (auto& e : *list) {
        if (e.id != id) continue;
        // A sequence that stops itself is still on its way out of resume(): its frame goes after the pass.
        if (running_) e.stopped = true;
        else std::erase_if(*list, [id](const Entry& x) { return x.id == id; });
        return;
      }
    }
  }
  bool running(std::uint64_t id) const {
    for (const auto* list : {&active_, &incoming_})
      for (const auto& e : *list)
        if (e.id == id) return !e.stopped && !e.sequence.done();
    return false;
  }

  void clear() {
    active_.clear();
    incoming_.clear();
  }
  std::size_t size() const { return active_.size() + incoming_.size(); }
  // The game time at which the next wait ends; infinity when none does.
  double next_wake() const {
    double at = std::numeric_limits<double>::infinity();
    for (const auto* list : {&active_, &incoming_})
      for (const auto& e : *list)
        if (!e.stopped && !e.sequence.done()) at = std::min(at, e.sequence.wake_time());
    return at;
  }

  WaitFor wait(double seconds) const { return WaitFor{&clock_, seconds}; }

 private:
  struct Entry {
    Sequence sequence;
    std::uint64_t id;
    std::uint64_t started_frame;
    bool stopped = false;
  };
  const GameClock& clock_;
  std::vector<Entry> active_;
  std::vector<Entry> incoming_;
  std::uint64_t last_id_ = 0;
  bool running_ = false;
};

inline void SequenceHandle::stop() const {
  if (runner_) runner_->stop(id_);
}
inline bool SequenceHandle::running() const { return runner_ && runner_->running(id_); }

}  // namespace eng
