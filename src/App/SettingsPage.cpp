#include "App/SettingsPage.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "App/AppOptions.h"
#include "App/AppSettings.h"
#include "App/PoliticsTermController.h"
#include "Core/UserDefaults.h"
#include "Flows/Common/DesktopWindow.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/PathLabel.h"
#include "Flows/Common/ScreenStack.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"

namespace vantro {

namespace {

struct ScreenChoice {
    const char* title;
    double width, height;
};

const ScreenChoice kScreens[] = {
    {QT_TRANSLATE_NOOP("vantro::SettingsPage", "390 × 844 (default)"), 390, 844},
    {"320 × 568", 320, 568},
    {"375 × 667", 375, 667},
    {"414 × 736", 414, 736},
    {"375 × 812", 375, 812},
    {"414 × 896", 414, 896},
    {"428 × 926", 428, 926},
};

// Runs parallel to the labels added in the constructor: row 1, "Allowed", is stored as
// "authorized". Reordering one list without the other would save the wrong access.
const char* const kAccessValues[] = {"notDetermined", "authorized", "denied"};

// Drawn like the rest of the interface: white, the interface's fonts, light grey fields and the
// pill buttons of the save screen.
const char* const kPageStyle =
    "vantro--SettingsPage, #settingsScroll, #settingsViewport, #settingsContent {"
    " background: white; border: none; }"
    "QLabel { color: rgb(28, 28, 30); background: transparent; }"
    "QLabel#settingsFieldLabel { color: rgb(99, 99, 102); }"
    "QComboBox, QLineEdit, QDoubleSpinBox { color: rgb(28, 28, 30);"
    " background: rgb(242, 242, 246); border: 2px solid transparent; border-radius: 10px;"
    " padding: 4px 8px; min-height: 28px; }"
    "QLabel#settingsFolder { background: rgb(242, 242, 246); border-radius: 10px;"
    " padding: 4px 10px; min-height: 28px; }"
    "QComboBox:focus, QLineEdit:focus, QDoubleSpinBox:focus { border-color: rgb(255, 59, 92); }"
    "QComboBox::drop-down { border: none; width: 24px; }"
    "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { border: none; width: 22px; }"
    "QPushButton { color: rgb(28, 28, 30); background: rgb(242, 242, 246); border: 2px solid"
    " transparent; border-radius: 20px; padding: 0 14px; min-height: 36px; }"
    "QPushButton:pressed { background: rgb(229, 229, 234); }"
    "QPushButton:focus { border-color: rgb(255, 59, 92); }"
    "QPushButton#settingsSave { color: white; background: rgb(28, 28, 30); }"
    "QPushButton#settingsSave:pressed { background: rgb(58, 58, 60); }";

// The smoothing choices' titles, for the translation tools (shown through tr()).
[[maybe_unused]] const char* const kSmoothingTitles[] = {
    QT_TRANSLATE_NOOP("vantro::SettingsPage", "Off"),
    QT_TRANSLATE_NOOP("vantro::SettingsPage", "Blend"),
    QT_TRANSLATE_NOOP("vantro::SettingsPage", "Motion"),
};

}  // namespace

SettingsPage::SettingsPage(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QDialog(parent), defaults_(std::move(defaults)) {
    setWindowTitle(tr("Vantro settings"));
    setObjectName("settingsPage");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kPageStyle);
    setFont(Fonts::gilroyMedium(15));
    auto* form = new QFormLayout;
    // Each label above its field: the page fits the narrowest screen.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(6);
    form->setContentsMargins(20, 0, 20, 12);

    access_ = new QComboBox;
    access_->addItems({tr("Ask when saving"), tr("Allowed"), tr("Not allowed")});
    if (auto value = defaults_->arrayForKey(FolderPhotoLibrary::kStatusKey);
        value && !value->empty()) {
        if (auto* s = std::get_if<std::string>(&value->front())) {
            for (int i = 0; i < 3; ++i) {
                if (*s == kAccessValues[i])
                    access_->setCurrentIndex(i);
            }
        }
    }
    form->addRow(tr("Adding videos to the library"), access_);

    // The folder is chosen, not typed: a long path shows its start and its end, whole in the
    // tooltip.
    folder_ = new PathLabel;
    folder_->setObjectName("settingsFolder");
    folder_->setAccessibleName(tr("Library folder"));
    folder_->setPath(QString::fromStdString(FolderPhotoLibrary::folderFromSettings(*defaults_)));
    browse_ = new QPushButton(tr("Choose…"));
    browse_->setAccessibleName(tr("Choose the library folder"));
    browse_->setAccessibleDescription(folder_->path());
    connect(browse_, &QPushButton::clicked, this, &SettingsPage::chooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    form->addRow(tr("Library folder"), folderRow);

    screen_ = new QComboBox;
    for (const auto& s : kScreens)
        screen_->addItem(tr(s.title));
    const auto size = AppSettings::screenSize(*defaults_);
    for (int i = 0; i < static_cast<int>(std::size(kScreens)); ++i) {
        if (size && size->first == kScreens[i].width && size->second == kScreens[i].height)
            screen_->setCurrentIndex(i);
    }
    form->addRow(tr("Screen (points)"), screen_);

    scale_ = new QDoubleSpinBox;
    scale_->setRange(AppOptions::kMinScale, AppOptions::kMaxScale);
    scale_->setSingleStep(0.25);
    scale_->setValue(AppSettings::windowScale(*defaults_).value_or(1.0));
    // The box takes the keys for its text: its inner line is no Tab stop of its own.
    if (auto* line = scale_->findChild<QLineEdit*>())
        line->setFocusPolicy(Qt::NoFocus);
    form->addRow(tr("Window scale"), scale_);

    music_ = new QLineEdit(QString::fromStdString(AppSettings::musicSource()));
    music_->setPlaceholderText(tr("the pack installed with Vantro"));
    form->addRow(tr("Music source"), music_);

    smooth_ = new QComboBox;
    for (const auto& row : kFrameSmoothingNames)
        smooth_->addItem(tr(std::string(row.title).c_str()));
    smooth_->setCurrentIndex(static_cast<int>(AppSettings::smoothSlowMotion(*defaults_)));
    form->addRow(tr("Smooth slow motion"), smooth_);

    auto* note = new QLabel(
        tr("Folder, screen, scale and smooth slow motion apply the next time Vantro starts."));
    note->setWordWrap(true);
    form->addRow(note);

    terms_ = new QLabel(QString("<a href=\"terms\">%1</a>").arg(tr("Terms of Use")));
    terms_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(terms_, &QLabel::linkActivated, this,
            [this] { PoliticsTermController::presentWindow(this); });
    form->addRow(terms_);

    // The labels in the interface's grey, smaller than the fields.
    for (int row = 0; row < form->rowCount(); ++row) {
        if (auto* item = form->itemAt(row, QFormLayout::LabelRole)) {
            if (auto* label = qobject_cast<QLabel*>(item->widget())) {
                label->setObjectName("settingsFieldLabel");
                label->setFont(Fonts::gilroyMedium(13));
            }
        }
    }
    note->setFont(Fonts::gilroyMedium(13));
    for (QWidget* field : {static_cast<QWidget*>(access_), static_cast<QWidget*>(folder_),
                           static_cast<QWidget*>(browse_), static_cast<QWidget*>(screen_),
                           static_cast<QWidget*>(scale_), static_cast<QWidget*>(music_),
                           static_cast<QWidget*>(smooth_), static_cast<QWidget*>(terms_)})
        field->setFont(Fonts::gilroyMedium(15));
    note->setObjectName("settingsFieldLabel");

    auto* title = new QLabel(tr("Settings"));
    title->setFont(Fonts::gilroySemiBold(22));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 18, 0, 12);
    auto* content = new QWidget;
    content->setObjectName("settingsContent");
    content->setLayout(form);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setObjectName("settingsScroll");
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes through the fields, not the pane
    scroll->viewport()->setObjectName("settingsViewport");

    auto* cancel = new QPushButton(tr("Cancel"));
    auto* save = new QPushButton(tr("Save"));
    save->setObjectName("settingsSave");
    save->setDefault(true);
    for (QPushButton* b : {cancel, save}) {
        b->setFont(Fonts::gilroySemiBold(16));
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(save, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 20);
    buttons->setSpacing(10);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
}

void SettingsPage::setFolder(const QString& folder) {
    folder_->setPath(folder);
    browse_->setAccessibleDescription(folder);
}

QString SettingsPage::folder() const {
    return folder_->path();
}

void SettingsPage::chooseFolder() {
    auto* dialog = new QFileDialog(desktopWindow(this), tr("Library folder"), folder_->path());
    dialog->setObjectName("settingsFolderDialog");
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SettingsPage> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& chosen) {
        if (self && !chosen.isEmpty())
            self->setFolder(QDir::cleanPath(chosen));
    });
    dialog->open();
}

