#pragma once

#include <functional>

class QSocketNotifier;

namespace vantro {

// SIGTERM, SIGHUP (a closed terminal or session) and SIGINT for the editor: instead of ending the
// process at once, which would leave a running export's files behind, each reaches the main
// thread's event loop (through a pipe the handler writes to) and calls the handler there, which
// closes the window the usual way. The previous dispositions come back when this object goes.
class QuitSignals {
  public:
    using Handler = std::function<void(int signal)>;
    explicit QuitSignals(Handler handler);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vantro
