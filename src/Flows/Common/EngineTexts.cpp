#include "Flows/Common/EngineTexts.h"

#include <QCoreApplication>

namespace vantro {
namespace {

// Listed here so the translation tools find them; the effects and the engine keep the English.
[[maybe_unused]] const char* const kEffectTitles[] = {
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Glitch"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Color Mirror"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Color Mirror2"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Snow"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Color Pop"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Lights"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Space"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Flare"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Separate"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Black 3"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Color Pop 9"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Old Film"),
    QT_TRANSLATE_NOOP("vantro::EffectTitle", "Raindow"),
};

[[maybe_unused]] const char* const kEngineMessages[] = {
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The video could not be added to your library."),
};

// Messages the engine ends with a system's reason ("…: Not a directory."): the sentence is
// translated, the reason stays as the system gave it.
const char* const kMessagesWithReason[] = {
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The video could not be added to your library: %1"),
};

}  // namespace

QString EngineTexts::effectTitle(Effect effect) {
    return QCoreApplication::translate("vantro::EffectTitle", title(effect).c_str());
}

QString EngineTexts::message(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    for (const char* source : kMessagesWithReason) {
        const QString prefix = QString::fromUtf8(source).section("%1", 0, 0);
        if (whole.startsWith(prefix) && whole.size() > prefix.size())
            return QCoreApplication::translate("vantro::EngineMessage", source)
                .arg(whole.mid(prefix.size()));
    }
    return QCoreApplication::translate("vantro::EngineMessage", text.c_str());
}

}  // namespace vantro