void SettingsPage::store() {
    defaults_->setArray(FolderPhotoLibrary::kStatusKey,
                        {DefaultsValue(std::string(kAccessValues[access_->currentIndex()]))});
    const std::string folder = folder_->path().trimmed().toStdString();
    if (folder.empty())
        defaults_->removeKey(FolderPhotoLibrary::kFolderKey);
    else
        defaults_->setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(folder)});
    const auto& screen = kScreens[screen_->currentIndex()];
    AppSettings::setScreenSize(*defaults_, screen.width, screen.height);
    AppSettings::setWindowScale(*defaults_, scale_->value());
    AppSettings::setMusicSource(music_->text().trimmed().toStdString());
    AppSettings::setSmoothSlowMotion(
        *defaults_, kFrameSmoothingNames[static_cast<size_t>(smooth_->currentIndex())].smoothing);
}

void SettingsPageOpener::openSettings() {
    // A page over the screen, inside the window (drawn and scaled with it).
    QWidget* screen = parent_ ? parent_->window() : nullptr;
    auto* page = new SettingsPage(defaults_, screen);
    page->setAttribute(Qt::WA_DeleteOnClose);
    if (!screen) {
        page->open();
        return;
    }
    page->setWindowFlags(Qt::Widget);
    markPresentedScreen(page);
    page->setGeometry(screen->rect());
    page->show();
    page->raise();
    // The keys go to the page's first field.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

}  // namespace vantro
