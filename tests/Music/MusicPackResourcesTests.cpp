/*
 * Takes the music pack through its start-up path, using a one-track pack in a temporary folder.
 * The pack, its manifest and a settings file naming it are written first, then the XDG folders are
 * pointed there, and only then are the shared resources and the provider set up. The test pumps
 * the manual main queue itself until the load has ended, then checks the cached file and the
 * stored top list.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <filesystem>

#include "Core/ManualMainQueue.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundProvider.h"
#include "MusicTestSupport.h"
#include "Platform/MusicPackResources.h"
#include "Platform/OnDemandResources.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;

TEST(MusicPackResources, TheCatalogueOnThemDownloadsFromThePackSourceSettingAndKeepsTheTopList) {
    testing::TempDir dir;
    const SoundCatalogueRow& row = soundCatalogue()[0];
    testing::PackFiles pack;
    pack[row.tag] = {row.tag + "." + row.ext, testing::randomBytes(40000, 3)};
    fs::create_directories(dir.path() / "pack");
    testing::writeFile((dir.path() / "pack" / "manifest.json").string(),
                       testing::manifestFor(pack));
    testing::writeFile((dir.path() / "pack" / pack[row.tag].file).string(), pack[row.tag].bytes);
    const fs::path conf = dir.path() / "config" / "Vantro" / "Vantro.conf";
    fs::create_directories(conf.parent_path());
    {
        // The inner scope matters: QSettings writes its changes out when destroyed, so the file is
        // on disk before the start-up code reads it.
        QSettings settings(QString::fromStdString(conf.string()), QSettings::IniFormat);
        settings.setValue(OnDemandResources::kSourceKey,
                          QString::fromStdString("file://" + (dir.path() / "pack").string()));
    }
    // Both variables must be set before musicPackResources() is first called below, as its source
    // and cache are expected under this folder.
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    testing::ensureQtApplication();
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);

    // What both programs do at start-up.
    auto resources = musicPackResources();
    ASSERT_NE(resources, nullptr);
    ASSERT_TRUE(SoundProvider::configure(resources, SettingsUserDefaults::standard()));
    EXPECT_EQ(musicPackResources(), resources);
    EXPECT_EQ(resources->options().source, "file://" + (dir.path() / "pack").string());

    auto provider = SoundProvider::shared();
    auto sound = provider->sounds[0];
    std::optional<SoundLoadResult> result;
    sound->load([&result](SoundLoadResult r) { result = std::move(r); });
    // Waits for the completion and the state change together, since one may show before the other.
    ASSERT_TRUE(testing::pumpUntil(*queue, [&] {
        return result.has_value() && sound->state.value() == SoundState::downloaded;
    }));
    ASSERT_TRUE(result->succeeded());
    auto path = result->request->pathForResource(sound->tag, sound->ext);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path,
              (dir.path() / "cache" / "vantro" / "music-pack" / pack[row.tag].file).string());
    EXPECT_EQ(testing::readFile(*path), pack[row.tag].bytes);

    // The top list lands in the user's settings file.
    EXPECT_EQ(provider->topTags().size(), 10u);
    // Opens the same file by its path, to see what was stored and not what the provider holds.
    SettingsUserDefaults stored(conf.string());
    auto top = stored.arrayForKey("topListKey");
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 10u);
    EXPECT_EQ(std::get<std::string>(top->front()), row.tag);
    setMainQueue(nullptr);
}

}  // namespace
}  // namespace vantro
