#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <memory>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/Translations.h"
#include "Core/RedactorMediator.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"
#include "Platform/MainScreen.h"

namespace vantro {
namespace {

// Every tile's title shows whole (nothing of it cut by its label or the tile) and apart from its
// neighbours', on every screen, in English and in German.
TEST(EffectTiles, EveryTitleShowsWholeOnEveryScreenInEnglishAndGerman) {
    test::qtTestApp();
    const double oldWidth = MainScreen::width(), oldHeight = MainScreen::height();
    std::string faults;
    for (bool german : {false, true}) {
        if (german) {
            ASSERT_TRUE(Translations::install(QLocale(QLocale::German, QLocale::Germany)));
        }
        for (const auto& [width, height] :
             {std::pair{320.0, 568.0}, std::pair{375.0, 667.0}, std::pair{414.0, 736.0},
              std::pair{375.0, 812.0}, std::pair{390.0, 844.0}, std::pair{414.0, 896.0},
              std::pair{428.0, 926.0}}) {
            MainScreen::setSize(width, height);
            const std::string where = (german ? "German " : "English ") +
                                      std::to_string(int(width)) + "×" +
                                      std::to_string(int(height)) + ": ";
            EffectCollection row(
                std::make_shared<EffectCollectionViewModel>(std::make_shared<RedactorMediator>()));
            // Wide enough to show every tile at once.
            row.resize(row.widget()->width(), row.widget()->height());
            row.show();
            test::spinFor(10);
            auto cells = row.findChildren<EffectCollectionCell*>();
            ASSERT_FALSE(cells.empty());
            std::sort(cells.begin(), cells.end(),
                      [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
            double lastRight = -1e9;
            for (const EffectCollectionCell* cell : cells) {
                const QLabel* title = cell->label();
                const QString text = title->text();
                const double advance = QFontMetricsF(title->font()).horizontalAdvance(text);
                // Where the centred text lies, in the row's content.
                const QRectF box = title->contentsRect();
                const QRectF needed(box.center().x() - advance / 2, box.top(), advance,
                                    QFontMetricsF(title->font()).height());
                const QRect shown = title->visibleRegion().boundingRect();
                if (!QRectF(shown).adjusted(-1, -1, 1, 1).contains(needed))
                    faults += where + "\"" + text.toStdString() + "\" needs " +
                              std::to_string(advance) + " px, shows " +
                              std::to_string(shown.width()) + " px\n";
                const QPointF left = title->mapTo(row.widget(), needed.topLeft().toPoint());
                if (left.x() <= lastRight)
                    faults += where + "\"" + text.toStdString() + "\" runs into the one before\n";
                lastRight = left.x() + advance;
                const int iconMiddle = cell->mapTo(row.widget(), cell->rect().center()).x();
                const int titleMiddle = title->mapTo(row.widget(), title->rect().center()).x();
                if (std::abs(iconMiddle - titleMiddle) > 1)
                    faults += where + "\"" + text.toStdString() + "\" is not under its icon\n";
            }
        }
    }
    Translations::remove();
    MainScreen::setSize(oldWidth, oldHeight);
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace vantro
