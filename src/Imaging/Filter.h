#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Imaging/FilterName.h"
#include "Imaging/Geometry.h"
#include "Imaging/Image.h"

namespace vantro {

// A CIColor-like colour: straight RGBA, 0...1.
struct FilterColor {
    double r = 0, g = 0, b = 0, a = 1;
};

using FilterValue = std::variant<Image, double, FilterColor, Point>;

// A named filter with the published Core Image semantics (premultiplied RGBA). Blends and
// compositing take "inputImage" (foreground) and "inputBackgroundImage" (background).
class Filter {
  public:
    virtual ~Filter() = default;
    // Always a filter: every name of the enum has one.
    static std::unique_ptr<Filter> make(FilterName name);
    static std::unique_ptr<Filter> make(FilterName name,
                                        const std::map<std::string, FilterValue>& inputs);
    // For names that come as text: nothing for an unknown name, which is also said on the
    // console ("Filter: unknown filter name \"CIFoo\""), so a misspelling does not pass unseen.
    static std::unique_ptr<Filter> make(const std::string& name);
    static std::unique_ptr<Filter> make(const std::string& name,
                                        const std::map<std::string, FilterValue>& inputs);

    virtual const std::string& name() const = 0;
    virtual void setValue(const std::string& key, FilterValue value) = 0;
    // Nothing when a required input is missing or of the wrong kind.
    virtual std::optional<Image> outputImage() const = 0;
};

}  // namespace vantro
