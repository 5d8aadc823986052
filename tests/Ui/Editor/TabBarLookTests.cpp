#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "EditorFixture.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"

namespace vantro::test {
namespace {

// The darkest colour LABEL draws: its text's own colour, where a glyph covers whole pixels (the
// only pixels it paints fully).
QColor darkestDrawn(QLabel* label) {
    const QImage image = label->grab().toImage();
    QColor darkest(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.lightness() < darkest.lightness())
                darkest = c;
        }
    }
    return darkest;
}

// The chosen tab's title is black, the others' the interface's grey.
TEST(TabBarLook, TheChosenTitleIsBlackAndTheOthersGrey) {
    EditorFixture f;
    const auto& tabs = f.screen->bottomControlsView()->tabBarView()->controls();
    ASSERT_EQ(tabs.size(), 3);
    for (int chosen = 0; chosen < tabs.size(); ++chosen) {
        for (int i = 0; i < tabs.size(); ++i)
            tabs[i]->setSelected(i == chosen);
        for (int i = 0; i < tabs.size(); ++i) {
            SCOPED_TRACE(tabs[i]->textLabel()->text().toStdString());
            const QColor drawn = darkestDrawn(tabs[i]->textLabel());
            const QColor wanted = i == chosen ? QColor(0, 0, 0) : QColor(173, 169, 187);
            EXPECT_LE(std::abs(drawn.red() - wanted.red()), 4) << drawn.name().toStdString();
            EXPECT_LE(std::abs(drawn.green() - wanted.green()), 4) << drawn.name().toStdString();
            EXPECT_LE(std::abs(drawn.blue() - wanted.blue()), 4) << drawn.name().toStdString();
        }
    }
}

// The speedometer's lowest labels end above the tab icons on every screen.
TEST(TabBarLook, TheDialsLabelsEndAboveTheTabIcons) {
    struct Case {
        double width, height;
    };
    for (const Case& c : {Case{320, 568}, Case{375, 667}, Case{414, 736}, Case{390, 844},
                          Case{414, 896}, Case{428, 926}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EditorFixture f(c.height, c.width);
        BottomControlsView* controls = f.screen->bottomControlsView();
        QLabel* face = controls->speedControls()->faceImageView();
        const QRect faceRect(face->mapTo(controls, QPoint(0, 0)), face->size());
        ASSERT_GT(faceRect.height(), 0);
        const double labelsEnd =
            faceRect.top() + SpeedControlsView::kLowestLabelEnd * faceRect.height();
        for (CommonTabBarControl* tab : controls->tabBarView()->controls()) {
            const QPoint iconTop = tab->imageView()->mapTo(controls, QPoint(0, 0));
            EXPECT_LE(labelsEnd, iconTop.y()) << tab->textLabel()->text().toStdString();
        }
    }
}

}  // namespace
}  // namespace vantro::test
