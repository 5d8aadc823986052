#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBarViewModel.h"

class QLayout;

namespace vantro {

class CommonTabBarControl;
class RovingFocus;

// The three tabs (Speed, Effect, Music) at the bottom of the editor; a tap writes the hub's
// currentTabItem. The controls come from the interface file "CustomTabBar".
class CustomTabBar final : public QWidget {
    Q_OBJECT
  public:
    explicit CustomTabBar(QWidget* parent = nullptr);

    void setViewModel(CustomTabBarViewModel viewModel);
    const QList<CommonTabBarControl*>& controls() const { return controls_; }

    // The action every tab sends when tapped.
    void tappedTabBar(QObject* sender);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kTabHeight = 49;
    static constexpr int kTabTopMargin = 6;
    QLayout* formLayout_ = nullptr;
    void selectOnly(CommonTabBarControl* control);

    QList<CommonTabBarControl*> controls_;
    RovingFocus* roving_ = nullptr;  // one Tab stop, the arrows move between the tabs
    std::optional<CustomTabBarViewModel> viewModel_;
    Lifetime lifetime_;
};

}  // namespace vantro
