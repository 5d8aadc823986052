#pragma once

#include <QAbstractButton>
#include <QLabel>

#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/SelectableTabBarControl.h"

namespace vantro {

// A tab: a 28-point icon over its title; black and the active icon when selected.
class CommonTabBarControl : public QAbstractButton, public SelectableTabBarControl {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)
  public:
    explicit CommonTabBarControl(QWidget* parent = nullptr);

    void setSelected(bool selected) override;
    bool isSelected() const override { return selected_; }
    QLabel* imageView() const { return imageView_; }
    QLabel* textLabel() const { return textLabel_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    QLabel* imageView_;
    QLabel* textLabel_;
    bool selected_ = false;
    bool built_ = false;
};

}  // namespace vantro
