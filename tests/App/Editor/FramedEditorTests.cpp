#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsView>
#include <QPushButton>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "App/AppOptions.h"
#include "App/PhoneWindow.h"
#include "App/ScreenAccessBridge.h"
#include "App/Screens/ScreenTourSupport.h"
#include "App/UserFlowCoordinator.h"
#include "App/WindowFrame.h"
#include "Core/RedactorMediator.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/Common/FocusRing.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

constexpr QAccessible::Role kGenericRoles[] = {QAccessible::NoRole, QAccessible::Client,
                                               QAccessible::Pane, QAccessible::Grouping};

// The real program's window with a clip open in its editor, as a user starts it.
class FramedEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        test::qtTestApp();
        QAccessible::setActive(true);
        auto defaults = SettingsUserDefaults::standard();
        defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
        defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);
        defaults->setArray(FolderPhotoLibrary::kStatusKey,
                           {DefaultsValue(std::string("authorized"))});
        defaults->setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(dir_.file("library"))});
        vantro::testing::ClipOptions o;
        o.seconds = 2;
        o.width = 320;
        o.height = 180;
        AppOptions options;
        options.openFile = vantro::testing::makeClip(dir_, "clip", o);
        app_ = std::make_unique<AppDelegate>(options);
        ASSERT_TRUE(app_->didFinishLaunching());
        editor_ = app_->coordinator()->editor();
        ASSERT_NE(editor_, nullptr);
        auto hub = editor_->viewModel()->redactorMediator();
        ASSERT_TRUE(test::waitUntil([&] { return hub->videoAsset.value() != nullptr; }));
        frame_ = app_->window()->frame();
        ASSERT_NE(frame_, nullptr);
    }
    // Gives the window SIZE and waits for the editor to lay out in it.
    void resizeTo(QSize size) {
        frame_->showNormal();
        frame_->resize(size);
        ASSERT_TRUE(test::waitUntil([&] { return frame_->size() == size; }));
        QApplication::processEvents();
    }
    // Where the window is on the desktop.
    QRect windowOnDesktop() const {
        return QRect(frame_->mapToGlobal(QPoint(0, 0)), frame_->size());
    }
    // Where WIDGET of the editor is drawn on the desktop.
    QRectF drawnOnDesktop(const QWidget* widget) const {
        return frame_->rectOnFrame(widget).translated(frame_->mapToGlobal(QPoint(0, 0)));
    }

    vantro::testing::TempDir dir_;
    vantro::testing::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.file("config")};
    vantro::testing::ScopedEnv exports_{"VANTRO_EXPORT_DIR", dir_.file("exports")};
    std::unique_ptr<AppDelegate> app_;
    RedactorScreen* editor_ = nullptr;
    WindowFrame* frame_ = nullptr;
};

struct Walk {
    QRect window;
    std::set<const QObject*> reached;
    std::vector<std::string> faults;
};

// Every control under NODE has a name, a role of its own and a place inside the window; every
// child names NODE as its parent, at the index NODE gives it.
void walk(QAccessibleInterface* node, Walk& w, int depth = 0) {
    if (depth > 64)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        const std::string what =
            child->object() ? child->object()->metaObject()->className() : std::string("item");
        if (child->parent() != node)
            w.faults.push_back(what + ": its parent is not the node it was reached from");
        if (node->indexOfChild(child) != i)
            w.faults.push_back(what + ": not at its index in its parent");
        if (child->state().invisible)
            continue;
        w.reached.insert(child->object());
        auto* widget = qobject_cast<QWidget*>(child->object());
        // The view drawing the screen takes the keys for it, and gives the focus on at once.
        if (qobject_cast<QGraphicsView*>(widget))
            widget = nullptr;
        if (widget && test::isControl(widget)) {
            if (child->text(QAccessible::Name).trimmed().isEmpty())
                w.faults.push_back("no name: " + test::describe(widget));
            if (std::find(std::begin(kGenericRoles), std::end(kGenericRoles), child->role()) !=
                std::end(kGenericRoles))
                w.faults.push_back("no role: " + test::describe(widget));
        }
        const QRect r = child->rect();
        if (widget && test::isControl(widget) && !w.window.contains(r))
            w.faults.push_back("outside the window: " + test::describe(widget) + " at " +
                               std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                               std::to_string(r.width()) + "×" + std::to_string(r.height()));
        walk(child, w, depth + 1);
    }
}

// From the application through the desktop window and the view that draws the editor scaled,
// assistive technology reaches every control the user sees, each named, with its role, inside
// the window, at every shape of the window.
TEST_F(FramedEditor, TheAccessibleTreeReachesEveryControlThroughTheWindow) {
    for (const QSize size : {QSize(1366, 768), QSize(390, 844), QSize(900, 1900)}) {
        resizeTo(size);
        const std::string at = std::to_string(size.width()) + "×" + std::to_string(size.height());
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        ASSERT_NE(application, nullptr);
        QAccessibleInterface* window = nullptr;
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface* child = application->child(i);
            if (child && child->object() == frame_)
                window = child;
            // The screen is inside the window, not a window of its own beside it.
            EXPECT_FALSE(child && child->object() == app_->window())
                << "the screen is listed as a second window";
        }
        ASSERT_NE(window, nullptr) << "the desktop window is not among the application's";
        Walk w;
        w.window = windowOnDesktop().adjusted(-1, -1, 1, 1);
        walk(window, w);
        const std::vector<QWidget*> shown = test::shownControls(app_->window());
        ASSERT_GT(shown.size(), 5u);
        for (QWidget* control : shown) {
            if (!w.reached.count(control))
                w.faults.push_back("not reached: " + test::describe(control));
        }
        std::string all;
        for (const auto& f : w.faults)
            all += f + "\n";
        EXPECT_TRUE(w.faults.empty()) << at << "\n" << all;
    }
}

