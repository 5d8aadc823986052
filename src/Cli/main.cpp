#include <QCoreApplication>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "Cli/DraftOptions.h"
#include "Cli/MusicCommands.h"
#include "Cli/RenderJob.h"
#include "Cli/RenderOptions.h"
#include "Cli/StopSignals.h"
#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Media/MediaLog.h"
#include "Platform/OnDemandResources.h"
#include "Platform/QtMainQueue.h"

int main(int argc, char** argv) {
    // Before any other thread exists, so that every thread has SIGINT and SIGTERM blocked.
    vantro::StopSignals stopSignals;
    // The encoder asks for transparent huge pages for its pictures; each rounds up to 2 MB and
    // is held whole, which measured 10–25 MB more at the peak of a 1080p or 4K export for no
    // speed that showed. Two malloc arenas keep the worker threads from each holding freed
    // blocks of their own.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    mallopt(M_ARENA_MAX, 2);
    // Frames up to 4K are a few megabytes: keeping such blocks on the heap lets a freed frame be
    // reused instead of going back to the kernel and being faulted in, zeroed, for the next one.
    // Larger blocks (8K planes, 50 MB a picture) are returned at once, which keeps the peak down.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = vantro::parseRenderOptions(args, &error);
    if (options && options->help) {
        std::fputs(vantro::renderUsage().c_str(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "vantro-render: %s\n(see vantro-render --help)\n", error.c_str());
        return vantro::RenderJob::exitStatus(vantro::RenderJob::ExitCode::badArguments);
    }
    if (options->quiet) {
        vantro::setConsoleSink([](std::string_view) {});
        vantro::silenceMediaLibraryLog();
    }
    QCoreApplication app(argc, argv);
    // The download thread ends while the application it runs under still exists.
    struct StopDownloads {
        ~StopDownloads() { vantro::OnDemandResources::stopDownloadThread(); }
    } stopDownloads;
    // The catalogue reports on the main queue, also while a track is fetched before the render.
    vantro::setMainQueue(std::make_shared<vantro::QtMainQueue>());
    if (options->listMusic)
        return vantro::listMusic();
    if (options->draft && !vantro::loadDraftOptions(*options, &error)) {
        std::fprintf(stderr, "vantro-render: %s\n", error.c_str());
        return vantro::RenderJob::exitStatus(vantro::RenderJob::ExitCode::unusableInput);
    }
    if (options->musicIsCatalogueTag) {
        // A download stopped by a signal ends the process at once: nothing is at the output yet,
        // and the cache sweeps the abandoned temporary file.
        auto path = vantro::fetchMusicTrack(*options->music, options->quiet, &error);
        if (!path) {
            std::fprintf(stderr, "vantro-render: %s\n", error.c_str());
            return vantro::RenderJob::exitStatus(vantro::RenderJob::ExitCode::musicUnavailable);
        }
        options->musicTag = *options->music;
        options->music = *path;
    }
    int code = 0;
    {
        vantro::RenderJob job(std::move(*options));
        std::atomic<bool> stopping{false};
        stopSignals.setHandler([&](int signal) {
            // A second signal while the first is handled ends the process at once.
            if (stopping.exchange(true))
                _exit(vantro::StopSignals::exitCodeFor(signal));
            vantro::mainQueue().async([&job, signal] { job.interrupt(signal); });
        });
        vantro::mainQueue().async([&] {
            job.start([&](int exitStatus) {
                code = exitStatus;
                QCoreApplication::exit(exitStatus);
            });
        });
        QCoreApplication::exec();
        // No signal reaches the job from here on; its destruction ends every thread it started.
        stopSignals.setHandler([](int) {});
    }
    vantro::setMainQueue(nullptr);
    return code;
}
