#pragma once

#include <string>

namespace vantro {

// Subscription options; a bind passes an ordered list of these, matched element by element.
struct ObservableOptions {
    int rawValue = 0;

    static const ObservableOptions initial;
    static const ObservableOptions old;
    static const ObservableOptions new_;

    friend bool operator==(ObservableOptions a, ObservableOptions b) = default;
    ObservableOptions operator|(ObservableOptions other) const {
        return {rawValue | other.rawValue};
    }
    // "initial", "old" or "new" for the single members; the number otherwise.
    std::string description() const;
};

inline constexpr ObservableOptions kInitial{1};
inline constexpr ObservableOptions kOld{2};
inline constexpr ObservableOptions kNew{4};

inline const ObservableOptions ObservableOptions::initial = kInitial;
inline const ObservableOptions ObservableOptions::old = kOld;
inline const ObservableOptions ObservableOptions::new_ = kNew;

}  // namespace vantro
