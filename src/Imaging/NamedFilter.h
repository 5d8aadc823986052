#pragma once

#include <map>
#include <optional>
#include <string>

#include "Imaging/Filter.h"

namespace vantro::imaging {

// Keeps a filter's name and inputs; subclasses read them with the typed getters.
class NamedFilter : public Filter {
  public:
    explicit NamedFilter(FilterName id) : name_(filterName(id)) {}

    const std::string& name() const override { return name_; }
    void setValue(const std::string& key, FilterValue value) override;

  protected:
    // Nothing when the key is missing or holds another kind of value.
    std::optional<Image> imageInput(const std::string& key) const;
    // The fallback when missing; nothing when the key holds another kind of value.
    std::optional<double> numberInput(const std::string& key, double fallback) const;
    std::optional<FilterColor> colorInput(const std::string& key, FilterColor fallback) const;
    std::optional<Point> pointInput(const std::string& key, Point fallback) const;

  private:
    template <typename T>
    std::optional<T> typed(const std::string& key, std::optional<T> fallback) const;

    std::string name_;
    std::map<std::string, FilterValue> values_;
};

}  // namespace vantro::imaging
