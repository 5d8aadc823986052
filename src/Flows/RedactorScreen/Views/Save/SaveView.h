#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"
#include "Flows/Common/Constraint.h"

#include <QLabel>
#include <QPushButton>

namespace Ui {
class SaveView;
}

namespace vantro {

class AnchorLayout;
class DesktopFiles;
class SaveViewModel;

// The full-screen save screen over the editor: the saving text with a progress bar, then the
// closing texts and the start-over button, fading in. Clear where the preview shows through.
class SaveView final : public QWidget {
    Q_OBJECT

  public:
    // The model and its hub must not be null: the constructor binds to the hub straight away.
    explicit SaveView(std::shared_ptr<SaveViewModel> viewModel, QWidget* parent = nullptr);
    ~SaveView() override;

    QLabel* stunningLabel() const { return stunningLabel_; }
    QLabel* savingLabel() const { return savingLabel_; }
    QPushButton* againButton() const { return againButton_; }
    QLabel* savedLabel() const { return savedLabel_; }
    QLabel* percentLabel() const { return percentLabel_; }
    QWidget* progressView() const { return progressView_; }
    // Under the progress: the time the save still needs, and the button that stops it.
    QLabel* timeLeftLabel() const { return timeLeftLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Once saved: the movie's name (the full path as its tooltip), and the buttons that show it
    // in its folder and play it.
    QLabel* movieLabel() const { return movieLabel_; }
    QPushButton* showInFolderButton() const { return showInFolderButton_; }
    QPushButton* playButton() const { return playButton_; }
    QWidget* progressFill() const;
    const ConstraintRef& progressWidth() const { return progressWidth_; }
    const ConstraintRef& progressRight() const { return progressRight_; }
    const ConstraintRef& stunningTop() const { return stunningTop_; }
    const ConstraintRef& savingTop() const { return savingTop_; }
    const ConstraintRef& betweenSavingAndProgress() const { return betweenSavingAndProgress_; }
    const ConstraintRef& savedTop() const { return savedTop_; }
    const ConstraintRef& betweenSavedOutro() const { return betweenSavedOutro_; }
    // Opacity of the closing texts and button (animated to 1 over 1.5 s).
    double outroOpacity() const { return outroOpacity_; }

  public slots:
    void createOutro();
    void cancelSaving();

  private:
    void bind();
    void layOut();
    void savedChanged(std::optional<bool> saved);
    void progressChanged(double progress);
    void timeLeftChanged(std::optional<double> seconds);
    void setOutroOpacity(double opacity);
    void savedMovieChanged(const std::optional<std::string>& path);
    QList<QWidget*> outroWidgets() const;

    std::unique_ptr<Ui::SaveView> ui_;
    QPointer<QLabel> stunningLabel_;
    QPointer<QLabel> savingLabel_;
    QPointer<QPushButton> againButton_;
    QPointer<QLabel> savedLabel_;
    QPointer<QLabel> percentLabel_;
    QPointer<QWidget> progressView_;
    QPointer<QLabel> timeLeftLabel_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QLabel> movieLabel_;
    QPointer<QPushButton> showInFolderButton_;
    QPointer<QPushButton> playButton_;
    QString moviePath_;
    std::shared_ptr<DesktopFiles> desktopFiles_;
    ConstraintRef progressWidth_;
    ConstraintRef progressRight_;
    std::shared_ptr<SaveViewModel> viewModel_;
    ConstraintRef stunningTop_;
    ConstraintRef savingTop_;
    ConstraintRef betweenSavingAndProgress_;
    ConstraintRef savedTop_;
    ConstraintRef betweenSavedOutro_;
    double outroOpacity_ = 1;
    bool saving_ = false;
    AnchorLayout* layout_ = nullptr;
    AnchorLayout* progressLayout_ = nullptr;
    Lifetime lifetime_;
};

}  // namespace vantro
