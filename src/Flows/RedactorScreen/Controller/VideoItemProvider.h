#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantro {

// One picked item, as the picker hands it over: it can give a file to read in place, or fetch the
// item's whole data (what makes a video stored elsewhere come to the device). Completions run on
// a background thread.
class VideoItemProvider {
  public:
    using FileCompletion = std::function<void(std::optional<std::string> fileURL)>;
    // Whether the data came; the bytes themselves are not kept.
    using DataCompletion = std::function<void(bool gotData)>;
    virtual ~VideoItemProvider() = default;

    virtual void loadInPlaceFileRepresentation(const std::string& typeIdentifier,
                                               FileCompletion completion) = 0;
    virtual void loadDataRepresentation(const std::string& typeIdentifier,
                                        DataCompletion completion) = 0;
};

// A file chosen in the file dialog or dropped on the window. In place: the path when it names a
// regular file. Data: the file read through to its end.
class FileItemProvider final : public VideoItemProvider {
  public:
    explicit FileItemProvider(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    void loadInPlaceFileRepresentation(const std::string& typeIdentifier,
                                       FileCompletion completion) override;
    void loadDataRepresentation(const std::string& typeIdentifier,
                                DataCompletion completion) override;

  private:
    std::string path_;
};

}  // namespace vantro
