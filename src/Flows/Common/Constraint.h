#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vantro {

// One layout constant that the code may change after the view is built ("the help picture's
// bottom"); the layout that holds it re-lays its view when the constant changes. Main thread.
class Constraint {
  public:
    explicit Constraint(double constant = 0) : constant_(constant) {}
    static std::shared_ptr<Constraint> make(double constant = 0) {
        return std::make_shared<Constraint>(constant);
    }

    double constant() const { return constant_; }
    void setConstant(double constant) {
        constant_ = constant;
        if (onChange_)
            onChange_();
    }
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  private:
    double constant_;
    std::function<void()> onChange_;
};

using ConstraintRef = std::shared_ptr<Constraint>;

}  // namespace vantro
