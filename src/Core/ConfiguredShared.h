#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

namespace vantro {

// A process-wide instance of T built on first use from a configuration installed at start-up.
// `make` builds it from the configuration as it stands then (empty parts where none was given).
// What a configuration that arrives after the instance exists does is the owner's choice: it
// replaces the instance for whoever asks next, or it is refused. Any thread; `make` runs under
// the lock, so two first uses build one instance.
template <class T, class... Config>
class ConfiguredShared {
  public:
    enum class LateConfiguration { replacesInstance, isRefused };
    using Make = std::function<std::shared_ptr<T>(const Config&...)>;

    ConfiguredShared(LateConfiguration late, Make make) : late_(late), make_(std::move(make)) {}
    ConfiguredShared(const ConfiguredShared&) = delete;
    ConfiguredShared& operator=(const ConfiguredShared&) = delete;

    // False, and nothing changes, when the instance exists and late configurations are refused.
    bool configure(Config... config) {
        std::lock_guard lock(mutex_);
        if (instance_ && late_ == LateConfiguration::isRefused)
            return false;
        config_ = std::tuple<Config...>(std::move(config)...);
        instance_ = nullptr;  // holders keep theirs; the next shared() builds with this one
        return true;
    }

    std::shared_ptr<T> shared() {
        std::lock_guard lock(mutex_);
        if (!instance_)
            instance_ = std::apply(make_, config_);
        return instance_;
    }

  private:
    std::mutex mutex_;
    const LateConfiguration late_;
    const Make make_;
    std::tuple<Config...> config_;
    std::shared_ptr<T> instance_;
};

}  // namespace vantro
