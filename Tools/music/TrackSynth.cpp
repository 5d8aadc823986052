/*
 * Renders a plan into stereo samples, step by step. renderNext calls startStep to trigger whatever
 * falls on a step, then frame for each sample until the next step begins. startStep sets targets,
 * gates, envelopes and drum hits, and frame moves oscillators, filters and echo on from there.
 * That state carries over between calls, so sounds ring across step borders and frames must be
 * rendered once each, in order.
 */
#include "TrackSynth.h"

#include <algorithm>
#include <cmath>

namespace vantro::music {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kStepsPerBar = 16;
constexpr double kFadeOutSeconds = 4.0;

float noteHz(int midi) {
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// Moves a note by octaves into low to high - 1. The range must span at least 12 semitones, or the
// second loop could take the note below low again.
float fold(int note, int low, int high) {
    while (note < low)
        note += 12;
    while (note >= high)
        note -= 12;
    return noteHz(note);
}

float saw(double phase) {
    return static_cast<float>(2.0 * phase - 1.0);
}

// Loud passages are rounded off smoothly instead of clipped.
float softLimit(float x) {
    // Up to 0.7 the signal passes unchanged. Above it the tanh curve starts with slope 1, so there
    // is no kink, and levels off at 1: an input of 1.0 gives about 0.93.
    float a = std::fabs(x);
    if (a <= 0.7f)
        return x;
    float shaped = 0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f);
    return x < 0 ? -shaped : shaped;
}

// One subtraction is enough as long as inc stays below 1, that is, the frequency is below the
// sample rate.
void advance(double& phase, double inc) {
    phase += inc;
    if (phase >= 1.0)
        phase -= 1.0;
}

}  // namespace

// Members are initialized in declaration order, so plan_ must stay declared before those computed
// from it. The step length is kept fractional, 5512.5 samples at 120 bpm, so that rounding does
// not add up over a track.
TrackSynth::TrackSynth(TrackPlan plan)
    : plan_(std::move(plan)),
      drums_(kSampleRate, plan_.noiseSeed),
      totalFrames_(static_cast<int64_t>(std::llround(plan_.seconds * kSampleRate))),
      samplesPerStep_(60.0 / plan_.bpm / 4.0 * kSampleRate) {
    // The buffer length is the echo time. It has at least one slot because frame takes the
    // position modulo the size.
    auto delayLength = static_cast<size_t>(std::lround(plan_.delaySteps * samplesPerStep_));
    delayL_.assign(std::max<size_t>(delayLength, 1), 0.0f);
    delayR_.assign(std::max<size_t>(delayLength, 1), 0.0f);
    hits_.reserve(16);
}

// Bars past the end of the list use the last section, so the plan needs at least one.
const Section& TrackSynth::sectionAtBar(int64_t bar) const {
    int64_t start = 0;
    for (const auto& s : plan_.sections) {
        if (bar < start + s.bars)
            return s;
        start += s.bars;
    }
    return plan_.sections.back();
}

// The progression repeats: with four chords of two bars each, bar 9 gives 9 / 2 = 4, which wraps
// to chord 0.
const Chord& TrackSynth::chordAtBar(int64_t bar) const {
    auto index = static_cast<size_t>(bar / plan_.barsPerChord) % plan_.progression.size();
    return plan_.progression[index];
}

// Old voices are only told to fade, while the new notes take free slots, so chords cross-fade. The
// pointer kept here refers into plan_.progression, which must not change while rendering.
void TrackSynth::setChord(const Chord& chord) {
    currentChord_ = &chord;
    for (auto& v : pad_)
        v.target = 0;
    // Folding each note into the octave from keyNote - 3 to keyNote + 8 keeps all chords in one
    // register. With key 60, root 9 and interval 3, note 72 becomes 60.
    int center = plan_.keyNote + 3;
    for (size_t i = 0; i < chord.intervals.size(); ++i) {
        int note = plan_.keyNote + chord.root + chord.intervals[i];
        auto free =
            std::find_if(pad_.begin(), pad_.end(), [](const PadVoice& v) { return !v.active; });
        // Notes without a free voice are dropped. Ten voices hold two four-note chords with two to
        // spare.
        if (free == pad_.end())
            break;
        *free = PadVoice{};
        free->freq = fold(note, center - 6, center + 6);
        // Spread phases keep the saw edges of the notes from lining up. Some start above 1, such
        // as 2.81 for phaseC of the fourth note; advance brings them into range within two frames,
        // while the voice is still almost silent.
        free->phaseA = 0.13 * static_cast<double>(i);
        free->phaseB = 0.41 * static_cast<double>(i) + 0.2;
        free->phaseC = 0.77 * static_cast<double>(i) + 0.5;
        free->target = 1;
        free->active = true;
    }
}

