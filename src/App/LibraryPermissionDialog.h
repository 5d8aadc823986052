#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "Core/PhotoLibrary.h"

namespace vantro {

// Asks "Allow Vantro to add videos to <folder>?" in a dialog over the window; the answer comes
// when the user clicks (the event loop keeps running meanwhile).
class LibraryPermissionDialog final : public PhotoLibraryPermissionPrompt {
  public:
    static constexpr const char* kTitle =
        QT_TRANSLATE_NOOP("vantro::LibraryPermissionDialog", "Vantro: video library");
    // The widest the folder is written, in pixels (a phone screen is 320 … 428 wide).
    static constexpr int kPathWidth = 260;

    LibraryPermissionDialog(std::string folder, QWidget* parent);
    void setParent(QWidget* parent) { parent_ = parent; }
    void askAddOnlyAccess(std::function<void(bool granted)> answer) override;

  private:
    std::string folder_;
    QPointer<QWidget> parent_;
};

}  // namespace vantro
