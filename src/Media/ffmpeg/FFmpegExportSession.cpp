/*
 * Exports a composition to a QuickTime movie with FFmpeg on three threads. The encode thread
 * checks the request, opens the muxer and the encoders, starts a decode and a render thread, and
 * then encodes sound and pictures itself. Frames pass from decode to render to encode through two
 * bounded queues, and drawn pictures come from a pool that frees up as the encoding side releases
 * them. A failure or a cancel sets its flag first and then wakes the waiting threads, so the
 * stages run out and can be joined. The movie is written to a temporary path and published only if
 * nothing stopped the export.
 */
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Imaging/Renderer.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ExportSession.h"
#include "Media/ffmpeg/FFmpegEncoderAudio.h"
#include "Media/ffmpeg/FFmpegEncoderVideo.h"
#include "Media/ffmpeg/FFmpegExportFile.h"
#include "Media/ffmpeg/FFmpegExportQueue.h"
#include "Media/ffmpeg/FFmpegMuxer.h"
#include "Media/ffmpeg/FFmpegPictureBudget.h"

namespace vantro {
namespace {

// Constant quality, visually transparent for phone footage.
constexpr int kCRF = 18;
// Measured with libx264 at CRF 18 on 10 s of 1080p30 (testsrc2), two cores: ultrafast 2.1 s
// (SSIM 0.9995, 25 MB), superfast 3.1 s (18 MB), veryfast 3.9 s (SSIM 0.9976, 10.8 MB), faster
// 6.3 s (0.9982, 11.7 MB), medium 8.4 s (0.9984, 12.1 MB). veryfast is 2.2x quicker than medium
// for an SSIM difference nobody sees at this CRF, and gives the smallest file; the faster presets
// double the size. The user waits for every save, so the wait is what is worth buying down.
constexpr const char* kPreset = "veryfast";
constexpr int64_t kAudioBitRate = 256000;
constexpr int kSampleRate = 48000;
constexpr int kAudioBlockFrames = 1024;

// Linux refuses names longer than 15 characters, so stage names must stay short.
void nameThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

// Rounds to the nearest sample, and gives 0 for an invalid, zero or negative time. 1001/30000 s is
// 1601.6 samples: (48048000 + 15000) / 30000 gives 1602. The product is taken in 128 bits because
// a large time value times 48000 can overflow 64.
int64_t samplesOf(MediaTime t) {
    if (!t.isValid() || t <= MediaTime::zero())
        return 0;
    __int128 n = static_cast<__int128>(t.value) * kSampleRate;
    return static_cast<int64_t>((n + t.timescale / 2) / t.timescale);
}

// A rendered picture, ready for the encoder: a reference to a pooled 4:2:0 frame.
struct RenderedFrame {
    int64_t index = 0;
    ff::FramePtr picture;
};

// One export per session: the status leaves waiting once and never returns to it. The caller's
// thread configures, starts, cancels and polls; the encode thread does the work and sets the final
// status. What both sides touch during the export is atomic or behind a mutex.
class FFmpegExportSession final : public ExportSession {
  public:
    explicit FFmpegExportSession(const MutableComposition& composition)
        : composition_(composition) {}

