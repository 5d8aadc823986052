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
// The kind of a failure, for callers that act on it (say "not enough memory", offer another
// file, stay quiet on a cancel); the message says the rest.
enum class MediaErrorKind {
    other,        // none of the kinds below
    io,           // a file or folder could not be opened, read, written or moved
    decode,       // the media could not be read: damaged, cut short, no picture
    encode,       // writing the movie failed in its encoder or container
    outOfMemory,  // an allocation failed
    unsupported,  // a format, codec or output type this system does not handle
    invalid,      // a request that cannot be met: no track, an empty range, a bad time
    cancelled,    // stopped on request
};

// The kind's name, for the console and tests.
const char* describe(MediaErrorKind kind);

class MediaError {
  public:
    MediaError(MediaErrorKind kind, std::string message)
        : kind_(kind), message_(std::move(message)) {}
    explicit MediaError(std::string message)
        : MediaError(MediaErrorKind::other, std::move(message)) {}

    MediaErrorKind kind() const { return kind_; }
    const std::string& message() const { return message_; }

    // The same failure seen from further up: MediaError("no frames").within("reading the video")
    // says "reading the video: no frames", of the same kind.
    MediaError within(const std::string& context) const {
        return MediaError(kind_, context + ": " + message_);
    }

    bool operator==(const MediaError&) const = default;

  private:
    MediaErrorKind kind_;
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
