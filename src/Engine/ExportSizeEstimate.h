#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/ExportOptions.h"
#include "Media/MediaTime.h"

namespace vantro {

class ExportSession;
class VideoCompositor;

// The size a save would have, from short trials: the picture of a few one-second stretches
// spread over the current composition (the start, the middle, the end) is exported with the
// chosen options into the export folder, its bytes per second scaled to the whole length, and the
// sound added at its constant rate. On generated clips within ±30 % of the saved file (measured:
// within 15 %); footage that changes character between the stretches tried can be off by more.
// The trial files are removed.
class ExportSizeEstimate : public std::enable_shared_from_this<ExportSizeEstimate> {
  public:
    static constexpr double kTrialSeconds = 1.0;
    static constexpr int kTrials = 3;
    // On the main queue: the estimated bytes, or none when a trial failed.
    using Done = std::function<void(std::optional<int64_t> bytes)>;

    // Main thread. Nothing when there is no composition to try.
    static std::shared_ptr<ExportSizeEstimate> start(const VideoCompositor& compositor,
                                                     const ExportOptions& options, Done done);
    // Stops the running trial; `done` is not called after this. Waits for the trial's threads,
    // which end within a frame of being asked.
    ~ExportSizeEstimate();
    ExportSizeEstimate(const ExportSizeEstimate&) = delete;
    ExportSizeEstimate& operator=(const ExportSizeEstimate&) = delete;

  private:
    ExportSizeEstimate() = default;
    // Starts trial number next_; false when it cannot start.
    bool startTrial();
    void trialFinished();
    void end(std::optional<int64_t> bytes);

    const VideoCompositor* compositor_ = nullptr;
    ExportOptions options_;
    std::vector<TimeRange> trials_;
    size_t next_ = 0;
    std::shared_ptr<ExportSession> session_;
    std::string trialPath_;
    double triedSeconds_ = 0;
    double triedBytes_ = 0;
    double wholeSeconds_ = 0;
    bool withSound_ = false;
    Done done_;
};

}  // namespace vantro
