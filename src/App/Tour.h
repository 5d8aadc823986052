#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantro {

class PhoneWindow;
class RedactorMediator;
class RedactorScreen;
class UserDefaults;
class UserFlowCoordinator;

// Draws screen states as PNG files for looking at: each state starts a fresh window with its own
// defaults and library, is brought to its moment, and the window is saved at its pixel size.
class Tour {
  public:
    // What a state works with.
    struct Stage {
        std::shared_ptr<UserDefaults> defaults;
        PhoneWindow* window = nullptr;
        RedactorScreen* editor = nullptr;
        std::string clip;           // a generated landscape video
        std::string libraryFolder;  // where saved movies go
        std::string stateFolder;    // a folder of the state's own
    };
    struct State {
        std::string name;  // the PNG's base name
        // Before the window opens: flags and the library folder.
        std::function<void(Stage&)> configure;
        // Once the editor is up: what the user did.
        std::function<void(Stage&)> act;
        // When the picture is ready (checked while the event loop runs).
        std::function<bool(Stage&)> ready;
        int settleMs = 100;  // after ready, for animations to end
        // The simulated screen for this state; 0: the default one.
        double screenWidth = 0;
        double screenHeight = 0;
    };

    // The states drawn, in order. Add a state here to have it drawn.
    static std::vector<State> states();
    // Writes every state into FOLDER; returns the exit code.
    static int run(const std::string& folder);
    // Brings each of STATES to its moment in a window of its own and hands it to LOOK (with
    // whether it got there) before the window goes; false when the tour's clip cannot be made.
    using Look = std::function<void(const State& state, Stage& stage, bool ready)>;
    static bool visit(const std::vector<State>& states, const Look& look);

    // For the states' steps: the editing session's hub, and running the event loop until
    // CONDITION holds (false when TIMEOUTMS passed first).
    static constexpr int kStepTimeoutMs = 15000;
    static RedactorMediator& hubOf(Stage& stage);
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = kStepTimeoutMs);
};

}  // namespace vantro
