#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DrumKit.h"
#include "TrackPlan.h"

namespace vantro::music {

// Renders a planned track as interleaved stereo float samples, one sixteenth-note step at a
// time, so a long track never sits in memory whole.
class TrackSynth {
  public:
    static constexpr int kSampleRate = 44100;

    explicit TrackSynth(TrackPlan plan);

    // Appends the next stretch of samples; false once the track is complete.
    bool renderNext(std::vector<float>& out);

    int64_t totalFrames() const { return totalFrames_; }

  private:
    struct PadVoice {
        float freq = 0;
        double phaseA = 0, phaseB = 0, phaseC = 0;
        float level = 0;
        float target = 0;
        bool active = false;
    };
    struct DrumHit {
        const std::vector<float>* sample = nullptr;
        size_t position = 0;
        float gainL = 0, gainR = 0;
    };

    void startStep(int64_t step);
    void setChord(const Chord& chord);
    const Section& sectionAtBar(int64_t bar) const;
    const Chord& chordAtBar(int64_t bar) const;
    void frame(float& left, float& right, int64_t n);

    TrackPlan plan_;
    DrumKit drums_;
    int64_t totalFrames_;
    double samplesPerStep_;
    int64_t nextStep_ = 0;
    int64_t nextFrame_ = 0;

    const Chord* currentChord_ = nullptr;
    std::array<PadVoice, 10> pad_{};
    float padLowL_ = 0, padLowR_ = 0, padLow2L_ = 0, padLow2R_ = 0;
    double padLfo_ = 0;

    float bassFreq_ = 0;
    double bassPhase_ = 0;
    float bassEnv_ = 0, bassGate_ = 0;
    int64_t bassOff_ = 0;
    float bassLow_ = 0, bassBand_ = 0;

    float arpFreq_ = 0;
    double arpPhase_ = 0;
    float arpEnv_ = 0;
    float arpLow_ = 0;
    int arpIndex_ = 0;

    std::vector<float> delayL_, delayR_;
    size_t delayPos_ = 0;

    std::vector<DrumHit> hits_;
    bool padOn_ = false, bassOn_ = false, arpOn_ = false;
};

}  // namespace vantro::music
