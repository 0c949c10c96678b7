/*
 * Turns play requests into records in an audio system and works out from game time whether a clip
 * still counts as playing. A clip path read by Load is resolved by the first call to Clip, and the
 * outcome is cached. Play records the sound and fixes its end time, which IsPlaying later compares
 * with the clock. Awake and Start share a flag so that playOnAwake fires once.
 */
#include "engine/audio/AudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

// The playing state, end time and awakePlayDone_ keep their defaults, so a copy can do its own
// play on awake.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      volume_(other.volume_),
      clipPath_(other.clipPath_),
      clip_(other.clip_),
      clipResolved_(other.clipResolved_),
      output_(other.output_) {}

// NaN is tested first because std::clamp would let it through.
void AudioSource::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

const AudioClip* AudioSource::Clip() const {
  if (clipResolved_) return clip_;
  Engine* engine = Engine::Current();
  // Without an engine the clip stays unresolved, so a later call tries again. A missing asset is
  // cached as null and not looked up again.
  if (!engine) {
    Log::Debug("clip \"" + clipPath_ + "\" not loaded: no engine is running");
    return nullptr;
  }
  clip_ = engine->GetResources().LoadClip(clipPath_);
  clipResolved_ = true;
  if (!clip_) Log::Debug("clip \"" + clipPath_ + "\" not played: no such asset");
  return clip_;
}

void AudioSource::SetClip(const AudioClip* clip) {
  clip_ = clip;
  clipPath_ = clip ? clip->path : std::string();
  clipResolved_ = true;
}

AudioSystem* AudioSource::Output() const {
  if (output_) return output_;
  Engine* engine = Engine::Current();
  return engine ? &engine->GetAudio() : nullptr;
}

// A source in a scene is timed by that scene's clock; one outside a scene falls back to the
// running engine's.
const Clock* AudioSource::GameClock() const {
  if (const Scene* scene = Owner().GetScene()) return &scene->GetScheduler().GetClock();
  Engine* engine = Engine::Current();
  return engine ? &engine->clock : nullptr;
}

void AudioSource::Play() {
  const AudioClip* clip = Clip();
  if (!clip) {
    Log::Debug("audio source on \"" + Owner().Name() + "\" has no clip to play");
    return;
  }
  AudioSystem* output = Output();
  if (!output) {
    Log::Debug("clip \"" + clip->path + "\" not played: no audio system");
    return;
  }
  output->Record(*clip, false, loop, mute ? 0.f : volume_);
  playing_ = true;
  const Clock* clock = GameClock();
  // Without a length, or a clock to measure it against, it plays until stopped.
  endless_ = loop || clip->length <= 0.0 || !clock;
  // A 0.5 s clip started at 2 s ends at 2.5 s, and at exactly that time IsPlaying is already
  // false.
  if (!endless_) endsAt_ = clock->Now() + Clock::FromSeconds(clip->length);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip) {
    Log::Debug("one-shot on \"" + Owner().Name() + "\" dropped: no clip");
    return;
  }
  AudioSystem* output = Output();
  if (!output) {
    Log::Debug("clip \"" + clip->path + "\" not played: no audio system");
    return;
  }
  // The playing state is left alone here, so a one-shot neither restarts nor extends the current
  // clip. The scale has no upper limit: volume 0.5 with scale 3 records 1.5, before global volume.
  output->Record(*clip, true, false, mute ? 0.f : volume_ * std::max(volumeScale, 0.f));
}

bool AudioSource::IsPlaying() const {
  // playing_ stays true after a clip runs out; the clock comparison below is what ends it.
  if (!playing_) return false;
  if (endless_) return true;
  const Clock* clock = GameClock();
  return clock && clock->Now() < endsAt_;
}

void AudioSource::Awake() {
  // As on the platform, a source hidden at creation starts playing when it is first shown (Start).
  if (playOnAwake && IsActiveAndEnabled()) {
    awakePlayDone_ = true;
    Play();
  }
}

void AudioSource::Start() {
  if (playOnAwake && !awakePlayDone_) {
    awakePlayDone_ = true;
    Play();
  }
}

void AudioSource::Load(const PropertyBag& bag) {
  if (auto path = bag.String("clip")) {
    clipPath_ = *path;
    clip_ = nullptr;
    // An empty path counts as resolved, so Clip returns null without a lookup.
    clipResolved_ = clipPath_.empty();
  }
  // Reading into a local sends the file's value through SetVolume and its clamping.
  float volume = volume_;
  bag.Read("volume", volume);
  SetVolume(volume);
  bag.Read("loop", loop);
  bag.Read("playOnAwake", playOnAwake);
  bag.Read("mute", mute);
}

}  // namespace engine
