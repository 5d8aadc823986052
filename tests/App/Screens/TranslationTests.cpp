#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <map>
#include <set>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PhoneWindow.h"
#include "App/Screens/ScreenTourSupport.h"
#include "App/Translations.h"
#include "Flows/Common/EngineTexts.h"

namespace vantro {
namespace {

struct Entry {
    QString translation;
    bool finished = false;
};
using test::describe;
using Catalogue = std::map<std::pair<QString, QString>, Entry>;  // (context, source)

Catalogue readTs(const QString& path) {
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    QString context, source;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const bool unfinished = xml.attributes().value("type") == u"unfinished" ||
                                    xml.attributes().value("type") == u"vanished" ||
                                    xml.attributes().value("type") == u"obsolete";
            entry.translation = xml.readElementText();
            entry.finished = !unfinished && !entry.translation.trimmed().isEmpty();
            catalogue[{context, source}] = entry;
        }
    }
    return catalogue;
}

TEST(Translations, EveryTextInTheSourcesHasAFinishedGermanTranslation) {
    test::qtTestApp();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString fresh = work.filePath("fresh_de.ts");
    const QString source = VANTRO_SOURCE_DIR;
    QProcess lupdate;
    lupdate.start(VANTRO_LUPDATE,
                  {"-silent", "-no-obsolete", "-locations", "none", "-I", source + "/src",
                   source + "/src/Flows", source + "/src/App", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const Catalogue texts = readTs(fresh);
    ASSERT_GT(texts.size(), 100u) << "lupdate found the interface's texts";
    const Catalogue german = readTs(source + "/translations/vantro_de.ts");
    std::string missing;
    for (const auto& [key, ignored] : texts) {
        auto it = german.find(key);
        if (it == german.end() || !it->second.finished)
            missing += key.first.toStdString() + ": \"" + key.second.toStdString() + "\"\n";
    }
    EXPECT_TRUE(missing.empty()) << "without a German translation (run the update_translations "
                                    "target and translate them):\n"
                                 << missing;
}

TEST(Translations, TheLanguageComesFromTheLocaleAndEnglishIsTheSources) {
    test::qtTestApp();
    ASSERT_TRUE(Translations::install(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(QCoreApplication::translate("vantro::SpeedControl", "Speed"), "Tempo");
    EXPECT_EQ(QCoreApplication::translate("SaveView", "Start over"), "Neu beginnen");
    // The engine's English: the effects' titles, and its messages with a system's reason kept.
    EXPECT_EQ(EngineTexts::effectTitle(Effect::rainbow), "Regenbogen");
    EXPECT_EQ(
        EngineTexts::message("The video could not be added to your library: Not a directory."),
        "Das Video konnte nicht zu deiner Mediathek hinzugefügt werden: Not a directory.");
    EXPECT_EQ(EngineTexts::message("The video could not be added to your library."),
              "Das Video konnte nicht zu deiner Mediathek hinzugefügt werden.");
    // A reason in the middle of the sentence, itself worded by the engine or by the system.
    EXPECT_EQ(EngineTexts::message("The video of this draft cannot be opened (the file is gone)."),
              "Das Video dieses Entwurfs kann nicht geöffnet werden (Datei nicht mehr vorhanden).");
    EXPECT_EQ(EngineTexts::message(
                  "The draft cannot be opened (it cannot be opened: Permission denied)."),
              "Der Entwurf kann nicht geöffnet werden (Öffnen nicht möglich: Permission denied).");
    EXPECT_EQ(EngineTexts::message("The draft cannot be read: \"speeds\" is not a list."),
              "Der Entwurf kann nicht gelesen werden: \"speeds\" is not a list.")
        << "the decoder's own reason stays as it is";
    EXPECT_EQ(EngineTexts::message("The draft cannot be opened."), "The draft cannot be opened.")
        << "an unknown text as it came";
    EXPECT_FALSE(Translations::install(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(QCoreApplication::translate("vantro::SpeedControl", "Speed"), "Speed");
    Translations::remove();
}

}  // namespace
}  // namespace vantro
