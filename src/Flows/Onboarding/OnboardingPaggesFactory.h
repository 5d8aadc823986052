#pragma once

#include <vector>

namespace vantro {

class PageView;
class PaggingViewControllerModel;

// Builds the onboarding pages of a model, one per page kind, in order. The caller owns them.
class OnboardingPaggesFactory {
  public:
    std::vector<PageView*> makePages(PaggingViewControllerModel& viewModel) const;
};

}  // namespace vantro
