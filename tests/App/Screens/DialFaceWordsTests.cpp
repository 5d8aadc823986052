#include <gtest/gtest.h>

#include <QImage>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/Translations.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"

namespace vantro {
namespace {

// The rows of IMAGE (of the 375-point face) where A and B differ, in face points.
std::pair<double, double> changedRows(const QImage& a, const QImage& b) {
    double top = 1e9, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                top = std::min(top, y * 375.0 / a.height());
                bottom = std::max(bottom, y * 375.0 / a.height());
            }
        }
    }
    return {top, bottom};
}

// The dial's "slower" and "faster" are the interface's words: in English the face is drawn
// exactly as its artwork is, in German with "langsamer" and "schneller" in the same places
// (only the words' row of the face changes).
TEST(DialFace, ItsWordsAreInTheInterfacesLanguage) {
    test::qtTestApp();
    const QSizeF size(375, 375);
    const QImage artwork = ControlImages::pixmap("speedometerFace", size).toImage();
    ASSERT_FALSE(artwork.isNull());
    const QImage english =
        ControlImages::pixmap("speedometerFace", size, SpeedControlsView::faceTexts()).toImage();
    EXPECT_EQ(english, artwork) << "the English face is the artwork as it is";

    ASSERT_TRUE(Translations::install(QLocale(QLocale::German, QLocale::Germany)));
    const ControlImages::Texts words = SpeedControlsView::faceTexts();
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].second, "langsamer");
    EXPECT_EQ(words[1].second, "schneller");
    const QImage german = ControlImages::pixmap("speedometerFace", size, words).toImage();
    Translations::remove();
    ASSERT_EQ(german.size(), artwork.size());
    const auto [top, bottom] = changedRows(artwork, german);
    ASSERT_GE(bottom, 0) << "the German face shows the same words";
    // The words' baseline is at 252.5 points, their size 11.
    EXPECT_GT(top, 252.5 - 11);
    EXPECT_LT(bottom, 252.5 + 4);
}

}  // namespace
}  // namespace vantro
