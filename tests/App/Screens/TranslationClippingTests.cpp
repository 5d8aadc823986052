#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>

#include <optional>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PhoneWindow.h"
#include "App/Screens/ScreenTourSupport.h"
#include "App/Translations.h"

namespace vantro {
namespace {

using test::describe;

// The rectangle TEXT takes in a widget of FONT, laid into BOX with ALIGNMENT.
QRect textRect(const QWidget* widget, const QString& text, bool rich, bool wrap, Qt::Alignment a,
               const QRect& box) {
    QSize size;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(widget->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (wrap)
            doc.setTextWidth(box.width());
        size =
            QSize(qCeil(wrap ? doc.size().width() : doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        const QFontMetrics metrics(widget->font());
        const int flags = int(a) | (wrap ? Qt::TextWordWrap : 0);
        size = metrics.boundingRect(QRect(0, 0, wrap ? box.width() : 100000, 100000), flags, text)
                   .size();
    }
    return QStyle::alignedRect(Qt::LeftToRight, a, size, box);
}

// Whether RECT (in WIDGET's coordinates) shows whole: inside WIDGET and every parent up to the
// window, or up to the content of a scrolling row (whose scrolling shows the rest).
std::optional<std::string> clippedBy(const QWidget* widget, QRect rect) {
    const QWidget* w = widget;
    while (w && !w->isWindow()) {
        if (!w->rect().adjusted(-1, -1, 1, 1).contains(rect))
            return describe(w);
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            break;
        rect.translate(w->pos());
        w = parent;
    }
    return std::nullopt;
}

void findClipped(const Tour::State& state, PhoneWindow* window, std::vector<std::string>& found) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || w->visibleRegion().isEmpty())
            continue;
        QString text;
        bool rich = false, wrap = false;
        Qt::Alignment alignment = Qt::AlignCenter;
        QRect box;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            rich = label->textFormat() == Qt::RichText ||
                   (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            wrap = label->wordWrap();
            alignment = label->alignment();
            box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                 -label->margin());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            box = button->rect();
        }
        if (text.trimmed().isEmpty())
            continue;
        const QRect needed = textRect(w, text, rich, wrap, alignment, box);
        std::optional<std::string> clip;
        if (!box.adjusted(-1, -1, 1, 1).contains(needed))
            clip =
                "its own box " + std::to_string(box.width()) + "×" + std::to_string(box.height());
        else
            clip = clippedBy(w, needed);
        if (clip) {
            QTextDocument plain;
            plain.setHtml(text);
            found.push_back(state.name + ": \"" + plain.toPlainText().toStdString() + "\" (" +
                            std::to_string(needed.width()) + "×" + std::to_string(needed.height()) +
                            ") in " + describe(w) + ", cut by " + *clip);
        }
    }
}

TEST(Translations, NoGermanTextIsCutOnTheShortOrTheTallScreen) {
    test::qtTestApp();
    ASSERT_TRUE(Translations::install(QLocale(QLocale::German, QLocale::Germany)));
    std::vector<std::string> found;
    for (const auto& [width, height] : {std::pair{320.0, 568.0}, std::pair{390.0, 844.0}}) {
        const std::string screen =
            std::to_string(int(width)) + "×" + std::to_string(int(height)) + " ";
        ASSERT_TRUE(
            test::visitTour(width, height, [&](const Tour::State& state, Tour::Stage& stage, bool) {
                std::vector<std::string> here;
                findClipped(state, stage.window, here);
                for (const auto& f : here)
                    found.push_back(screen + f);
            }));
    }
    Translations::remove();
    std::string all;
    for (const auto& f : found)
        all += f + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

}  // namespace
}  // namespace vantro