void TrackSynth::startStep(int64_t step) {
    int64_t bar = step / kStepsPerBar;
    int s = static_cast<int>(step % kStepsPerBar);
    const Section& section = sectionAtBar(bar);
    // Pad, bass and arpeggio switch only on a bar's first step, and chords only on bars that are
    // multiples of barsPerChord.
    if (s == 0) {
        padOn_ = section.pad;
        bassOn_ = section.bass;
        arpOn_ = section.arp;
        if (!currentChord_ || bar % plan_.barsPerChord == 0)
            setChord(chordAtBar(bar));
    }
    const Chord& chord = *currentChord_;
    uint16_t bit = static_cast<uint16_t>(1u << s);
    bool lastBarOfSection = false;
    {
        int64_t start = 0;
        for (const auto& sec : plan_.sections) {
            if (bar < start + sec.bars) {
                lastBarOfSection = bar == start + sec.bars - 1;
                break;
            }
            start += sec.bars;
        }
    }

    // Pan shifts gain between the sides: 0.25 gives 0.75 times the gain on the left and 1.25 on
    // the right. The hit points to a sample owned by drums_, so it must not outlive it.
    auto hit = [this](const std::vector<float>& sample, float gain, float pan) {
        hits_.push_back({&sample, 0, gain * (1.0f - pan), gain * (1.0f + pan)});
    };
    if (section.drums || section.hatsOnly) {
        float accent = (s % 4 == 0) ? 1.0f : 0.7f;
        if (plan_.hat & bit)
            hit(drums_.hat, (section.hatsOnly ? 0.07f : 0.10f) * accent, 0.25f);
        if (plan_.openHat & bit)
            hit(drums_.openHat, 0.07f, -0.2f);
    }
    if (section.drums) {
        if (plan_.kick & bit)
            hit(drums_.kick, 0.55f, 0.0f);
        // A section's last three steps get a snare roll rising through 0.12, 0.16 and 0.20, except
        // where the pattern already has a snare.
        bool fill = lastBarOfSection && s >= 13;
        if (plan_.snare & bit)
            hit(drums_.snare, 0.30f, -0.05f);
        else if (fill)
            hit(drums_.snare, 0.12f + 0.04f * static_cast<float>(s - 13), 0.1f);
    }

    if (bassOn_) {
        // Two octaves under the key, then folded into 31 to 45: key 60 with root 10 gives 46,
        // which drops to 34.
        int root = plan_.keyNote - 24 + chord.root;
        while (root > 45)
            root -= 12;
        while (root < 31)
            root += 12;
        // A negative note means nothing starts on this step; a bass note already sounding runs on
        // until its gate ends.
        int note = -1;
        double gateSteps = 1.5;
        switch (plan_.bassPattern) {
            case 0:
                if (s == 0 || s == 8) {
                    note = root;
                    gateSteps = 6;
                } else if (s == 14) {
                    note = root + 7;
                }
                break;
            case 1:
                if (s % 2 == 0)
                    note = (s % 8 == 6) ? root + 12 : root;
                break;
            default:
                if (s == 0 || s == 3 || s == 10)
                    note = root;
                else if (s == 6 || s == 12)
                    note = root + 7;
                gateSteps = 2;
                break;
        }
        if (note >= 0) {
            bassFreq_ = noteHz(note);
            bassGate_ = 1;
            // nextFrame_ is still this step's first frame here. Six steps at 120 bpm hold the note
            // for 33075 frames, or 0.75 s.
            bassOff_ = nextFrame_ + static_cast<int64_t>(gateSteps * samplesPerStep_);
        }
    }

    if (arpOn_ && s % plan_.arpStepsPerNote == 0) {
        const auto& iv = chord.intervals;
        int n = static_cast<int>(iv.size());
        // The counter runs on through chord changes, so the figure does not restart with each
        // chord.
        int k = arpIndex_++;
        int index = 0;
        int octave = 0;
        switch (plan_.arpShape) {
            case ArpShape::up:
                index = k % n;
                // With a triad, notes 0 to 2 are low, 3 to 5 an octave higher, then it repeats.
                octave = (k / n) % 2;
                break;
            case ArpShape::down:
                index = n - 1 - k % n;
                octave = 1 - (k / n) % 2;
                break;
            case ArpShape::upDown: {
                // The end notes are not doubled: three notes give 0, 1, 2, 1. The chord needs at
                // least two notes, or the period would be 0.
                int period = 2 * n - 2;
                int p = k % period;
                index = p < n ? p : period - p;
                break;
            }
            case ArpShape::broken: {
                static const int order[] = {0, 2, 1, 3, 2, 0, 3, 1};
                // The modulo fits the four-note order to a triad, where 3 becomes 0.
                index = order[k % 8] % n;
                octave = (k / 8) % 2;
                break;
            }
        }
        int note = plan_.keyNote + 12 * plan_.arpOctave + chord.root + iv[index] + 12 * octave;
        while (note > 88)
            note -= 12;
        arpFreq_ = noteHz(note);
        arpEnv_ = 1.0f;
    }
}

