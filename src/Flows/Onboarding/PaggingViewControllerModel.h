#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Observable.h"
#include "Flows/Onboarding/PageType.h"

namespace vantro {

// What the onboarding pager shows and where it goes next. Main thread.
class PaggingViewControllerModel {
  public:
    virtual ~PaggingViewControllerModel() = default;

    virtual Observable<std::string>& buttonText() = 0;
    virtual Observable<PageType>& currentPageType() = 0;
    virtual Observable<bool>& isNeedCloseController() = 0;
    virtual Observable<int>& pageIndex() = 0;
    virtual Observable<bool>& isNeedOpenWebController() = 0;
    virtual const std::vector<PageType>& pages() const = 0;

    // The button: the next page, or on the last one the onboarding is recorded as seen and the
    // pager closes.
    virtual void nextPage() = 0;
};

class UserDefaults;

// The pager's model, recording the onboarding as seen in DEFAULTS.
std::shared_ptr<PaggingViewControllerModel> makePaggingViewControllerModel(
    std::shared_ptr<UserDefaults> defaults);

}  // namespace vantro
