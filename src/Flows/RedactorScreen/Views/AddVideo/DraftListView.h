#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

#include "Engine/DraftKeeper.h"

namespace vantro {

// The recent drafts on the add-video screen: a still of each video, its name, its length after
// editing and when it was edited, the newest first. A click (or Return) continues a draft; the
// Delete key or the button removes the selected one. A draft whose video is gone or changed says
// so, and choosing it offers its removal.
class DraftListView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr size_t kMaxDrafts = 10;

    explicit DraftListView(std::shared_ptr<DraftKeeper> keeper, QWidget* parent = nullptr);

    // Reads the drafts again (off the main thread); the list shows itself when there are any.
    void refresh();
    // Active while no video is open: it refreshes then; inactive it hides and ignores answers.
    void setActive(bool active);
    const std::vector<DraftEntry>& entries() const { return entries_; }
    QListWidget* list() const { return list_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    // The row's text as shown (tests, the tour).
    static QString describe(const DraftEntry& entry, int64_t nowMs);

  signals:
    void continueRequested(const vantro::Draft& draft);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show(std::vector<DraftEntry> entries);
    void choose(int row);
    void removeRow(int row);

    std::shared_ptr<DraftKeeper> keeper_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    std::vector<DraftEntry> entries_;
    uint64_t generation_ = 0;
    bool active_ = false;  // a late answer of an older refresh is dropped
};

}  // namespace vantro
