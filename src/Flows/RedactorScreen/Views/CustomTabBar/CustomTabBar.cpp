#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"

#include "Core/RedactorMediator.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/RovingFocus.h"
#include "ui_CustomTabBar.h"

#include <QLayout>

#include <algorithm>

namespace vantro {

CustomTabBar::CustomTabBar(QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    Ui::CustomTabBar form;
    form.setupUi(content);
    controls_ = {form.speedControl, form.effectControl, form.musicControl};
    formLayout_ = content->layout();
    auto* layout = new AnchorLayout(this);
    layout->addWidget(content, Anchors::pinAll());
    for (auto* control : controls_)
        connect(control, &QAbstractButton::clicked, this,
                [this, control] { tappedTabBar(control); });
    Accessibility::setRole(this, QAccessible::PageTabList, tr("Tools"));
    roving_ = new RovingFocus(
        Qt::Horizontal,
        [this] {
            QList<QWidget*> items;
            for (auto* c : controls_)
                items.append(c);
            return items;
        },
        this);
    roving_->refresh();
    if (!controls_.isEmpty())
        controls_.front()->setSelected(true);
}

void CustomTabBar::resizeEvent(QResizeEvent* event) {
    // The tabs are 49 points tall; a taller bar keeps a 6-point margin above them, a 49-point bar
    // none, so their titles are never cut at the bottom.
    if (formLayout_) {
        const QMargins m = formLayout_->contentsMargins();
        const int top = std::clamp(height() - kTabHeight, 0, kTabTopMargin);
        if (m.top() != top)
            formLayout_->setContentsMargins(m.left(), top, m.right(), m.bottom());
    }
    QWidget::resizeEvent(event);
}

void CustomTabBar::setViewModel(CustomTabBarViewModel viewModel) {
    viewModel_ = std::move(viewModel);
    viewModel_->redactorMediator->videoAsset.bind(lifetime_, true, {kNew, kInitial},
                                                  [this](const auto& asset, auto) {
                                                      if (!asset && !controls_.isEmpty())
                                                          selectOnly(controls_.front());
                                                  });
    // The selection also follows tabs chosen by other means (the tour, a cleared video), so the
    // highlighted tab is always the panel shown.
    viewModel_->redactorMediator->currentTabItem.bind(
        lifetime_, true, {kNew}, [this](ToolType tool, auto) {
            // A tool with no tab at its position leaves the highlight alone.
            const auto index = static_cast<qsizetype>(tool);
            if (index < controls_.size())
                selectOnly(controls_[index]);
        });
}

void CustomTabBar::selectOnly(CommonTabBarControl* control) {
    for (auto* c : controls_)
        c->setSelected(false);
    control->setSelected(true);
    roving_->setCurrent(control);
}

void CustomTabBar::tappedTabBar(QObject* sender) {
    auto* control = qobject_cast<CommonTabBarControl*>(sender);
    if (control) {
        for (auto* c : controls_)
            c->setSelected(false);
    }
    const auto index = controls_.indexOf(control);
    if (!control || index < 0)
        return;
    if (viewModel_)
        viewModel_->redactorMediator->currentTabItem =
            toolTypeFromRaw(static_cast<int>(index)).value_or(ToolType::speed);
    control->setSelected(true);
    roving_->setCurrent(control);
}

}  // namespace vantro
