/*
 * Declares the model that gives the add-video view its hub and its stored first-video flag.
 */
#pragma once

#include <memory>

#include "Flows/RedactorScreen/Views/AddVideo/Configuration.h"

namespace vantro {

class RedactorMediator;
class UserDefaults;

// The add-video screen's model: the hub, the configuration, and the defaults that keep
// "wasRedactedFirstVideo".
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
    // May be null; both flag methods check it before use.
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace vantro
