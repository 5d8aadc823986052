#pragma once

#include <QWidget>

#include <memory>

#include "Flows/Common/Constraint.h"

namespace Ui {
class OnboardingView;
}
class QLabel;

namespace vantro {

// A page's title and subtitle over its video (content from OnboardingView.ui), and the link to
// the terms page where the page offers it. Clear background; it fills its page.
class OnboardingView final : public QWidget {
    Q_OBJECT
  public:
    explicit OnboardingView(QWidget* parent = nullptr);
    ~OnboardingView() override;

    QLabel* titleLabel() const;
    QLabel* subTitleLabel() const;
    QLabel* termsLabel() const;
    // The title's distance from the top.
    const ConstraintRef& titleTop() const { return titleTop_; }

    void setTexts(const QString& title, const QString& subtitle);
    // Applies the metrics of the main screen: the title's distance and the labels' sizes.
    void applySizes();
    void setTermsLinkVisible(bool visible);

  signals:
    void termsRequested();

  private:
    std::unique_ptr<Ui::OnboardingView> ui_;
    ConstraintRef titleTop_;
    ConstraintRef termsBottom_;
};

}  // namespace vantro
