#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "line/line_interface.h"

// An operation on the receiver written once as a plain sequence and run two ways: straight
// through, its waits slept on the line (the window, the modes), or a step at a time from an
// event loop, its waits turned into the loop's timers (the tuner server), so that nothing holds
// the loop for longer than one exchange with the chip.
//
// The sequence is a coroutine returning Steps<T>. It talks to the chip as any code does, and
// between two exchanges it says so with `co_await nextTurn()`; where the chip needs time of its
// own (a reset, a power-up, a tune) it says `co_await pause(ms)`. It may `co_await` another
// Steps: the inner one's pauses are the whole operation's.
namespace receiver {

template <class T>
class Steps;

namespace steps_detail {

// What the whole chain of nested operations shares: the innermost one running, and what it
// asked for when it last stopped.
struct Chain {
    std::coroutine_handle<> innermost;
    double pauseMs = 0;  // 0: at the next turn
};

struct PromiseBase {
    Chain own;             // the chain, where this operation is the outermost
    Chain* chain = &own;   // else its caller's
    std::coroutine_handle<> caller;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Finished {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (!p.caller) return std::noop_coroutine();
            p.chain->innermost = p.caller;
            return p.caller;
        }
        void await_resume() noexcept {}
    };
    Finished final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Steps<T> get_return_object();
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};

template <>
struct Promise<void> : PromiseBase {
    Steps<void> get_return_object();
    void return_void() {}
    void take() {}
};

}  // namespace steps_detail

// Stops the operation until the chip has had `ms` of its own: slept straight through, a timer
// when stepped. The bus is free meanwhile, the chip is not.
struct Pause {
    double ms = 0;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        h.promise().chain->pauseMs = ms;
    }
    void await_resume() const noexcept {}
};
inline Pause pause(double ms) {
    return Pause{ms};
}
// Between two exchanges: nothing straight through; stepped, the loop has its turn.
inline Pause nextTurn() {
    return Pause{0};
}

template <class T>
class [[nodiscard]] Steps {
  public:
    using promise_type = steps_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Steps(Handle h) : handle_(h) { h.promise().own.innermost = h; }
    Steps(Steps&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Steps& operator=(Steps&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    ~Steps() {
        if (handle_) handle_.destroy();
    }

    bool done() const { return !handle_ || handle_.done(); }
    // Runs the operation to its next stop: the pause it asks for before the next step, ms
    // (0: the next turn will do). Not after done().
    double step() {
        steps_detail::Chain& chain = handle_.promise().own;
        chain.pauseMs = 0;
        chain.innermost.resume();
        return chain.pauseMs;
    }
    // What it came to, once done(); once.
    T result() { return handle_.promise().take(); }

    // Awaited by another operation: runs inside it, its pauses are the other's.
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
        promise_type& p = handle_.promise();
        p.chain = caller.promise().chain;
        p.caller = caller;
        p.chain->innermost = handle_;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

  private:
    Handle handle_;
};

namespace steps_detail {
template <class T>
Steps<T> Promise<T>::get_return_object() {
    return Steps<T>(Steps<T>::Handle::from_promise(*this));
}
inline Steps<void> Promise<void>::get_return_object() {
    return Steps<void>(Steps<void>::Handle::from_promise(*this));
}
}  // namespace steps_detail

// Runs an operation straight through: each pause a DELAY on `line`, as a handler waits.
template <class T>
T runThrough(Steps<T> steps, line::LineInterface& line) {
    while (!steps.done()) {
        const double ms = steps.step();
        if (ms > 0) line.DELAY(ms);
    }
    return steps.result();
}

}  // namespace receiver
