#include "Media/ffmpeg/FFmpegMuxer.h"

#include "Media/ffmpeg/FFmpegCodecFailure.h"
#include "Media/ffmpeg/FFmpegInput.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace vantro::ff {

Muxer::~Muxer() {
    closeFile();
}

MediaError Muxer::fail(const std::string& what, int code) {
    // Later failures also return the first one, whatever message they were given.
    if (!firstFailure_)
        firstFailure_ = codecFailure(what, code);
    return *firstFailure_;
}

void Muxer::closeFile() {
    // avio_closep sets pb to null, so this does nothing once finish has closed the file.
    if (format_ && format_->pb)
        avio_closep(&format_->pb);
}

MediaStatus Muxer::open(const std::string& path, const std::string& muxer) {
    // Only the file protocol: a path is never read as a URL of another kind. The muxer keeps
    // the URL, as the index-first pass reopens the file by it.
    std::string url = "file:" + path;
    AVFormatContext* raw = nullptr;
    // The container is chosen by name, never guessed from the file name.
    quietFFmpegLogs();
    int rc = avformat_alloc_output_context2(&raw, nullptr, muxer.c_str(), url.c_str());
    if (rc < 0 || !raw)
        return fail("cannot create a movie of the kind \"" + muxer + "\"", rc);
    format_.reset(raw);
    rc = avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail("cannot write " + path, rc);
    return {};
}

MediaResult<AVStream*> Muxer::addStream(const AVCodecContext* encoder) {
    if (!format_)
        return fail("no movie file open", 0);
    AVStream* st = avformat_new_stream(format_.get(), nullptr);
    if (!st)
        return fail("cannot add a stream", 0);
    int rc = avcodec_parameters_from_context(st->codecpar, encoder);
    if (rc < 0)
        return fail("cannot describe a stream", rc);
    // Only a hint: writing the header may replace it with a time base the container prefers.
    st->time_base = encoder->time_base;
    return st;
}

MediaStatus Muxer::writeHeader(bool faststart) {
    if (!format_ || !format_->pb)
        return fail("no movie file open", 0);
    AVDictionary* options = nullptr;
    if (faststart)
        av_dict_set(&options, "movflags", "+faststart", 0);
    int rc = avformat_write_header(format_.get(), &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail("cannot write the movie header", rc);
    headerWritten_ = true;
    return {};
}

MediaStatus Muxer::write(AVPacket* packet, AVStream* stream, AVRational encoderTimeBase) {
    if (!headerWritten_ || finished_)
        return fail("the movie is not open for writing", 0);
    // The stream's time base is read at each write because the header may have changed it. From
    // 1/30 to 1/15360, a timestamp of 2 becomes 1024.
    av_packet_rescale_ts(packet, encoderTimeBase, stream->time_base);
    packet->stream_index = stream->index;
    int rc = av_interleaved_write_frame(format_.get(), packet);
    if (rc < 0)
        return fail("writing the movie failed", rc);
    // Output is buffered, so a disk error can surface here although the call above succeeded.
    if (format_->pb->error < 0)
        return fail("writing the movie failed", format_->pb->error);
    return {};
}

MediaStatus Muxer::finish() {
    if (!finished_) {
        // Set before any step can fail, so a second call writes no second trailer and just repeats
        // the result.
        finished_ = true;
        if (!headerWritten_)
            return fail("the movie was never started", 0);
        int rc = av_write_trailer(format_.get());
        // No early return: the file must still be flushed and closed, and the failure is
        // remembered for the end.
        if (rc < 0)
            fail("finishing the movie failed", rc);
        if (format_->pb) {
            // Pushes out the buffered bytes so that a late write error is seen before pb is gone.
            avio_flush(format_->pb);
            if (format_->pb->error < 0)
                fail("writing the movie failed", format_->pb->error);
            rc = avio_closep(&format_->pb);
            if (rc < 0)
                fail("closing the movie failed", rc);
        }
    }
    if (firstFailure_)
        return *firstFailure_;
    return {};
}

}  // namespace vantro::ff
