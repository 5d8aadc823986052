/*
 * Stores filter inputs by key and hands them back by type. The public setter fills one map, and
 * the getters for subclasses all go through typed(), which separates a missing key from a value of
 * the wrong type.
 */
#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// Setting a key again replaces its value, even with one of another type.
void NamedFilter::setValue(const std::string& key, FilterValue value) {
    values_.insert_or_assign(key, std::move(value));
}

template <typename T>
std::optional<T> NamedFilter::typed(const std::string& key, std::optional<T> fallback) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    // The stored type must match T exactly; nothing is converted, and a mismatch does not use the
    // fallback.
    if (const T* v = std::get_if<T>(&it->second))
        return *v;
    return std::nullopt;
}

std::optional<Image> NamedFilter::imageInput(const std::string& key) const {
    // With no fallback, a missing image and a value of another type look the same to the caller.
    return typed<Image>(key, std::nullopt);
}

std::optional<double> NamedFilter::numberInput(const std::string& key, double fallback) const {
    return typed<double>(key, fallback);
}

std::optional<FilterColor> NamedFilter::colorInput(const std::string& key,
                                                   FilterColor fallback) const {
    return typed<FilterColor>(key, fallback);
}

std::optional<Point> NamedFilter::pointInput(const std::string& key, Point fallback) const {
    return typed<Point>(key, fallback);
}

}  // namespace vantro::imaging
