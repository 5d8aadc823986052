#pragma once

#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"

namespace vantro {

class EffectControl final : public CommonTabBarControl {
    Q_OBJECT
  public:
    using CommonTabBarControl::CommonTabBarControl;
    QString activeImage() const override { return "activeTabBarEffect"; }
    QString inactiveImage() const override { return "inactiveTabBarEffect"; }
    QString title() const override { return tr("Effect"); }
};

}  // namespace vantro