// A control's place is where the window draws it, scaled: hit testing at that place from the
// window down finds the control.
TEST_F(FramedEditor, AControlIsWhereTheScaledWindowDrawsItAndIsFoundThere) {
    QWidget* save = editor_->navBarView()->saveButton();
    QWidget* apply = nullptr;
    for (QWidget* w : editor_->findChildren<QWidget*>()) {
        if (w->inherits("vantro::ApplySpeedButton"))
            apply = w;
    }
    ASSERT_NE(apply, nullptr);
    for (const QSize size : {QSize(1366, 768), QSize(900, 1900), QSize(260, 563)}) {
        resizeTo(size);
        ASSERT_GT(std::abs(frame_->contentScale() - 1), 0.05);
        for (QWidget* control : {save, apply}) {
            const std::string what = test::describe(control) + " at " +
                                     std::to_string(size.width()) + "×" +
                                     std::to_string(size.height());
            QAccessibleInterface* found = QAccessible::queryAccessibleInterface(frame_);
            const QRectF drawn = drawnOnDesktop(control);
            const QPoint middle = drawn.center().toPoint();
            for (int depth = 0; found && found->object() != control && depth < 64; ++depth)
                found = found->childAt(middle.x(), middle.y());
            ASSERT_NE(found, nullptr) << what << ": nothing at its middle";
            EXPECT_EQ(found->object(), control) << what;
            const QRect r = found->rect();
            EXPECT_NEAR(r.left(), drawn.left(), 1.0) << what;
            EXPECT_NEAR(r.top(), drawn.top(), 1.0) << what;
            EXPECT_NEAR(r.width(), drawn.width(), 1.0) << what;
            EXPECT_NEAR(r.height(), drawn.height(), 1.0) << what;
            // Its parents lead up to the desktop window.
            QAccessibleInterface* up = found;
            for (int depth = 0; up && up->object() != frame_ && depth < 64; ++depth)
                up = up->parent();
            EXPECT_TRUE(up && up->object() == frame_) << what;
        }
    }
}

// What assistive technology finds asking the window where the focus is: down the focused
// children from the window to the end.
QAccessibleInterface* focusedFrom(QAccessibleInterface* node) {
    for (int depth = 0; node && depth < 64; ++depth) {
        QAccessibleInterface* next = node->focusChild();
        if (!next || next == node)
            return node;
        node = next;
    }
    return node;
}

// Moving the focus inside the drawn editor (given to a control, or by Tab) moves the focus
// assistive technology finds from the window: the control, focused, with its name and its
// drawn place.
TEST_F(FramedEditor, TheAccessibleFocusFollowsTheFocusInsideTheWindow) {
    resizeTo(QSize(1366, 768));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
    QWidget* save = editor_->navBarView()->saveButton();
    save->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(save->hasFocus());
    QAccessibleInterface* focused = focusedFrom(QAccessible::queryAccessibleInterface(frame_));
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->object(), save);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Save"));
    EXPECT_EQ(focused->role(), QAccessible::Button);
    const QRectF drawn = drawnOnDesktop(save);
    EXPECT_NEAR(focused->rect().left(), drawn.left(), 1.0);
    EXPECT_NEAR(focused->rect().width(), drawn.width(), 1.0);

    const QList<QWidget*> stops = KeyboardFocus::tabStops(app_->window());
    const qsizetype at = stops.indexOf(save);
    ASSERT_GE(at, 0);
    QWidget* next = stops[(at + 1) % stops.size()];
    QTest::keyClick(frame_->windowHandle(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(next->hasFocus()) << "Tab did not reach " << test::describe(next);
    focused = focusedFrom(QAccessible::queryAccessibleInterface(frame_));
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->object(), next) << test::describe(next);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_FALSE(focused->text(QAccessible::Name).trimmed().isEmpty()) << test::describe(next);
}

// In the window that draws the editor scaled, Tab and Shift+Tab go from control to control in
// the screen's order, the ring following, as on the bare screen.
TEST_F(FramedEditor, TabGoesFromControlToControlWithTheRing) {
    resizeTo(QSize(1366, 768));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
    const QList<QWidget*> stops = KeyboardFocus::tabStops(app_->window());
    ASSERT_GE(stops.size(), 4);
    for (qsizetype i = 0; i < stops.size() + 1; ++i) {
        QTest::keyClick(frame_->windowHandle(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* expected = stops[i % stops.size()];
        ASSERT_TRUE(expected->hasFocus())
            << "Tab " << i + 1 << " missed " << test::describe(expected);
        EXPECT_EQ(KeyboardFocus::focusedWidget(), expected);
        EXPECT_EQ(FocusRing::target(), expected) << test::describe(expected);
    }
    QTest::keyClick(frame_->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
    QApplication::processEvents();
    // From the first control round to the last.
    EXPECT_TRUE(stops.last()->hasFocus())
        << "Shift+Tab did not go back to " << test::describe(stops.last());
}

}  // namespace
}  // namespace vantro
