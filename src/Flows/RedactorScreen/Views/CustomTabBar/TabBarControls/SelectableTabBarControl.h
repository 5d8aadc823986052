#pragma once

#include <QString>

namespace vantro {

// What a tab control shows: its images for the selected and unselected states and its title
// (empty names: no image).
class SelectableTabBarControl {
  public:
    virtual ~SelectableTabBarControl() = default;
    virtual QString activeImage() const { return {}; }
    virtual QString inactiveImage() const { return {}; }
    virtual QString title() const { return {}; }
    virtual void setSelected(bool selected) = 0;
    virtual bool isSelected() const = 0;
};

}  // namespace vantro
