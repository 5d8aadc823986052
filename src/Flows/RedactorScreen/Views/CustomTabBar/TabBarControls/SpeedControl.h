#pragma once

#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"

namespace vantro {

class SpeedControl final : public CommonTabBarControl {
    Q_OBJECT
  public:
    using CommonTabBarControl::CommonTabBarControl;
    QString activeImage() const override { return "activeTabbarSpeed"; }
    QString inactiveImage() const override { return "inactiveTabbarSpeed"; }
    QString title() const override { return tr("Speed"); }
};

}  // namespace vantro
