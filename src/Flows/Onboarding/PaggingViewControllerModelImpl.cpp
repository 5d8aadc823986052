#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"

#include "Platform/SettingsUserDefaults.h"

namespace vantro {

PaggingViewControllerModelImpl::PaggingViewControllerModelImpl()
    : PaggingViewControllerModelImpl(SettingsUserDefaults::standard()) {}

PaggingViewControllerModelImpl::PaggingViewControllerModelImpl(
    std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {
    // Sets the first page's button text, since the observable starts without one.
    setButtonText(currentPageType_.value());
}

void PaggingViewControllerModelImpl::nextPage() {
    if (currentPageType_.value() == pages_.back()) {
        // Null defaults are tolerated: the pager still closes, but nothing is recorded. The flag
        // is written before observers hear of the close.
        if (defaults_)
            defaults_->setBool(kWasShowedOnboardingKey, true);
        isNeedCloseController_ = true;
        return;
    }
    // The early return above keeps the index in range as long as index and page type move
    // together. From 0 the index becomes 1, the type second and the text "Next".
    pageIndex_ = pageIndex_.value() + 1;
    currentPageType_ = pages_[static_cast<size_t>(pageIndex_.value())];
    setButtonText(currentPageType_.value());
}

void PaggingViewControllerModelImpl::setButtonText(PageType type) {
    buttonText_ = PageTypeTexts::buttonText(type);
}

std::shared_ptr<PaggingViewControllerModel> makePaggingViewControllerModel(
    std::shared_ptr<UserDefaults> defaults) {
    return std::make_shared<PaggingViewControllerModelImpl>(std::move(defaults));
}

}  // namespace vantro
