/*
 * Reads and writes the one stored flag that tells a first use from a later one. Without defaults
 * the flag reads as false and setting it does nothing, so the invitation keeps showing.
 */
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"

#include "Core/UserDefaults.h"

namespace vantro {

AddVideoViewModel::AddVideoViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                                     Configuration configuration,
                                     std::shared_ptr<UserDefaults> defaults)
    : redactorMediator_(std::move(redactorMediator)),
      configuration_(configuration),
      defaults_(std::move(defaults)) {}

bool AddVideoViewModel::wasRedactedFirstVideo() const {
    return defaults_ && defaults_->boolForKey(kWasRedactedFirstVideoKey);
}

void AddVideoViewModel::setWasRedactedFirstVideo() {
    // Written only while still false, so later videos leave the store alone.
    if (defaults_ && !defaults_->boolForKey(kWasRedactedFirstVideoKey))
        defaults_->setBool(kWasRedactedFirstVideoKey, true);
}

}  // namespace vantro
