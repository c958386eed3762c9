/*
 * Puts three kinds of input behind one pull interface: a list of script steps, no input at all,
 * and a terminal. For a script the caller reads next_due_us() and moves its clock there before
 * take(), which returns nothing earlier; a terminal does its waiting inside take(). Opening the
 * terminal is lazy, and both take() and ended() trigger it, so even asking whether input has ended
 * can open it.
 */
#include "platform/screen/input_source.h"

#include <utility>

namespace screen {
namespace {

class ScriptSource final : public InputSource {
 public:
  explicit ScriptSource(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

  bool ended() override { return next_ >= steps_.size(); }
  std::optional<uint64_t> next_due_us() override {
    if (ended()) return std::nullopt;
    // Counts from when the previous step was really taken, so a late take() delays the steps after
    // it too: wait_ms 50 after a step taken at 2000 us gives 2000 + 50 * 1000 = 52000 us.
    return last_taken_us_ + steps_[next_].wait_ms * 1000;
  }
  std::optional<SourceItem> take(uint64_t now_us, int) override {
    std::optional<uint64_t> due = next_due_us();
    if (!due || *due > now_us) return std::nullopt;
    const ScriptStep& step = steps_[next_++];
    last_taken_us_ = now_us;
    return SourceItem{step.kind, step.event, {}};
  }
  Kind kind() const override { return Kind::Script; }

 private:
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint64_t last_taken_us_ = 0;  // the clock when the previous step was taken
};

class NoInput final : public InputSource {
 public:
  bool ended() override { return true; }
  std::optional<SourceItem> take(uint64_t, int) override { return std::nullopt; }
  Kind kind() const override { return Kind::None; }
};

class TerminalSource final : public InputSource {
 public:
  TerminalSource(const TerminalInputOptions& options, bool open_now) : options_(options) {
    if (open_now) open();
  }

  bool ended() override { return !open(); }
  std::optional<SourceItem> take(uint64_t, int timeout_ms) override {
    TerminalInput* t = open();
    if (!t) return std::nullopt;
    std::optional<InputEvent> event = t->next(timeout_ms);
    if (!event) return std::nullopt;
    return SourceItem{SourceItem::Kind::Input, *event, t->last_bytes()};
  }
  bool active() const override { return terminal_ && !suspended_; }
  Kind kind() const override { return Kind::Terminal; }
  void suspend() override {
    // Repeated calls, or one before the terminal was opened, do nothing, so the terminal gets
    // exactly one suspend for each resume.
    if (!terminal_ || suspended_) return;
    terminal_->suspend();
    suspended_ = true;
  }
  void resume() override {
    if (!terminal_ || !suspended_) return;
    terminal_->resume();
    suspended_ = false;
  }

 private:
  // Opened on first use; nullptr once it failed or hung up.
  TerminalInput* open() {
    if (!terminal_ && !failed_) {
      terminal_ = make_terminal_input(options_);
      // A failed opening is remembered and not tried again.
      failed_ = !terminal_;
      suspended_ = false;
    }
    // A closed terminal stays in terminal_, which keeps the test above from opening a second one.
    if (!terminal_ || terminal_->closed()) return nullptr;
    return terminal_.get();
  }

  TerminalInputOptions options_;
  std::unique_ptr<TerminalInput> terminal_;
  bool failed_ = false;
  bool suspended_ = false;
};

}  // namespace

std::unique_ptr<InputSource> make_script_source(std::vector<ScriptStep> steps) {
  return std::make_unique<ScriptSource>(std::move(steps));
}

std::unique_ptr<InputSource> make_no_input() { return std::make_unique<NoInput>(); }

std::unique_ptr<InputSource> make_terminal_source(const TerminalInputOptions& options, bool open_now) {
  return std::make_unique<TerminalSource>(options, open_now);
}

}  // namespace screen
