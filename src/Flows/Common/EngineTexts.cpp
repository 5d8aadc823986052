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
    QT_TRANSLATE_NOOP("vantro::EngineMessage",
                      "The video of this draft has changed since it was edited."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft is larger than a draft may be."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft cannot be read."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft is damaged (it is not complete JSON)."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft's video is not the one open."),
};

// Messages the engine words around a reason ("…: Not a directory.", "… (the file is gone)."):
// the sentence is translated, and the reason too where the engine worded it; a system's reason
// stays as the system gave it.
const char* const kMessagesWithReason[] = {
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The video could not be added to your library: %1"),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The video of this draft cannot be opened (%1)."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft cannot be opened (%1)."),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "The draft cannot be read: %1"),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "it cannot be opened: %1"),
};

[[maybe_unused]] const char* const kReasons[] = {
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "the file is gone"),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "it is not a regular file"),
    QT_TRANSLATE_NOOP("vantro::EngineMessage", "it cannot be read"),
};

}  // namespace

QString EngineTexts::effectTitle(Effect effect) {
    return QCoreApplication::translate("vantro::EffectTitle", title(effect).c_str());
}

QString EngineTexts::message(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    for (const char* source : kMessagesWithReason) {
        const QString pattern = QString::fromUtf8(source);
        const QString prefix = pattern.section("%1", 0, 0);
        const QString suffix = pattern.section("%1", 1);
        if (whole.size() > prefix.size() + suffix.size() && whole.startsWith(prefix) &&
            whole.endsWith(suffix)) {
            const QString reason =
                whole.mid(prefix.size(), whole.size() - prefix.size() - suffix.size());
            return QCoreApplication::translate("vantro::EngineMessage", source)
                .arg(message(reason.toStdString()));
        }
    }
    return QCoreApplication::translate("vantro::EngineMessage", text.c_str());
}

}  // namespace vantro
