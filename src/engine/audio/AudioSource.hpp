#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Clock.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

struct AudioClip;
class AudioSystem;

// A sound attached to an object. Play starts its clip (once, or over and over with loop) and
// PlayOneShot fires a clip over whatever plays, without changing what the source is playing.
// Headless there are no speakers: each play is recorded in the audio system, and a non-looping
// clip counts as playing for its length in game time (until stopped when its length is unknown).
// The clip is a resource path loaded the first time it is needed, or set at run time.
// Plays go to the running engine's audio system unless SetOutput names another.
class AudioSource final : public BehaviourOf<AudioSource> {
 public:
  static constexpr std::string_view kTypeName = "AudioSource";

  AudioSource() = default;
  AudioSource(const AudioSource& other);  // a copy is not playing

  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]

  // The clip, loaded on first use; null when there is none, no engine runs, or the asset is missing.
  const AudioClip* Clip() const;
  void SetClip(const AudioClip* clip);
  const std::string& ClipPath() const { return clipPath_; }

  void Play();
  void Stop() { playing_ = false; }
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.f);
  bool IsPlaying() const;

  // Where plays are recorded; null (the default) means the running engine's audio system.
  void SetOutput(AudioSystem* output) { output_ = output; }

  void Awake() override;
  void Start() override;
  void Load(const PropertyBag& bag) override;

 private:
  AudioSystem* Output() const;
  const Clock* GameClock() const;

  float volume_ = 1.f;
  std::string clipPath_;
  mutable const AudioClip* clip_ = nullptr;
  mutable bool clipResolved_ = true;
  AudioSystem* output_ = nullptr;
  bool playing_ = false;
  bool endless_ = false;
  Clock::Micros endsAt_ = 0;
  bool awakePlayDone_ = false;
};

}  // namespace engine
