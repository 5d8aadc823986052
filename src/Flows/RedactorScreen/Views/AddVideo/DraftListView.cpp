#include "Flows/RedactorScreen/Views/AddVideo/DraftListView.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "Flows/Common/AppDialog.h"
#include "Flows/Common/EngineTexts.h"
#include "Flows/Common/Fonts.h"
#include "Imaging/PixelBuffer.h"

namespace vantro {

namespace {

constexpr int kThumbnailSide = 48;

QString length(double seconds) {
    const int total = static_cast<int>(std::lround(seconds));
    return QString("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QChar('0'));
}

QString ago(int64_t editedMs, int64_t nowMs) {
    const int64_t minutes = std::max<int64_t>(0, (nowMs - editedMs) / 60000);
    if (minutes < 1)
        return DraftListView::tr("edited just now");
    if (minutes < 60)
        return DraftListView::tr("edited %1 min ago").arg(minutes);
    if (minutes < 24 * 60)
        return DraftListView::tr("edited %1 h ago").arg(minutes / 60);
    return DraftListView::tr("edited %1")
        .arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(editedMs).date(), "d MMM yyyy"));
}

QIcon iconOf(const DraftEntry& entry) {
    if (!entry.thumbnail || entry.thumbnail->width <= 0)
        return {};
    const auto& p = *entry.thumbnail;
    QImage image(p.data.data(), p.width, p.height, p.stride, QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

}  // namespace

DraftListView::DraftListView(std::shared_ptr<DraftKeeper> keeper, QWidget* parent)
    : QWidget(parent), keeper_(std::move(keeper)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    // Over the inert bottom controls, which must not show through.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    layout->setSpacing(6);
    title_ = new QLabel(tr("Continue where you left off"));
    title_->setFont(Fonts::gilroySemiBold(17));
    list_ = new QListWidget;
    list_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    list_->setFont(Fonts::gilroyMedium(14));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setCursor(Qt::PointingHandCursor);
    list_->setAccessibleName(tr("Recent drafts"));
    list_->setStyleSheet(
        "QListWidget { border: none; background: rgb(242, 242, 247); "
        "border-radius: 10px; } QListWidget::item { padding: 4px; }");
    list_->installEventFilter(this);
    deleteButton_ = new QPushButton(tr("Delete draft"));
    deleteButton_->setFont(Fonts::gilroyMedium(14));
    deleteButton_->setCursor(Qt::PointingHandCursor);
    deleteButton_->setEnabled(false);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
    layout->addWidget(deleteButton_, 0, Qt::AlignRight);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { deleteButton_->setEnabled(row >= 0); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { removeRow(list_->currentRow()); });
    hide();
}

QString DraftListView::describe(const DraftEntry& entry, int64_t nowMs) {
    if (!entry.draft)
        return QString::fromStdString(std::filesystem::path(entry.file).filename().string()) +
               "\n" + EngineTexts::message(entry.problem);
    const auto& d = *entry.draft;
    QString name = QString::fromStdString(std::filesystem::path(d.source.path).filename().string());
    if (!entry.problem.empty())
        return name + "\n" + EngineTexts::message(entry.problem);
    return name + "\n" + length(d.editedSeconds) + " · " + ago(d.editedAtMs, nowMs);
}

void DraftListView::setActive(bool active) {
    active_ = active;
    if (active) {
        refresh();
    } else {
        ++generation_;
        hide();
    }
}

void DraftListView::refresh() {
    if (!keeper_ || !active_)
        return;
    const uint64_t generation = ++generation_;
    QPointer<DraftListView> self(this);
    keeper_->listDrafts(kMaxDrafts, kThumbnailSide * 2,
                        [self, generation](std::vector<DraftEntry> entries) {
                            if (self && self->active_ && generation == self->generation_)
                                self->show(std::move(entries));
                        });
}

void DraftListView::show(std::vector<DraftEntry> entries) {
    entries_ = std::move(entries);
    list_->clear();
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (const auto& entry : entries_) {
        auto* item = new QListWidgetItem(iconOf(entry), describe(entry, now));
        if (!entry.problem.empty())
            item->setForeground(QColor(196, 43, 28));
        list_->addItem(item);
    }
    deleteButton_->setEnabled(false);
    setVisible(!entries_.empty());
}

void DraftListView::choose(int row) {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size())
        return;
    const DraftEntry& entry = entries_[static_cast<size_t>(row)];
    if (entry.draft && entry.problem.empty()) {
        emit continueRequested(*entry.draft);
        return;
    }
    // Nothing to continue: say why and offer to remove it.
    QPointer<DraftListView> self(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName("staleDraftQuestion");
    dialog->setTitle(tr("Remove this draft from the list?"));
    dialog->setText(EngineTexts::message(entry.problem));
    QPushButton* remove = dialog->addButton(tr("Remove"), AppDialog::Role::primary);
    dialog->setCancelButton(dialog->addButton(tr("Keep")));
    const std::string file = entry.file;
    connect(dialog, &AppDialog::finished, this, [self, remove, file](QPushButton* answer) {
        if (!self || answer != remove)
            return;
        for (size_t i = 0; i < self->entries_.size(); ++i) {
            if (self->entries_[i].file == file)
                self->removeRow(static_cast<int>(i));
        }
    });
    dialog->open();
}

void DraftListView::removeRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size())
        return;
    keeper_->removeDraft(entries_[static_cast<size_t>(row)].file);
    entries_.erase(entries_.begin() + row);
    delete list_->takeItem(row);
    setVisible(!entries_.empty());
}

bool DraftListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            removeRow(list_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantro
