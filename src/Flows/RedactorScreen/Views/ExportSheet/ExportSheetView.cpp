#include "Flows/RedactorScreen/Views/ExportSheet/ExportSheetView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Core/MainQueue.h"
#include "Engine/ExportSizeEstimate.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"

namespace vantro {

namespace {

constexpr int kSideInset = 16;
constexpr int kChoiceHeight = 34;

const char* kChoiceStyle =
    "QPushButton { color: rgb(28, 28, 30); background: rgb(242, 242, 246); border: none;"
    " border-radius: 10px; padding: 0 6px; }"
    "QPushButton:checked { color: white; background: rgb(28, 28, 30); }"
    "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }";
const char* kSaveStyle =
    "QPushButton { color: white; background: rgb(28, 28, 30); border: none; border-radius: 24px; }"
    "QPushButton:pressed { background: rgb(72, 72, 74); }"
    "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }";
const char* kCloseStyle =
    "QPushButton { color: rgb(142, 142, 147); background: transparent; border: none; }"
    "QPushButton:focus { color: rgb(28, 28, 30); text-decoration: underline; }";

QString sizeTitle(ExportSize size) {
    switch (size) {
        case ExportSize::original:
            return ExportSheetView::tr("Original");
        default:
            return QString::fromLatin1(nameOf(size));
    }
}

QString qualityTitle(ExportQuality quality) {
    switch (quality) {
        case ExportQuality::standard:
            return ExportSheetView::tr("Standard");
        case ExportQuality::high:
            return ExportSheetView::tr("High");
        case ExportQuality::best:
            return ExportSheetView::tr("Best");
    }
    return {};
}

}  // namespace

QString estimatedSizeText(int64_t bytes) {
    const double b = static_cast<double>(std::max<int64_t>(bytes, 0));
    if (b >= 1e9)
        return ExportSheetView::tr("About %1 GB").arg(b / 1e9, 0, 'f', 1);
    if (b >= 1e7)
        return ExportSheetView::tr("About %1 MB").arg(std::lround(b / 1e6));
    if (b >= 1e6)
        return ExportSheetView::tr("About %1 MB").arg(b / 1e6, 0, 'f', 1);
    return ExportSheetView::tr("About %1 KB").arg(std::max(1L, std::lround(b / 1e3)));
}

ExportSheetView::ExportSheetView(const ExportOptions& remembered, Size sourceSize,
                                 Estimator estimator, QWidget* parent)
    : QWidget(parent), options_(remembered), estimator_(std::move(estimator)) {
    setAttribute(Qt::WA_StyledBackground, false);
    // The keys reach it from its buttons, one of which always has the focus.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Save options"));
    // A remembered size this video cannot give falls back to its own.
    const auto sizes = offeredSizes(sourceSize);
    if (std::find(sizes.begin(), sizes.end(), options_.size) == sizes.end())
        options_.size = ExportSize::original;
    options_.box = {};

    panel_ = new QWidget(this);
    panel_->setObjectName("exportSheetPanel");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    panel_->setStyleSheet(
        "#exportSheetPanel { background: white; border-top-left-radius: 20px;"
        " border-top-right-radius: 20px; }");
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(kSideInset, 20, kSideInset, 24);
    column->setSpacing(8);
    auto* title = new QLabel(tr("Save video"), panel_);
    title->setFont(Fonts::gilroySemiBold(20));
    title->setStyleSheet("color: rgb(28, 28, 30);");
    column->addWidget(title);

    std::vector<Choice> sizeChoices;
    for (ExportSize s : sizes) {
        sizeChoices.push_back({sizeTitle(s), tr("Size: %1").arg(sizeTitle(s)),
                               [s](const ExportOptions& o) { return o.size == s; },
                               [s](ExportOptions& o) { o.size = s; }});
    }
    addRow("size", tr("Size"), sizeChoices);

    std::vector<Choice> rateChoices{{tr("Original"), tr("Frame rate: original"),
                                     [](const ExportOptions& o) { return o.frameRate == 0; },
                                     [](ExportOptions& o) { o.frameRate = 0; }}};
    for (int fps : kOfferedFrameRates) {
        rateChoices.push_back({QString::number(fps), tr("Frame rate: %1 per second").arg(fps),
                               [fps](const ExportOptions& o) { return o.frameRate == fps; },
                               [fps](ExportOptions& o) { o.frameRate = fps; }});
    }
    addRow("fps", tr("Frame rate"), rateChoices);

    std::vector<Choice> formatChoices;
    for (const ExportContainer& c : kExportContainers) {
        const QString name =
            std::string_view(c.extension) == "mov" ? tr("QuickTime .mov") : tr("MPEG-4 .mp4");
        formatChoices.push_back({name, tr("Format: %1").arg(name),
                                 [&c](const ExportOptions& o) { return o.container == &c; },
                                 [&c](ExportOptions& o) { o.container = &c; }});
    }
    addRow("format", tr("Format"), formatChoices);

    std::vector<Choice> qualityChoices;
    for (ExportQuality q : {ExportQuality::standard, ExportQuality::high, ExportQuality::best}) {
        qualityChoices.push_back({qualityTitle(q), tr("Quality: %1").arg(qualityTitle(q)),
                                  [q](const ExportOptions& o) { return o.quality == q; },
                                  [q](ExportOptions& o) { o.quality = q; }});
    }
    addRow("quality", tr("Quality"), qualityChoices);

    estimateLabel_ = new QLabel(panel_);
    estimateLabel_->setFont(Fonts::gilroyMedium(14));
    estimateLabel_->setStyleSheet("color: rgb(142, 142, 147);");
    estimateLabel_->setAccessibleName(tr("Estimated file size"));
    column->addSpacing(4);
    column->addWidget(estimateLabel_);

    saveButton_ = new QPushButton(tr("Save"), panel_);
    saveButton_->setFont(Fonts::gilroySemiBold(17));
    saveButton_->setFixedHeight(48);
    saveButton_->setStyleSheet(kSaveStyle);
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setAccessibleName(tr("Save with these options"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, [this] { accept(); });
    column->addSpacing(6);
    column->addWidget(saveButton_);
    closeButton_ = new QPushButton(tr("Not now"), panel_);
    closeButton_->setFont(Fonts::gilroyMedium(15));
    closeButton_->setFixedHeight(32);
    closeButton_->setStyleSheet(kCloseStyle);
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setAccessibleName(tr("Close without saving"));
    connect(closeButton_, &QPushButton::clicked, this, [this] { dismiss(); });
    column->addWidget(closeButton_);

    for (auto& refresh : refreshers_)
        refresh();
    place();
    estimate();
    saveButton_->setFocus();
}

ExportSheetView::~ExportSheetView() = default;

void ExportSheetView::addRow(const QString& key, const QString& title,
                             const std::vector<Choice>& choices) {
    auto* label = new QLabel(title, panel_);
    label->setFont(Fonts::gilroyMedium(13));
    label->setStyleSheet("color: rgb(142, 142, 147);");
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    // One choice a row, kept by the refreshers (a button group would let Tab reach only its
    // checked button).
    std::vector<QPushButton*> rowButtons;
    std::vector<std::pair<QPushButton*, Choice>> buttons;
    for (const Choice& c : choices) {
        auto* button = new QPushButton(c.text, panel_);
        button->setCheckable(true);
        button->setFont(Fonts::gilroyMedium(14));
        button->setFixedHeight(kChoiceHeight);
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setStyleSheet(kChoiceStyle);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(c.accessibleName);
        button->setProperty("exportRow", key);
        rowButtons.push_back(button);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, choose = c.choose] {
            choose(options_);
            chosen();
        });
        buttons.emplace_back(button, c);
    }
    label->setBuddy(buttons.empty() ? nullptr : buttons.front().first);
    refreshers_.push_back([this, buttons] {
        for (const auto& [button, choice] : buttons)
            button->setChecked(choice.isChosen(options_));
    });
    auto* column = static_cast<QVBoxLayout*>(panel_->layout());
    column->addSpacing(4);
    column->addWidget(label);
    column->addLayout(row);
    rows_.emplace_back(key, rowButtons);
}

std::vector<QPushButton*> ExportSheetView::choices(const QString& row) const {
    std::vector<QPushButton*> out;
    for (const auto& [key, buttons] : rows_) {
        if (key == row)
            out.insert(out.end(), buttons.begin(), buttons.end());
    }
    return out;
}

void ExportSheetView::chosen() {
    for (auto& refresh : refreshers_)
        refresh();
    estimate();
}

void ExportSheetView::estimate() {
    running_.reset();  // a trial for other options is of no use now
    estimated_ = false;
    if (!estimator_) {
        estimateLabel_->clear();
        return;
    }
    estimateLabel_->setText(tr("Estimating the file size…"));
    std::weak_ptr<bool> alive = alive_;
    auto* self = this;
    running_ = estimator_(options_, [alive, self](std::optional<int64_t> bytes) {
        if (!alive.lock())
            return;
        self->estimated_ = true;
        self->estimateLabel_->setText(bytes ? estimatedSizeText(*bytes)
                                            : tr("The file size cannot be estimated"));
    });
    if (!running_)
        estimateLabel_->clear();
}

void ExportSheetView::accept() {
    if (ended_)
        return;
    ended_ = true;
    running_.reset();
    if (onAccept)
        onAccept(options_);
}

void ExportSheetView::dismiss() {
    if (ended_)
        return;
    ended_ = true;
    running_.reset();
    if (onClose)
        onClose();
}

void ExportSheetView::place() {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    const int height = std::min(this->height(), panel_->sizeHint().height());
    panel_->setGeometry(0, this->height() - height, width(), height);
}

void ExportSheetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int height = std::min(this->height(), panel_->sizeHint().height());
    panel_->setGeometry(0, this->height() - height, width(), height);
}

void ExportSheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), rgb255(0, 0, 0, 0.4));
}

void ExportSheetView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter saves with what is chosen, wherever the focus is; Space picks a choice.
            accept();
            return;
        case Qt::Key_Escape:
            dismiss();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void ExportSheetView::mousePressEvent(QMouseEvent* event) {
    // A click on the backdrop closes the sheet, as a tap outside a phone's sheet does.
    if (!panel_->geometry().contains(event->position().toPoint()))
        dismiss();
}

}  // namespace vantro
