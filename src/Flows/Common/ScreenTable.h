#pragma once

#include <initializer_list>
#include <utility>

#include "Platform/MainScreen.h"

namespace vantro {

// Sizes that depend on the device: the row whose height equals the main screen's height exactly
// (568, 667, 736, 812, 844, 896, 926), else the row for any other height.
template <class T>
T screenValue(std::initializer_list<std::pair<int, T>> rows, T other) {
    const double height = MainScreen::height();
    for (const auto& [rowHeight, value] : rows) {
        if (static_cast<double>(rowHeight) == height)
            return value;
    }
    return other;
}

}  // namespace vantro
