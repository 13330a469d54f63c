// What can fail returns a Result: the value, or why it could not be had, as one line a person can read. The
// caller decides what the reason becomes (a log line, a refusal, a reason passed up); the callee never logs it.
//   eng::Result<Clip> decode(path);   if (!r) return eng::fail("cannot play " + name + ": " + r.error());
//   eng::Result<> save(...);          return eng::ok();
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace eng {

struct Failure {
    std::string why;
};
inline Failure fail(std::string why) { return Failure{std::move(why)}; }

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure f) : v_(std::in_place_index<1>, std::move(f.why)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T otherwise) && { return ok() ? std::get<0>(std::move(v_)) : std::move(otherwise); }

    // Empty when it did not fail.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(v_);
    }
    // The value as an optional, the reason dropped (for callers to whom a failure is just "none").
    std::optional<T> take() && { return ok() ? std::optional<T>(std::get<0>(std::move(v_))) : std::nullopt; }

private:
    std::variant<T, std::string> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure f) : why_(std::move(f.why)) {}
    bool ok() const { return !why_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        static const std::string none;
        return why_ ? *why_ : none;
    }

private:
    std::optional<std::string> why_;
};

inline Result<> ok() { return {}; }

}  // namespace eng
