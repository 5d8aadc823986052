#pragma once

#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"

namespace vantro {

class MusicControl final : public CommonTabBarControl {
    Q_OBJECT
  public:
    using CommonTabBarControl::CommonTabBarControl;
    QString activeImage() const override { return "activeTabBarMusic"; }
    QString inactiveImage() const override { return "inactiveTabBarMusic"; }
    QString title() const override { return tr("Music"); }
};

}  // namespace vantro
