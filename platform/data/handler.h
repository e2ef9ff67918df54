// An event handler slot that costs one pointer while it is empty.
//
// Datasets and controls carry many handler slots (before-open, after-scroll, click, enter, key...)
// and most stay empty: a session holds hundreds of datasets and controls, and a std::function is
// four pointers wide even when empty. A Handler is used as a std::function is: assigned a callable
// or nullptr, tested, called, copied, and passed where a std::function is expected.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace data {

template <class Signature>
class Handler;

template <class R, class... Args>
class Handler<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  Handler() = default;
  Handler(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Handler> &&
                                              std::is_constructible_v<Function, F&&>>>
  Handler(F&& f) {
    set(Function(std::forward<F>(f)));
  }
  Handler(const Handler& o) : fn_(o.fn_ ? std::make_unique<Function>(*o.fn_) : nullptr) {}
  Handler(Handler&&) noexcept = default;

  Handler& operator=(const Handler& o) {
    if (this != &o) fn_ = o.fn_ ? std::make_unique<Function>(*o.fn_) : nullptr;
    return *this;
  }
  Handler& operator=(Handler&&) noexcept = default;
  Handler& operator=(std::nullptr_t) {
    fn_.reset();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Handler> &&
                                              std::is_constructible_v<Function, F&&>>>
  Handler& operator=(F&& f) {
    set(Function(std::forward<F>(f)));
    return *this;
  }

  explicit operator bool() const { return fn_ != nullptr; }
  friend bool operator==(const Handler& h, std::nullptr_t) { return !h; }

  // Throws std::bad_function_call when empty, as a std::function does.
  R operator()(Args... args) const {
    if (!fn_) throw std::bad_function_call();
    return (*fn_)(std::forward<Args>(args)...);
  }

  // The handler as a std::function (an empty one when unset).
  const Function& function() const { return fn_ ? *fn_ : empty(); }
  operator const Function&() const { return function(); }

 private:
  void set(Function f) {
    if (f) fn_ = std::make_unique<Function>(std::move(f));
    else fn_.reset();
  }
  static const Function& empty() {
    static const Function none;
    return none;
  }

  std::unique_ptr<Function> fn_;
};

}  // namespace data
