#include "App/SettingsPage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "App/AppSettings.h"
#include "App/PoliticsTermController.h"
#include "Core/UserDefaults.h"
#include "Flows/Common/DesktopWindow.h"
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

const char* const kAccessValues[] = {"notDetermined", "authorized", "denied"};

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
    auto* form = new QFormLayout;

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

    folder_ =
        new QLineEdit(QString::fromStdString(FolderPhotoLibrary::folderFromSettings(*defaults_)));
    auto* browse = new QPushButton(tr("Choose…"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, tr("Library folder"), folder_->text());
        if (!chosen.isEmpty())
            folder_->setText(chosen);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_);
    folderRow->addWidget(browse);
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
    scale_->setRange(0.5, 3.0);
    scale_->setSingleStep(0.25);
    scale_->setValue(AppSettings::windowScale(*defaults_).value_or(1.0));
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

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
}

void SettingsPage::store() {
    defaults_->setArray(FolderPhotoLibrary::kStatusKey,
                        {DefaultsValue(std::string(kAccessValues[access_->currentIndex()]))});
    const std::string folder = folder_->text().trimmed().toStdString();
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
    auto* page = new SettingsPage(defaults_, desktopWindow(parent_));
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->open();
}

}  // namespace vantro
