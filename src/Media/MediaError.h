#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vantro {

// Why a media operation failed, in words fit for the console and for the user's message. Every
// operation of the media layer that can fail says so with this one type: a `MediaResult<T>` for
// an operation that returns something, a `MediaStatus` for one that returns nothing, and an
// `std::optional<MediaError>` for an object whose failure shows up later (a reader, a player, an
// export), empty while all is well.
class MediaError {
  public:
    explicit MediaError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }

    // The same failure seen from further up: MediaError("no frames").within("reading the video")
    // says "reading the video: no frames".
    MediaError within(const std::string& context) const {
        return MediaError(context + ": " + message_);
    }

    bool operator==(const MediaError&) const = default;

  private:
    std::string message_;
};

// A value, or why there is none.
template <class T>
class [[nodiscard]] MediaResult {
  public:
    MediaResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    MediaResult(MediaError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only when !ok().
    const MediaError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, MediaError> state_;
};

// Done, or why not.
class [[nodiscard]] MediaStatus {
  public:
    MediaStatus() = default;  // done
    MediaStatus(MediaError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const MediaError& error() const { return *error_; }

  private:
    std::optional<MediaError> error_;
};

}  // namespace vantro
