#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include "App/AppStoreReviewController.h"
#include "App/AppStoreReviewDialog.h"
#include "App/AppStoreReviewImpl.h"
#include "App/Onboarding/OnboardingTestSupport.h"
#include "Core/ManualMainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManagerImpl.h"
#include "Flows/Common/AppDialog.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

using std::chrono::hours;

struct VirtualClock {
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    // The returned function holds a pointer to this object, so policies already made see
    // advance(). The clock has to outlive them and stay at its address.
    AppStoreReviewPolicy::Clock clock() {
        return [this] { return now; };
    }
    void advance(hours h) { now += h; }
};

TEST(AppStoreReviewPolicy, AtMostThreePromptsInAYearAndNeverTwiceInAWeek) {
    auto defaults = std::make_shared<MemoryUserDefaults>();
    VirtualClock time;
    AppStoreReviewPolicy policy(defaults, time.clock());
    struct Step {
        hours after;
        bool prompts;
    };
    // Days 0 to 373: a week between prompts, three within any 365 days.
    const std::vector<Step> steps = {
        {hours(0), true},        {hours(24), false},       {hours(24 * 5), false},
        {hours(24), true},       {hours(24), false},       {hours(24 * 12), true},
        {hours(24 * 10), false}, {hours(24 * 330), false}, {hours(24 * 6), true},
        {hours(24 * 6), false},  {hours(24), true},
    };
    // Traced by day: 0, 7 and 20 prompt and use up the year's three, so 30 and 360 are refused
    // although a week has passed. By 366 day 0 has aged out; 372 is six days after that prompt,
    // and 373 succeeds because day 7 is then 366 days old.
    int day = 0;
    for (const Step& step : steps) {
        time.advance(step.after);
        day += static_cast<int>(step.after.count() / 24);
        EXPECT_EQ(policy.takePrompt(), step.prompts) << "day " << day;
    }
    EXPECT_EQ(policy.recentPrompts().size(), 3u);
}

TEST(AppStoreReviewPolicy, PromptsSurviveARestartAndHandEditedEntriesAreIgnored) {
    auto defaults = std::make_shared<MemoryUserDefaults>();
    VirtualClock time;
    // Each call builds a new policy over the same defaults, as a restart would, so the memory of
    // the first prompt can come from the store alone.
    EXPECT_TRUE(AppStoreReviewPolicy(defaults, time.clock()).takePrompt());
    time.advance(hours(24 * 3));
    EXPECT_FALSE(AppStoreReviewPolicy(defaults, time.clock()).takePrompt())
        << "the week counts across launches";
    // This replaces the stored entry of day 0, so on day 3 nothing that counts as a recent prompt
    // is left.
    defaults->setArray(AppStoreReviewPolicy::kPromptDatesKey,
                       {std::string("yesterday"), 2.5, std::monostate{}});
    EXPECT_TRUE(AppStoreReviewPolicy(defaults, time.clock()).takePrompt());
}

class ReviewRequest : public ::testing::Test {
  protected:
    void SetUp() override { test::qtTestApp(); }
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    VirtualClock time;
    ManualMainQueue queue;
};

TEST_F(ReviewRequest, ThePromptAppearsThreeSecondsAfterTheSaveOverTheWindow) {
    auto controller = std::make_shared<AppStoreReviewController>(defaults, time.clock(), "");
    QWidget window;
    window.resize(390, 844);
    window.show();
    EXPECT_EQ(AppStoreReviewImpl::firstWindow(), &window);
    AppStoreReviewImpl(queue, controller).requestReview();
    queue.runPending();
    queue.advance(2.9);
    EXPECT_FALSE(window.findChild<AppStoreReviewDialog*>());
    queue.advance(0.2);
    auto* dialog = window.findChild<AppStoreReviewDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Drawn inside the window, not a window of its own.
    EXPECT_EQ(dialog->window(), &window);
    EXPECT_TRUE(window.rect().contains(dialog->dialog()->card()->geometry()));

    // A second save the same day asks again; the policy says no.
    dialog->notNowButton()->click();
    AppStoreReviewImpl(queue, controller).requestReview();
    queue.runPending();
    queue.advance(3.0);
    test::spinFor(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the answered one
    EXPECT_FALSE(window.findChild<AppStoreReviewDialog*>());
}

TEST_F(ReviewRequest, WithoutAWindowNothingIsRequested) {
    auto controller = std::make_shared<AppStoreReviewController>(defaults, time.clock(), "");
    AppStoreReviewImpl(queue, controller).requestReview();
    queue.runPending();
    // The request itself has run by now, so a zero count means it ended without scheduling the
    // delay. The empty history shows that no prompt was used up.
    EXPECT_EQ(queue.pendingCount(), 0u) << "no delayed request";
    EXPECT_TRUE(controller->policy().recentPrompts().empty());
}

TEST_F(ReviewRequest, ARatingIsKeptAndTheFeedbackAddressOpenedWhenOneIsSet) {
    struct Case {
        std::string feedbackURL;
        bool opens;
    };
    for (const Case& c : {Case{"", false}, Case{"https://feedback.example/vantro", true},
                          Case{"mailto:team@example.org", true}, Case{"file:///etc/passwd", false},
                          Case{"https://", false}}) {
        // A fresh store for each case, because the clock stands still and a prompt recorded by one
        // case would block the next.
        auto store = std::make_shared<MemoryUserDefaults>();
        auto controller =
            std::make_shared<AppStoreReviewController>(store, time.clock(), c.feedbackURL);
        std::string opened;
        controller->setOpenURL([&](const std::string& url) { opened = url; });
        QWidget window;
        window.show();
        AppStoreReviewDialog* dialog = controller->requestReview(&window);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->starButtons().size(), 5);
        // Index 3 is the fourth star, hence the stored 4. The rating is kept even where the
        // address is refused.
        dialog->starButtons()[3]->click();
        auto ratings = store->arrayForKey(AppStoreReviewController::kRatingsKey);
        ASSERT_TRUE(ratings);
        EXPECT_EQ(*ratings, std::vector<DefaultsValue>{4LL});
        EXPECT_EQ(opened, c.opens ? c.feedbackURL : std::string()) << c.feedbackURL;
    }
}

// A library nobody may write to: this test never gets as far as a save of its own.
class ClosedLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::denied;
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        handler(PhotoLibraryAuthorizationStatus::denied);
    }
    void addVideo(const std::string&, AddCompletion completion) override {
        completion(false, "closed", {});
    }
    void openSettings() override {}
};

TEST_F(ReviewRequest, TheEditorsSuccessfulSaveAsksForTheReview) {
    auto controller = std::make_shared<AppStoreReviewController>(defaults, time.clock(), "");
    QWidget window;
    window.show();
    auto library = std::make_shared<ClosedLibrary>();
    EditingSession::Options options;
    options.mediaManager = std::make_shared<MediaManagerImpl>(library, library);
    options.appStoreReview = std::make_shared<AppStoreReviewImpl>(queue, controller);
    EditingSession session(options);
    // Setting the flag stands in for a finished save. The request may reach the queue later, so
    // the test waits until something is pending before it moves the time.
    session.redactorMediator->isSaved = true;
    ASSERT_TRUE(test::waitUntil([&] { return queue.pendingCount() > 0; }));
    queue.runPending();
    queue.advance(2.9);
    EXPECT_FALSE(window.findChild<AppStoreReviewDialog*>());
    queue.advance(0.2);
    EXPECT_TRUE(window.findChild<AppStoreReviewDialog*>());
}

}  // namespace
}  // namespace vantro
