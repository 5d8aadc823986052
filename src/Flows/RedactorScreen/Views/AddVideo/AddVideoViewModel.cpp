#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Core/UserDefaults.h"

namespace vantro {

AddVideoViewModel::AddVideoViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                                     Configuration configuration,
                                     std::shared_ptr<UserDefaults> defaults)
    : redactorMediator_(std::move(redactorMediator)),
      configuration_(configuration),
      defaults_(std::move(defaults)) {}

bool AddVideoViewModel::wasRedactedFirstVideo() const {
    return set_ || (defaults_ && defaults_->boolForKey(kWasRedactedFirstVideoKey));
}

void AddVideoViewModel::setWasRedactedFirstVideo() {
    if (!defaults_ || set_ || defaults_->boolForKey(kWasRedactedFirstVideoKey))
        return;
    set_ = true;
    writer_ = std::jthread([defaults = defaults_] {
        nameThisThread("settings write");
        lowerThisThreadsPriority();
        defaults->setBool(kWasRedactedFirstVideoKey, true);
    });
}

}  // namespace vantro
