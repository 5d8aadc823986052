#pragma once

#include <QDialog>

#include <memory>

#include "Core/PhotoLibrary.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantro {

class PathLabel;
class UserDefaults;

// Vantro's settings page: access to the video library and its folder, the simulated screen, the
// window scale, the music pack's source and the smoothing of slow motion. Access applies at once;
// the rest at the next start.
class SettingsPage final : public QDialog {
    Q_OBJECT

  public:
    SettingsPage(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);

    void store();
    // The library folder the page shows and stores (chosen with its "Choose…" button).
    void setFolder(const QString& folder);
    QString folder() const;
    PathLabel* folderLabel() const { return folder_; }
    QPushButton* folderButton() const { return browse_; }
    // The link that opens the terms page.
    QLabel* termsLink() const { return terms_; }

  private:
    void chooseFolder();

    std::shared_ptr<UserDefaults> defaults_;
    QComboBox* access_;
    PathLabel* folder_;
    QPushButton* browse_;
    QComboBox* screen_;
    QDoubleSpinBox* scale_;
    QLineEdit* music_;
    QComboBox* smooth_;
    QLabel* terms_;
};

// Opens the settings page over the window: where the user goes when library access is missing.
class SettingsPageOpener final : public SettingsOpener {
  public:
    SettingsPageOpener(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
        : defaults_(std::move(defaults)), parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void openSettings() override;

  private:
    std::shared_ptr<UserDefaults> defaults_;
    QWidget* parent_;
};

}  // namespace vantro
