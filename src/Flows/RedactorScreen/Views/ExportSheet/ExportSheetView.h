#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Engine/ExportOptions.h"

namespace vantro {

class ExportSizeEstimate;

// The sheet shown before a save: the picture size (only sizes the video can give), the frame
// rate, the format and the quality, with the file size a short trial encode predicts. Enter saves
// with what is chosen (the remembered choice when it opens), Space picks the focused choice,
// Escape closes it. It covers the
// editor: a dimmed backdrop with the sheet at the bottom, as wide as the screen.
class ExportSheetView final : public QWidget {
    Q_OBJECT

  public:
    // Starts a size estimate for the options; its answer arrives on the main queue.
    using Estimator = std::function<std::shared_ptr<ExportSizeEstimate>(
        const ExportOptions& options, std::function<void(std::optional<int64_t>)> done)>;

    ExportSheetView(const ExportOptions& remembered, Size sourceSize, Estimator estimator,
                    QWidget* parent = nullptr);
    ~ExportSheetView() override;

    ExportOptions options() const { return options_; }
    // Told once: accepted with the options, or dismissed without saving.
    std::function<void(const ExportOptions&)> onAccept;
    std::function<void()> onClose;

    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* estimateLabel() const { return estimateLabel_; }
    // The choice buttons of a row ("size", "fps", "format", "quality"), in order.
    std::vector<QPushButton*> choices(const QString& row) const;
    // Whether the estimate for the current options has arrived.
    bool hasEstimate() const { return estimated_; }

    void accept();
    void dismiss();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    struct Choice {
        QString text;
        QString accessibleName;
        std::function<bool(const ExportOptions&)> isChosen;
        std::function<void(ExportOptions&)> choose;
    };
    void addRow(const QString& key, const QString& title, const std::vector<Choice>& choices);
    void chosen();
    void estimate();
    void place();

    ExportOptions options_;
    Estimator estimator_;
    QPointer<QWidget> panel_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> closeButton_;
    QPointer<QLabel> estimateLabel_;
    std::vector<std::pair<QString, std::vector<QPushButton*>>> rows_;
    std::vector<std::function<void()>> refreshers_;
    std::shared_ptr<ExportSizeEstimate> running_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool estimated_ = false;
    bool ended_ = false;
};

// "About 14 MB", "About 820 KB", "About 1.2 GB".
QString estimatedSizeText(int64_t bytes);

}  // namespace vantro
