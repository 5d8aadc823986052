#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Cli/RenderOptions.h"

namespace vantro {

class Asset;
class EditingSession;
class OutputFileLibrary;

// One run of the headless renderer: an editing session built as the editor builds it, the input
// loaded through the hub, the strokes applied through the hub as the user's presses and releases
// would be, then saved through the export path into the output file (or one frame written as a
// PNG). Main thread; the outcome arrives as the process's exit status.
class RenderJob {
  public:
    // The documented outcomes; a run stopped by a signal ends with 128 + the signal instead.
    enum class ExitCode {
        done = 0,
        badArguments = 2,
        unusableInput = 3,
        exportFailed = 4,
        musicUnavailable = 5
    };
    static int exitStatus(ExitCode code) { return static_cast<int>(code); }
    using Finished = std::function<void(int exitStatus)>;

    explicit RenderJob(RenderOptions options);
    ~RenderJob();
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    void start(Finished finished);
    // Stops the run for `signal`: the export is cancelled and waited for, its temporary file and
    // anything this run put at the output are removed, and the run ends with 128 + signal.
    void interrupt(int signal);

  private:
    std::shared_ptr<Asset> openInput(std::string* problem) const;
    bool musicHasSound(std::string* problem) const;
    bool applyEdits(std::string* problem);
    void writeFrame();
    void save();
    void finish(ExitCode code, const std::string& message = {});
    void finishWithStatus(int status, const std::string& message);

    RenderOptions options_;
    Finished finished_;
    bool done_ = false;
    std::shared_ptr<OutputFileLibrary> library_;
    std::unique_ptr<EditingSession> session_;
    struct Watch;
    std::shared_ptr<Watch> watch_;
};

}  // namespace vantro
