/*
 * Declares the model that holds the onboarding's page order, position and requests to the pager.
 * The views observe these values by reference, while nextPage() moves them forward. User defaults
 * are passed in, or taken from the standard ones, and serve to record that the onboarding was
 * seen.
 */
#pragma once

#include <memory>

#include "Core/UserDefaults.h"
#include "Flows/Onboarding/OnboardingPaggesFactory.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"

namespace vantro {

class PaggingViewControllerModelImpl final : public PaggingViewControllerModel {
  public:
    // The flag that start-up reads: true once the user has left the last page.
    static constexpr const char* kWasShowedOnboardingKey = "wasShowedOnboardingKey";

    // On the standard user defaults.
    PaggingViewControllerModelImpl();
    explicit PaggingViewControllerModelImpl(std::shared_ptr<UserDefaults> defaults);

    // The accessors return references to members, so whoever binds to them must not use them after
    // the model is gone.
    Observable<std::string>& buttonText() override { return buttonText_; }
    Observable<PageType>& currentPageType() override { return currentPageType_; }
    Observable<bool>& isNeedCloseController() override { return isNeedCloseController_; }
    Observable<int>& pageIndex() override { return pageIndex_; }
    Observable<bool>& isNeedOpenWebController() override { return isNeedOpenWebController_; }
    const std::vector<PageType>& pages() const override { return pages_; }
    const OnboardingPaggesFactory& paggesFactory() const { return paggesFactory_; }

    void nextPage() override;

  private:
    void setButtonText(PageType type);

    std::shared_ptr<UserDefaults> defaults_;
    // Must stay declared before currentPageType_, which is initialised from its first element;
    // members are built in declaration order.
    const std::vector<PageType> pages_{PageType::first, PageType::second, PageType::third};
    Observable<std::string> buttonText_;
    Observable<PageType> currentPageType_{pages_[0]};
    Observable<bool> isNeedCloseController_{false};
    // An index into pages_, to be kept in step with currentPageType_.
    Observable<int> pageIndex_{0};
    Observable<bool> isNeedOpenWebController_{false};
    OnboardingPaggesFactory paggesFactory_;
};

}  // namespace vantro
