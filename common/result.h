#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace fairezr {

// Why an operation failed. `reason` is the system's own words in UTF-8 (strerror, a file's
// errorString(), hid_error()), for standard error or to follow the window's French text; it
// may be empty where the system gave none. `kind` tells failures apart where the caller acts
// on the difference (an enum of the operation's own); Failure<> has none.
template <class Kind = void> struct Failure {
    Kind kind{};
    std::string reason;
};

template <> struct Failure<void> { std::string reason; };

// The libraries' one way of reporting an operation that can fail: the value it made, or the
// failure. value() on a failure and failure() on a value throw std::bad_variant_access.
template <class T, class Kind = void> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Kind> failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Failure<Kind>& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure<Kind>> state_;
};

// An operation that makes no value: done, or the failure. `return {};` is success.
template <class Kind> class [[nodiscard]] Result<void, Kind> {
public:
    Result() = default;
    Result(Failure<Kind> failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }

    const Failure<Kind>& failure() const { return failure_.value(); }

private:
    std::optional<Failure<Kind>> failure_;
};

} // namespace fairezr