    // Cancels first, so that the join waits only for the stages to run out and not for the rest of
    // the movie. A thread cannot join itself, hence the detach when the completion drops the last
    // reference.
    ~FFmpegExportSession() override {
        cancelled_ = true;
        abortQueues();
        if (encodeThread_.joinable()) {
            // Dropped from inside the completion: the encode thread ends by itself.
            if (encodeThread_.get_id() == std::this_thread::get_id())
                encodeThread_.detach();
            else
                encodeThread_.join();
        }
        for (auto& thread : lateCompletions_) {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }

    // The encode thread reads these settings without a lock, so they must be set before
    // exportAsynchronously and left alone afterwards.
    void setOutputURL(const std::string& path) override { outputURL_ = path; }
    const std::string& outputURL() const override { return outputURL_; }
    void setOutputFileType(const std::string& type) override { fileType_ = type; }
    void setShouldOptimizeForNetworkUse(bool optimize) override { faststart_ = optimize; }
    void setVideoComposition(std::shared_ptr<const VideoComposition> composition) override {
        videoComposition_ = std::move(composition);
    }
    void setAudioMix(const AudioMix& mix) override { audioMix_ = std::make_shared<AudioMix>(mix); }

    void exportAsynchronously(std::function<void()> completion) override {
        ExportStatus expected = ExportStatus::waiting;
        // Only the call that moves waiting to exporting gets past this, so encodeThread_ is never
        // assigned while it still holds a running thread, which would end the program.
        if (!status_.compare_exchange_strong(expected, ExportStatus::exporting)) {
            // Cancelled before it began, or started twice: the completion still runs once, on a
            // thread the destructor joins.
            if (completion)
                lateCompletions_.emplace_back([c = std::move(completion)] { c(); });
            return;
        }
        encodeThread_ = std::thread([this, completion = std::move(completion)]() mutable {
            nameThread("encode");
            // run sets the final status itself, but a bad_alloc that unwinds out of it leaves the
            // status at exporting; the check of failed_ below covers that case.
            guarded([this] { run(); });
            if (failed_)
                status_ = ExportStatus::failed;
            // Nothing of the session is touched after this: the completion may release it.
            if (completion)
                completion();
        });
    }

    float progress() const override { return progress_.load(); }
    ExportStatus status() const override { return status_.load(); }
    std::string error() const override {
        std::lock_guard lock(errorMutex_);
        return error_;
    }
    // Before the start, the status becomes cancelled at once and a later start only runs its
    // completion. During the export, the status stays exporting until the encode thread has wound
    // down and sets it.
    void cancelExport() override {
        cancelled_ = true;
        ExportStatus expected = ExportStatus::waiting;
        status_.compare_exchange_strong(expected, ExportStatus::cancelled);
        abortQueues();
    }

  private:
    // Records the first failure and stops every stage. A failure while memory is exhausted
    // (a library's allocation failed, not ours) says so.
    void fail(const std::string& text) {
        // guarded passes this very message, so a text that already starts with it is neither
        // probed for nor wrapped a second time.
        const std::string memory = outOfMemory();
        const bool explained = text.compare(0, memory.size(), memory) == 0;
        const bool noMemory = !explained && !memoryToSpare();
        {
            std::lock_guard lock(errorMutex_);
            // Stopping one stage can make others report errors of their own; keeping the first
            // preserves the cause.
            if (error_.empty())
                error_ = noMemory ? memory + " (" + text + ")" : text;
        }
        failed_ = true;
        // Takes picturesMutex_ and queuesMutex_, so fail must not be called by a thread that holds
        // either of them.
        abortQueues();
    }
    bool stopping() const { return failed_ || cancelled_; }

    std::string outOfMemory() const {
        // Zero until run has worked out the picture size; the message then leaves the size out.
        const int64_t bytes = frameBytes_.load();
        return "not enough memory to export " +
               (bytes > 0 ? "pictures of " + std::to_string(width_.load()) + "x" +
                                std::to_string(height_.load())
                          : std::string("this video"));
    }
    // Whether a few more pictures would still fit: asked after a failure only.
    bool memoryToSpare() const {
        // Four pictures' worth, and at least 4 MiB while the size is unknown or small. For
        // 1920x1080 that is 4 x 3110400 = 12441600 bytes.
        const int64_t bytes = std::max<int64_t>(frameBytes_.load(), int64_t{1} << 20) * 4;
        void* probe = std::malloc(static_cast<size_t>(bytes));
        std::free(probe);
        return probe != nullptr;
    }
    // Runs a stage; running out of memory in it fails the export instead of the program.
    template <typename Body>
    void guarded(Body&& body) {
        // Bodies run on stage threads may throw nothing but bad_alloc, since an exception that
        // leaves a thread's function ends the program.
        try {
            body();
        } catch (const std::bad_alloc&) {
            fail(outOfMemory());
        }
    }
    // Callers set failed_ or cancelled_ before this. Taking and releasing picturesMutex_ then
    // ensures that a renderer which checked the old flags is already asleep when the notify comes;
    // without it the wake could fall between its check and its sleep and be lost.
    void abortQueues() {
        { std::lock_guard lock(picturesMutex_); }
        picturesReturned_.notify_all();
        std::lock_guard lock(queuesMutex_);
        // Both queues are null until pipeline creates them, so a cancel or an early failure may
        // find nothing to abort here.
        if (decoded_)
            decoded_->abort();
        if (rendered_)
            rendered_->abort();
    }

    // Returns the first problem found, or an empty string when the export may go ahead.
    std::string validate() const {
        if (fileType_ != kAVFileTypeQuickTimeMovie)
            return "unsupported output file type \"" + fileType_ + "\"";
        if (composition_.tracksWithMediaType(MediaType::video).empty())
            return "the composition has no video track to export";
        if (!(composition_.playbackDuration() > MediaTime::zero()))
            return "the composition is empty";
        return ff::ExportFile::check(outputURL_);
    }

    // Prepares the output, runs the pipeline and settles the status. Each step after a failure or
    // a cancel is skipped through stopping(), so control always falls through to the status choice
    // at the end once validation has passed.
    void run() {
        std::string problem = validate();
        if (!problem.empty()) {
            fail(problem);
            status_ = ExportStatus::failed;
            return;
        }
        auto video = videoComposition_
                         ? videoComposition_
                         : VideoComposition::videoCompositionWithAsset(composition_, nullptr);
        // 4:2:0 needs even sizes; an odd render size loses its last row or column.
        const Size renderSize = video->renderSize();
        // Rounds to the nearest whole number and then clears the lowest bit: 1080.6 becomes 1081
        // and then 1080.
        const int width = static_cast<int>(std::lround(renderSize.width)) & ~1;
        const int height = static_cast<int>(std::lround(renderSize.height)) & ~1;
        width_ = width;
        height_ = height;
        // One full plane plus two quarter-size ones: 1920 x 1080 x 3 / 2 = 3110400 bytes. The
        // first factor is widened so that the product is computed in 64 bits.
        frameBytes_ = int64_t{width} * height * 3 / 2;
        const MediaTime frameDuration = video->frameDuration();
        const MediaTime duration = composition_.playbackDuration();
        const bool hasAudio = !composition_.tracksWithMediaType(MediaType::audio).empty();

        ff::ExportFile file(outputURL_);
        {
            // This scope ends the muxer and the encoders before the file is published.
            ff::Muxer muxer;
            ff::VideoEncoder videoEncoder;
            ff::AudioEncoder audioEncoder;
            AVStream* videoStream = nullptr;
            AVStream* audioStream = nullptr;
            // The order matters: a stream is added from the context of an encoder that is already
            // open, and the header is written once both streams exist. The first step to fail ends
            // the chain, and the muxer or encoder it used supplies the message.
            if (!muxer.open(file.temporaryPath())) {
                fail(muxer.error());
            } else if (!videoEncoder.open({width, height, frameDuration, kCRF, kPreset, true})) {
                fail(videoEncoder.error());
            } else if (hasAudio && !audioEncoder.open(kSampleRate, kAudioBitRate, true)) {
                fail(audioEncoder.error());
            } else if (!(videoStream = muxer.addStream(videoEncoder.context())) ||
                       (hasAudio && !(audioStream = muxer.addStream(audioEncoder.context())))) {
                fail(muxer.error());
            } else if (!muxer.writeHeader(faststart_)) {
                fail(muxer.error());
            }
            if (!stopping())
                pipeline(*video, width, height, duration, muxer, videoEncoder, videoStream,
                         hasAudio ? &audioEncoder : nullptr, audioStream);
            if (!stopping() && !muxer.finish())
                fail(muxer.error());
        }
        if (!stopping()) {
            std::string published = file.publish();
            if (!published.empty())
                fail(published);
        }
        // A failure outranks a cancel: with both flags set, the status is failed and error() tells
        // why.
        if (cancelled_ && !failed_) {
            status_ = ExportStatus::cancelled;
        } else if (failed_) {
            status_ = ExportStatus::failed;
        } else {
            // Set before the status, so that whoever sees completed also reads a progress of 1.
            progress_ = 1.0f;
            status_ = ExportStatus::completed;
        }
    }

    // Runs decode and render on threads of their own and encodes on the calling one. Both threads
    // capture this function's locals by reference, so they must be joined before it returns.
    // audioEncoder and audioStream are null when the composition has no sound.
    void pipeline(const VideoComposition& video, int width, int height, MediaTime duration,
                  ff::Muxer& muxer, ff::VideoEncoder& videoEncoder, AVStream* videoStream,
                  ff::AudioEncoder* audioEncoder, AVStream* audioStream) {
        const MediaTime frameDuration = video.frameDuration();
        const double expectedFrames =
            std::max(1.0, std::ceil(duration.seconds() / frameDuration.seconds() - 1e-9));
        const ff::PictureSlots slots = ff::pictureSlots(width, height);
        const size_t queued = slots.queued;
        const size_t picturePool = slots.pool;
        {
            std::lock_guard lock(queuesMutex_);
            decoded_ = std::make_unique<ff::ExportQueue<CompositionVideoReader::Frame>>(queued);
            rendered_ = std::make_unique<ff::ExportQueue<RenderedFrame>>(queued);
        }
        // A cancel that came before the queues existed could not abort them, but its flag is
        // visible here. One that comes later finds the queues through queuesMutex_, so neither is
        // missed.
        if (stopping())
            abortQueues();

        std::thread decodeThread([&] {
            nameThread("decode");
            guarded([&] {
                auto reader = CompositionVideoReader::make(composition_, frameDuration);
                if (!reader) {
                    fail("cannot read the composition's video");
                    return;
                }
                // The renderer samples the decoder's planes itself.
                reader->setPlanarFrames(true);
                while (!stopping()) {
                    auto frame = reader->nextFrame();
                    if (!frame)
                        break;
                    // False means the queue was aborted: the reason is already recorded, so the
                    // loop just ends.
                    if (!decoded_->push(std::move(*frame)))
                        break;
                }
                if (reader->error())
                    fail("reading the video failed: " + reader->error()->message());
            });
            // Outside guarded, so it also runs after a failure. The render loop ends by finding
            // the queue closed and empty, and would otherwise wait forever.
            decoded_->close();
        });
        std::thread renderThread([&] {
            nameThread("render");
            guarded([&] {
                const Rect area =
                    Rect::make(0, 0, video.renderSize().width, video.renderSize().height);
                // The renderer writes the encoder's 4:2:0 planes directly: no RGBA frame, no
                // conversion pass.
                std::vector<ff::FramePtr> pool;
                // A pooled picture is free again once the encoder has let go of it; with the pool
                // full, drawing waits for that.
                auto freePicture = [&]() -> AVFrame* {
                    std::unique_lock lock(picturesMutex_);
                    AVFrame* free = nullptr;
                    // Wakes for a free picture, room for another, or a stop. A picture counts as
                    // free when the pool holds the only reference to its buffers, which is what
                    // av_frame_is_writable tests.
                    picturesReturned_.wait(lock, [&] {
                        for (auto& p : pool)
                            if (av_frame_is_writable(p.get()))
                                return (free = p.get()) != nullptr;
                        return pool.size() < picturePool || stopping();
                    });
                    if (free || stopping())
                        return free;
                    // Reached only when no picture is free and the pool has room, so memory grows
                    // to the limit only if the encoder lags behind.
                    auto p = ff::VideoEncoder::makePicture(width, height);
                    if (!p)
                        return nullptr;
                    pool.push_back(std::move(p));
                    return pool.back().get();
                };
                // Slow motion shows a picture on several output frames: when the recipe samples the
                // same decoded picture the same way again, the rendered picture is handed over
                // again.
                std::shared_ptr<const PlanarPicture> lastSource;
                AffineTransform lastMap;
                ff::FramePtr lastPicture;
                int64_t index = 0;
                while (auto frame = decoded_->pop()) {
                    VideoCompositionRequest request{
                        displayOrientedImage(frame->codedImage(), frame->preferredTransform),
                        frame->outputTime};
                    Image image = video.apply(request);
                    AffineTransform map;
                    const PlanarPicture* direct =
                        Renderer::directPlanarSource(image, area, width, height, &map);
                    // Same decoded picture and same mapping mean the same pixels. At half speed,
                    // output frames 10 and 11 may share one source: 10 is drawn, and 11 is queued
                    // as a second reference to it.
                    if (direct && lastPicture && direct == frame->planar.get() &&
                        frame->planar == lastSource && map == lastMap) {
                        ff::FramePtr again(av_frame_clone(lastPicture.get()));
                        if (!again) {
                            fail("out of memory for frame " + std::to_string(index));
                            break;
                        }
                        if (!rendered_->push({index++, std::move(again)}))
                            break;
                        continue;
                    }
                    AVFrame* picture = freePicture();
                    // A cancelled export wakes the wait without a picture: that is no failure.
                    if (!picture && stopping())
                        break;
                    // This second reference marks the picture as in use until the encoding side
                    // drops it. It shares the buffers, so what is drawn through picture below also
                    // appears in handed.
                    ff::FramePtr handed(picture ? av_frame_clone(picture) : nullptr);
                    if (!handed) {
                        fail("out of memory for frame " + std::to_string(index));
                        break;
                    }
                    if (!Renderer::shared().renderYUV420(image, area, width, height,
                                                         picture->data[0], picture->linesize[0],
                                                         picture->data[1], picture->linesize[1],
                                                         picture->data[2], picture->linesize[2])) {
                        fail("rendering frame " + std::to_string(index) + " failed");
                        break;
                    }
                    // Until here the kept picture occupied a pool slot, even during the wait in
                    // freePicture. With reuse on, the pool therefore needs more than one picture,
                    // or that wait would never end.
                    lastPicture.reset();
                    if (slots.reuse && direct && direct == frame->planar.get()) {
                        // Holding the source keeps its address from being reused, so the pointer
                        // comparison above stays meaningful.
                        lastSource = frame->planar;
                        lastMap = map;
                        lastPicture.reset(av_frame_clone(handed.get()));
                    } else {
                        lastSource.reset();
                    }
                    if (!rendered_->push({index++, std::move(handed)}))
                        break;
                }
            });
            // Lets the encoding loop take what is still queued and then end, after a failure as
            // well.
            rendered_->close();
        });

        // Nothing may escape while the two threads run.
        std::unique_ptr<CompositionAudioReader> audio;
        guarded([&] {
            if (audioEncoder) {
                audio = CompositionAudioReader::make(composition_, kSampleRate);
                if (audioMix_)
                    audio->setAudioMix(audioMix_);
            }
        });
        const int64_t audioEnd = samplesOf(duration);
        int64_t audioDone = 0;
        // Two floats per sample frame, so 2048 floats hold 1024 frames, about 21 ms at 48 kHz.
        std::vector<float> block(2 * kAudioBlockFrames);
        auto videoSink = [&](AVPacket* p) {
            return muxer.write(p, videoStream, videoEncoder.timeBase());
        };
        // Dereferences audioEncoder, so it may be used only when there is sound; the audio check
        // in encodeAudioUntil and the null test before finish see to that.
        auto audioSink = [&](AVPacket* p) {
            return muxer.write(p, audioStream, audioEncoder->timeBase());
        };
        // Sound is encoded just ahead of the picture so the muxer interleaves without hoarding.
        auto encodeAudioUntil = [&](int64_t until) {
            while (audio && !stopping() && audioDone < std::min(until, audioEnd)) {
                // Limited by the end of the sound and not by until, so whole blocks may run past
                // the picture. At 30 fps, frame 0 ends at sample 1600: full reads bring audioDone
                // to 1024 and then 2048. Frame 1 ends at 3200, and the next two reads reach 4096.
                int want =
                    static_cast<int>(std::min<int64_t>(kAudioBlockFrames, audioEnd - audioDone));
                int got = audio->read(block.data(), want);
                if (audio->error()) {
                    fail("reading the sound failed: " + audio->error()->message());
                    return;
                }
                // Sound that ends early is no failure; the pictures go on without it.
                if (got <= 0)
                    break;
                if (!audioEncoder->encode(block.data(), got, audioSink)) {
                    // An empty encoder error means the packet sink refused, so the muxer has the
                    // message.
                    fail(audioEncoder->error().empty() ? muxer.error() : audioEncoder->error());
                    return;
                }
                audioDone += got;
            }
        };

        int64_t frames = 0;
        guarded([&] {
            while (auto frame = rendered_->pop()) {
                if (stopping())
                    break;
                MediaTime end = MediaTime::make((frame->index + 1) * frameDuration.value,
                                                frameDuration.timescale);
                encodeAudioUntil(samplesOf(end));
                const bool encoded =
                    videoEncoder.encodePicture(frame->picture.get(), frame->index, videoSink);
                {
                    std::lock_guard lock(picturesMutex_);
                    // Dropped before the result is checked, so a renderer waiting for a picture
                    // gets it back on either path.
                    frame->picture.reset();
                }
                picturesReturned_.notify_one();
                if (!encoded) {
                    fail(videoEncoder.error().empty() ? muxer.error() : videoEncoder.error());
                    break;
                }
                ++frames;
                // Held at 0.99 because flushing the encoders, finishing the file and publishing it
                // still follow.
                progress_ = static_cast<float>(std::min(0.99, frames / expectedFrames));
            }
        });
        // Cannot hang after an early break: the stop or failure that caused it has aborted both
        // queues and woken the wait for pictures.
        decodeThread.join();
        renderThread.join();
        if (stopping())
            return;
        if (frames == 0) {
            fail("the composition gave no video frames");
            return;
        }
        // Writes the sound that reaches past the end of the last picture, up to the composition's
        // duration.
        encodeAudioUntil(audioEnd);
        if (stopping())
            return;
        // Both encoders are flushed before run finishes the muxer, since packets they still hold
        // could not be written afterwards.
        if (audioEncoder && !audioEncoder->finish(audioSink))
            fail(audioEncoder->error().empty() ? muxer.error() : audioEncoder->error());
        else if (!videoEncoder.finish(videoSink))
            fail(videoEncoder.error().empty() ? muxer.error() : videoEncoder.error());
    }

    // Held by value, so the caller's object need not outlive the export.
    const MutableComposition composition_;
    std::string outputURL_;
    std::string fileType_ = kAVFileTypeQuickTimeMovie;
    bool faststart_ = false;
    std::shared_ptr<const VideoComposition> videoComposition_;
    std::shared_ptr<const AudioMix> audioMix_;

    std::atomic<float> progress_{0.0f};
    std::atomic<ExportStatus> status_{ExportStatus::waiting};
    // Neither this flag nor failed_ is ever cleared, so a thread that misses the wake still sees
    // the stop at its next check.
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> failed_{false};
    // Atomic because any stage may build an out-of-memory message from these.
    std::atomic<int> width_{0}, height_{0};
    std::atomic<int64_t> frameBytes_{0};
    mutable std::mutex errorMutex_;
    std::string error_;
    // Guards the creation of the two queues against a concurrent abort. The stage threads use the
    // pointers without it, as they start after creation and the queues are not replaced.
    std::mutex queuesMutex_;
    // Guards the reference counts of pooled pictures between drawing and encoding.
    std::mutex picturesMutex_;
    std::condition_variable picturesReturned_;
    // Kept until the session goes, so a late cancelExport still finds live queues.
    std::unique_ptr<ff::ExportQueue<CompositionVideoReader::Frame>> decoded_;
    std::unique_ptr<ff::ExportQueue<RenderedFrame>> rendered_;
    std::thread encodeThread_;
    std::vector<std::thread> lateCompletions_;
};

}  // namespace

// Null for another preset or a composition without tracks. Other problems, such as a missing video
// track, show up only after the start, as a failed status with a text in error().
std::shared_ptr<ExportSession> ExportSession::make(const MutableComposition& composition,
                                                   const std::string& presetName) {
    if (presetName != kAVAssetExportPresetHighestQuality)
        return nullptr;
    if (composition.tracks().empty())
        return nullptr;
    return std::make_shared<FFmpegExportSession>(composition);
}

}  // namespace vantro
