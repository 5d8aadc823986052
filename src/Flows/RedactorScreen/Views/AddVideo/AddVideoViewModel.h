#pragma once

#include <memory>
#include <thread>

#include "Flows/RedactorScreen/Views/AddVideo/Configuration.h"

namespace vantro {

class RedactorMediator;
class UserDefaults;

// The add-video screen's model: the hub, the configuration, and the defaults that keep
// "wasRedactedFirstVideo". The flag is written on a worker thread (a settings file goes through to
// the disk, which may take a while), so the defaults must be safe to use from two threads, as the
// settings file's and the in-memory ones are; it reads as set from the moment it is set.
class AddVideoViewModel {
  public:
    // This text is the name the flag is stored under; with another one, existing users would get
    // the first-use invitation again.
    static constexpr const char* kWasRedactedFirstVideoKey = "wasRedactedFirstVideo";

    AddVideoViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                      Configuration configuration, std::shared_ptr<UserDefaults> defaults);

    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }
    const Configuration& configuration() const { return configuration_; }
    bool wasRedactedFirstVideo() const;
    void setWasRedactedFirstVideo();

  private:
    std::shared_ptr<RedactorMediator> redactorMediator_;
    Configuration configuration_;
    std::shared_ptr<UserDefaults> defaults_;
    bool set_ = false;
    // The one write; last, so that it ends first: the model's end waits for it.
    std::jthread writer_;
};

}  // namespace vantro