void TrackSynth::frame(float& left, float& right, int64_t n) {
    const float sr = kSampleRate;
    float padL = 0, padR = 0;
    for (auto& v : pad_) {
        if (!v.active)
            continue;
        // With the factor 4 below, levels rise with a time constant of about 0.09 s and fall with
        // about 0.11 s.
        float coef = v.target > v.level ? 1.0f / (0.35f * sr) : 1.0f / (0.45f * sr);
        v.level += (v.target - v.level) * coef * 4.0f;
        // An exponential fade never quite reaches zero, so this cutoff is what frees the voice for
        // setChord.
        if (v.target == 0 && v.level < 1e-4f) {
            v.active = false;
            continue;
        }
        double inc = v.freq / sr;
        // Two copies are detuned by about 10 cents up and down. The left side gets one and the
        // right the other, which widens the pad.
        advance(v.phaseA, inc);
        advance(v.phaseB, inc * 1.0059);
        advance(v.phaseC, inc * 0.9941);
        float a = saw(v.phaseA);
        padL += (a + 0.7f * saw(v.phaseB)) * v.level;
        padR += (a + 0.7f * saw(v.phaseC)) * v.level;
    }
    padLfo_ += kTwoPi * 0.07 / sr;
    if (padLfo_ > kTwoPi)
        padLfo_ -= kTwoPi;
    float cutoff = static_cast<float>(plan_.padCutoffHz * (1.0 + 0.3 * std::sin(padLfo_)));
    // The cap keeps the two low-pass stages, run in series, stable at high cutoffs.
    float c = std::min(0.9f, static_cast<float>(kTwoPi) * cutoff / sr);
    padLowL_ += c * (padL - padLowL_);
    padLowR_ += c * (padR - padLowR_);
    padLow2L_ += c * (padLowL_ - padLow2L_);
    padLow2R_ += c * (padLowR_ - padLow2R_);

    if (n >= bassOff_)
        bassGate_ = 0;
    float bassTarget = bassOn_ ? bassGate_ : 0.0f;
    // The envelope rises over about 100 samples and falls over about 830, which avoids clicks at
    // note edges.
    bassEnv_ += (bassTarget - bassEnv_) * (bassTarget > bassEnv_ ? 0.01f : 0.0012f);
    float bass = 0;
    if (bassEnv_ > 1e-4f) {
        advance(bassPhase_, bassFreq_ / sr);
        float wave = 0.7f * static_cast<float>(std::sin(kTwoPi * bassPhase_)) +
                     0.3f * (bassPhase_ < 0.5 ? 1.0f : -1.0f);
        // The filter opens with the envelope, from 220 Hz towards 920 Hz. bassLow_ must use the
        // bassBand_ just updated, as this filter's stability relies on that order.
        float fc = 220.0f + 700.0f * bassEnv_ * bassEnv_;
        float f = static_cast<float>(kTwoPi) * fc / sr;
        float high = wave - bassLow_ - 1.2f * bassBand_;
        bassBand_ += f * high;
        bassLow_ += f * bassBand_;
        bass = bassLow_ * bassEnv_;
    }

    float arp = 0;
    if (arpEnv_ > 1e-4f) {
        advance(arpPhase_, arpFreq_ / sr);
        float tri = 4.0f * std::fabs(static_cast<float>(arpPhase_) - 0.5f) - 1.0f;
        float wave = (1.0f - plan_.arpBrightness) * tri + plan_.arpBrightness * saw(arpPhase_);
        arpLow_ += 0.3f * (wave - arpLow_);
        arp = arpLow_ * arpEnv_;
        arpEnv_ *= 1.0f - 1.0f / (static_cast<float>(plan_.arpDecaySeconds) * sr);
    }
    // Read before writing: the slot still holds what was stored one delay length ago. The arpeggio
    // enters on the left and each side feeds the other at 0.38, so echoes alternate and die away.
    float echoL = delayL_[delayPos_];
    float echoR = delayR_[delayPos_];
    delayL_[delayPos_] = arp * 0.16f + echoR * 0.38f;
    delayR_[delayPos_] = echoL * 0.38f;
    delayPos_ = (delayPos_ + 1) % delayL_.size();

    float drumL = 0, drumR = 0;
    for (size_t i = 0; i < hits_.size();) {
        DrumHit& h = hits_[i];
        float x = (*h.sample)[h.position++];
        drumL += x * h.gainL;
        drumR += x * h.gainR;
        if (h.position >= h.sample->size()) {
            // The last hit fills the gap, and i stays put so that the moved hit is still played in
            // this frame.
            h = hits_.back();
            hits_.pop_back();
        } else {
            ++i;
        }
    }

    float padGain = padOn_ ? 0.055f : 0.0f;
    float l = padLow2L_ * padGain + bass * 0.42f + arp * 0.16f * 0.9f + echoL * 0.8f + drumL;
    float r = padLow2R_ * padGain + bass * 0.42f + arp * 0.16f * 1.1f + echoR * 0.8f + drumR;

    double t = static_cast<double>(n) / kSampleRate;
    double remaining = plan_.seconds - t;
    float fade = 1.0f;
    if (t < 0.05)
        fade = static_cast<float>(t / 0.05);
    if (remaining < kFadeOutSeconds) {
        // Squaring makes the fade fall faster at first: with 2 s left, x is 0.5 and the gain 0.25.
        float x = static_cast<float>(std::max(0.0, remaining) / kFadeOutSeconds);
        fade *= x * x;
    }
    constexpr float kMaster = 0.5f;
    // The limiter levels off at 1, so the output stays within 0.92.
    left = softLimit(l * fade * kMaster) * 0.92f;
    right = softLimit(r * fade * kMaster) * 0.92f;
}

bool TrackSynth::renderNext(std::vector<float>& out) {
    if (nextFrame_ >= totalFrames_)
        return false;
    // Computed from the step number rather than added up, so rounding errors do not grow. At 120
    // bpm with swing 0.2, step 1 starts at frame 6615 and step 2 at 11025.
    auto stepStart = [this](int64_t step) {
        double swing = (step % 2 == 1) ? plan_.swing * samplesPerStep_ : 0.0;
        return static_cast<int64_t>(
            std::llround(static_cast<double>(step) * samplesPerStep_ + swing));
    };
    startStep(nextStep_);
    int64_t end = std::min(totalFrames_, stepStart(nextStep_ + 1));
    ++nextStep_;
    for (; nextFrame_ < end; ++nextFrame_) {
        float l, r;
        frame(l, r, nextFrame_);
        out.push_back(l);
        out.push_back(r);
    }
    return true;
}

}  // namespace vantro::music
