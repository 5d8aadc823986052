#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Lifetime.h"
#include "Core/ObservableOptions.h"

namespace vantro {

// A value with subscribers. Assignment notifies synchronously, in subscription order, on the
// assigning thread; observers are held weakly. Not safe for concurrent assignment.
template <class T>
class Observable {
  public:
    using Closure = std::function<void(const T&, ObservableOptions)>;

    class Callback {
      public:
        Callback(ObserverRef observer, std::vector<ObservableOptions> options, Closure closure)
            : observer(std::move(observer)),
              options(std::move(options)),
              closure(std::move(closure)) {}
        // Compares whole values, not bits: a single element kInitial | kNew holds 5 and matches
        // neither 1 nor 4, so options must be listed separately.
        bool wants(ObservableOptions option) const {
            for (const auto& o : options) {
                if (o == option)
                    return true;
            }
            return false;
        }
        const ObserverRef observer;
        const std::vector<ObservableOptions> options;
        const Closure closure;
    };

    explicit Observable(T initialValue = T{}) : value_(std::move(initialValue)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& value() const { return value_; }

    // The new value is stored before anyone is told, so value() already returns it during the kOld
    // walk. If the value is 1, 2 is assigned and a kOld closure assigns 3, the nested call reports
    // 2 as old and 3 as new, and the outer kNew walk then reports 3 again. Equal values are not
    // filtered out.
    void setValue(T newValue) {
        T oldValue = std::exchange(value_, std::move(newValue));
        sweepDeadObservers();
        notify(oldValue, kOld);
        T current = value_;  // a nested assignment during the old walk wins
        notify(current, kNew);
    }

    Observable& operator=(T newValue) {
        setValue(std::move(newValue));
        return *this;
    }

    // Changes a member of the value in place; notifies like an assignment.
    template <class F>
    void mutate(F&& change) {
        // Works on a copy so that value_ still holds the old state when setValue() hands it to the
        // kOld walk.
        T copy = value_;
        change(copy);
        setValue(std::move(copy));
    }

    void bind(ObserverRef observer, bool removeIfExists, std::vector<ObservableOptions> options,
              Closure closure) {
        // Without removeIfExists one observer can hold several callbacks; with it, all its live
        // ones go before the new one is appended.
        if (removeIfExists)
            removeObserver(observer.identity());
        auto callback = std::make_shared<const Callback>(std::move(observer), std::move(options),
                                                         std::move(closure));
        callbacks_.push_back(callback);
        // The initial call happens before bind returns, with the callback already in the list; the
        // local pointer keeps it alive even if the closure unbinds itself.
        if (callback->wants(kInitial))
            callback->closure(value_, kInitial);
    }

    void unbind(const ObserverRef& observer) { removeObserver(observer.identity()); }

    const std::vector<std::shared_ptr<const Callback>>& callbacks() const { return callbacks_; }

  private:
    // A callback whose observer is gone counts as null and is kept: its address may be reused.
    void removeObserver(const void* identity) {
        std::vector<std::shared_ptr<const Callback>> kept;
        kept.reserve(callbacks_.size());
        for (auto& c : callbacks_) {
            if (!c->observer.isAlive() || c->observer.identity() != identity)
                kept.push_back(c);
        }
        callbacks_ = std::move(kept);
    }

    void sweepDeadObservers() {
        std::vector<std::shared_ptr<const Callback>> kept;
        kept.reserve(callbacks_.size());
        for (auto& c : callbacks_) {
            if (c->observer.isAlive())
                kept.push_back(c);
        }
        callbacks_ = std::move(kept);
    }

    void notify(const T& x, ObservableOptions option) {
        std::vector<std::shared_ptr<const Callback>> snapshot;
        for (auto& c : callbacks_) {
            if (c->wants(option))
                snapshot.push_back(c);
        }
        for (auto& c : snapshot) {
            // An earlier observer of this change may have ended this one (a view closed by it).
            if (auto alive = c->observer.lock())
                c->closure(x, option);
        }
    }

    T value_;
    std::vector<std::shared_ptr<const Callback>> callbacks_;
};

}  // namespace vantro
