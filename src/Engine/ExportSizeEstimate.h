#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Engine/ExportOptions.h"

namespace vantro {

class ExportSession;
class VideoCompositor;

// The size a save would have, from a short trial: the first seconds of the current composition
// are exported with the chosen options into the export folder, and their bytes scaled to the
// whole length. Measured on generated clips within ±30 % of the saved file; footage whose start
// is much calmer or busier than the rest can be off by more. The trial file is removed.
class ExportSizeEstimate : public std::enable_shared_from_this<ExportSizeEstimate> {
  public:
    static constexpr double kTrialSeconds = 2.0;
    // On the main queue: the estimated bytes, or none when the trial failed.
    using Done = std::function<void(std::optional<int64_t> bytes)>;

    // Main thread. Nothing when there is no composition to try.
    static std::shared_ptr<ExportSizeEstimate> start(const VideoCompositor& compositor,
                                                     const ExportOptions& options, Done done);
    // Stops the trial; `done` is not called after this. Waits for the trial's threads, which end
    // within a frame of being asked.
    ~ExportSizeEstimate();
    ExportSizeEstimate(const ExportSizeEstimate&) = delete;
    ExportSizeEstimate& operator=(const ExportSizeEstimate&) = delete;

  private:
    ExportSizeEstimate() = default;
    void finished();

    std::shared_ptr<ExportSession> session_;
    std::string trialPath_;
    double trialSeconds_ = 0;
    double wholeSeconds_ = 0;
    Done done_;
};

}  // namespace vantro
