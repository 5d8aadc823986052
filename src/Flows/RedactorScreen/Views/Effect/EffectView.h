#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "Flows/Common/Constraint.h"
#include "Flows/RedactorScreen/Views/Effect/EffectViewViewModel.h"

namespace vantro {

class EffectCollection;

// The effect tab: a hint and the row of effect tiles.
class EffectView final : public QWidget {
    Q_OBJECT
  public:
    explicit EffectView(QWidget* parent = nullptr);

    const QString reuseId = "EffectView";

    void setViewModel(EffectViewViewModel viewModel);
    const std::optional<EffectViewViewModel>& viewModel() const { return viewModel_; }
    // The screen's offsets for the hint and the row.
    void adaptToScreen();
    // Keeps the hint RIGHT points clear of the view's right edge (where the undo button sits),
    // wrapping it onto a second line when it does not fit.
    void keepHintClearOfRight(double right);
    // Builds the row on the model's hub (after setViewModel).
    void buildCollection();

    double effectsCollectionBottom() const { return effectsCollectionBottom_; }
    const ConstraintRef& holdLabelLeft() const { return holdLabelLeft_; }
    const ConstraintRef& holdLabelBottom() const { return holdLabelBottom_; }
    QLabel* holdLabel() const { return holdLabel_; }
    EffectCollection* collection() const { return collection_; }

  private:
    std::optional<EffectViewViewModel> viewModel_;
    double effectsCollectionBottom_ = 26;
    ConstraintRef holdLabelLeft_;
    ConstraintRef holdLabelBottom_;
    ConstraintRef holdLabelRight_ = Constraint::make(12);
    ConstraintRef holdLabelHeight_;
    int holdLabelLineHeight_ = 22;
    QWidget* content_ = nullptr;
    QLabel* holdLabel_ = nullptr;
    EffectCollection* collection_ = nullptr;
};

}  // namespace vantro
