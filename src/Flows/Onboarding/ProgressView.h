#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"

namespace Ui {
class ProgressView;
}
class QFrame;

namespace vantro {

class PaggingViewControllerModel;

// The thin bars at the top of the pager (content from ProgressView.ui), one per page, each
// tagged with its page's index: bars up to the current page are opaque, the rest half clear.
class ProgressView final : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressView(PaggingViewControllerModel& viewModel, QWidget* parent = nullptr);
    ~ProgressView() override;

    QWidget* stackView() const;
    const QList<QFrame*>& progressViews() const { return progressViews_; }
    static int tagOf(const QWidget* bar);

  private:
    void setup();
    void showIndex(int pageIndex);

    PaggingViewControllerModel& viewModel_;
    std::unique_ptr<Ui::ProgressView> ui_;
    QList<QFrame*> progressViews_;
    Lifetime lifetime_;
};

}  // namespace vantro
