#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PhoneWindow.h"
#include "App/Screens/ScreenTourSupport.h"

namespace vantro {
namespace {

using test::describe;
using test::isControl;
using test::shownControls;

constexpr QAccessible::Role kGenericRoles[] = {QAccessible::NoRole, QAccessible::Client,
                                               QAccessible::Pane, QAccessible::Grouping};

// Every control shown in the accessible tree under NODE has a name and a role of its own.
void walk(QAccessibleInterface* node, std::vector<std::string>& faults, int depth = 0) {
    if (depth > 64)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (auto* widget = qobject_cast<QWidget*>(child->object()); widget && isControl(widget)) {
            const QString name = child->text(QAccessible::Name).trimmed();
            const QAccessible::Role role = child->role();
            if (name.isEmpty())
                faults.push_back("no name: " + describe(widget));
            if (std::find(std::begin(kGenericRoles), std::end(kGenericRoles), role) !=
                std::end(kGenericRoles))
                faults.push_back("generic role " + std::to_string(role) + ": " + describe(widget) +
                                 " \"" + name.toStdString() + "\"");
        }
        walk(child, faults, depth + 1);
    }
}

// The list a roving item belongs to: its nearest ancestor with a list role.
QWidget* listOf(QWidget* widget) {
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        const auto role = Accessibility::roleOf(p);
        if (role == QAccessible::List || role == QAccessible::PageTabList)
            return p;
    }
    return nullptr;
}

int rowOf(QWidget* w) {
    return w->mapTo(w->window(), w->rect().center()).y() / 4;
}

struct TabFindings {
    std::vector<std::string> faults;
};

// Presses Tab round the window and checks that it visits every shown control (one item per
// list, the arrows then visit the others) top to bottom.
void tabRound(PhoneWindow* window, const std::string& state, std::vector<std::string>& faults) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window, 2000)) {
        faults.push_back(state + ": the window did not become active");
        return;
    }
    const std::vector<QWidget*> controls = shownControls(window);
    if (controls.empty())
        return;
    std::vector<QWidget*> visits;
    if (QWidget* start = QApplication::focusWidget();
        start && start->window() == window && (start->focusPolicy() & Qt::TabFocus))
        visits.push_back(start);  // where the screen put the focus as it came up
    const size_t presses = controls.size() * 2 + 4;
    for (size_t i = 0; i < presses; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
        QApplication::processEvents();
        if (QWidget* now = QApplication::focusWidget(); now && now->window() == window)
            visits.push_back(now);
    }
    std::set<QWidget*> visited(visits.begin(), visits.end());
    std::set<QWidget*> listsVisited;
    for (QWidget* v : visited) {
        if (QWidget* list = listOf(v))
            listsVisited.insert(list);
    }
    for (QWidget* c : controls) {
        if (visited.count(c))
            continue;
        QWidget* list = listOf(c);
        if (list && listsVisited.count(list))
            continue;
        faults.push_back(state + ": Tab never reaches " + describe(c));
    }
    // One round: from the first visit to its next return, started at the topmost control.
    if (visits.empty())
        return;
    auto again = std::find(visits.begin() + 1, visits.end(), visits.front());
    std::vector<QWidget*> round(visits.begin(), again);
    auto top = std::min_element(round.begin(), round.end(),
                                [](QWidget* a, QWidget* b) { return rowOf(a) < rowOf(b); });
    std::rotate(round.begin(), top, round.end());
    for (size_t i = 1; i < round.size(); ++i) {
        if (rowOf(round[i]) < rowOf(round[i - 1]))
            faults.push_back(state + ": Tab goes up from " + describe(round[i - 1]) + " to " +
                             describe(round[i]));
    }
    // The arrows go through every item of each list Tab stopped in.
    for (QWidget* list : listsVisited) {
        QWidget* item = nullptr;
        for (QWidget* v : round) {
            if (listOf(v) == list)
                item = v;
        }
        if (!item)
            continue;
        std::vector<QWidget*> items;
        for (QWidget* w : list->findChildren<QWidget*>()) {
            if (listOf(w) == list && !w->isHidden() && w->isVisibleTo(list) &&
                Accessibility::roleOf(w) != QAccessible::NoRole && isControl(w))
                items.push_back(w);
        }
        const bool vertical = Accessibility::roleOf(list) == QAccessible::List &&
                              items.size() > 1 && items[0]->x() == items[1]->x();
        item->setFocus(Qt::TabFocusReason);
        QTest::keyClick(item, Qt::Key_Home);
        std::set<QWidget*> reached{QApplication::focusWidget()};
        for (size_t i = 0; i < items.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), vertical ? Qt::Key_Down : Qt::Key_Right);
            reached.insert(QApplication::focusWidget());
        }
        for (QWidget* w : items) {
            if (!reached.count(w))
                faults.push_back(state + ": the arrows never reach " + describe(w) + " in " +
                                 describe(list));
        }
    }
}

TEST(ScreenKeyboard, EveryControlOfEveryScreenHasANameAndARoleAndTabReachesItTopToBottom) {
    test::qtTestApp();
    QAccessible::setActive(true);
    std::vector<std::string> faults;
    std::vector<std::string> unready;
    const bool made =
        test::visitTour(390, 844, [&](const Tour::State& state, Tour::Stage& stage, bool ready) {
            if (!ready)
                unready.push_back(state.name);
            std::vector<std::string> found;
            walk(QAccessible::queryAccessibleInterface(stage.window), found);
            for (const auto& f : found)
                faults.push_back(state.name + ": " + f);
            tabRound(stage.window, state.name, faults);
        });
    ASSERT_TRUE(made) << "the tour's clip could not be made";
    EXPECT_TRUE(unready.empty()) << unready.front();
    std::string all;
    for (const auto& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
}  // namespace vantro
