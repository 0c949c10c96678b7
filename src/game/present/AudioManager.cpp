/*
 * Plays the background music and the short effects, and keeps the global volume and the button
 * picture in step with the saved sound setting. Load stores the paths, Awake resolves them and
 * creates the music source, and Start sets it playing. Effects each get a source of their own with
 * a timed removal, while a music change reuses the one long-lived source through a coroutine that
 * lowers the volume, waits and swaps the clip.
 */
#include "game/present/AudioManager.hpp"

#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/profile/PrefKeys.hpp"

namespace game {

namespace {
constexpr int kSoundOn = 1;
constexpr int kSoundOff = 0;
constexpr std::string_view kEffectTimerName = "DestroyEffectSource";

// Falls back to on both when the preference was never saved and when no engine is running, so a
// first press of the switch turns the sound off.
int SoundSetting() {
  auto* engine = engine::Engine::Current();
  return engine ? engine->GetPrefs().GetInt(PrefKeys::kIsSoundOn, kSoundOn) : kSoundOn;
}

void SetGlobalVolume(float volume) {
  if (auto* engine = engine::Engine::Current()) engine->GetAudio().globalVolume = volume;
}

// A slash selects the lookup by path; a bare name goes to the lookup by name. An empty setting
// gives null without a search.
engine::GameObject* FindObject(const std::string& path) {
  auto* engine = engine::Engine::Current();
  if (!engine || path.empty()) return nullptr;
  auto& scene = engine->GetScene();
  return path.find('/') != std::string::npos ? scene.FindPath(path) : scene.Find(path);
}

// A source made here must not play on its own when attached: the manager decides when it plays.
engine::AudioSource* AddSource(engine::GameObject& owner, const engine::AudioClip* clip, bool loop) {
  auto source = std::make_unique<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = loop;
  source->SetClip(clip);
  return static_cast<engine::AudioSource*>(owner.Attach(std::move(source)));
}
}  // namespace

void AudioManager::Load(const engine::PropertyBag& bag) {
  bag.Read("bgAudioClip", bgClipPath_);
  bag.Read("soundBtn", soundBtnPath_);
}

void AudioManager::Awake() {
  auto* engine = engine::Engine::Current();
  // With no path configured the clip stays null, and the music source below is still created
  // around it, so ChangeSound can fill it later.
  if (engine && !bgClipPath_.empty()) bgAudioClip = engine->GetResources().LoadClip(bgClipPath_);
  if (auto* object = FindObject(soundBtnPath_)) soundBtn = object->GetComponent<engine::Button>();
  if (!soundBtn && !soundBtnPath_.empty())
    engine::Log::Debug("sound button \"" + soundBtnPath_ + "\" not found; its picture will not follow the setting");

  bgSource = AddSource(Owner(), bgAudioClip, true);

  // Needs soundBtn resolved first, since it also sets the button's picture.
  ApplySoundSetting(true);
}

void AudioManager::Start() {
  // The music always runs; the setting only decides whether it is heard.
  if (bgSource) bgSource->Play();
}

void AudioManager::TurnSoundOnOff() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  // Each branch saves the new value before changing volume and picture, so a later
  // ApplySoundSetting reads the same state that is shown now.
  switch (SoundSetting()) {
    case kSoundOn:
      engine->GetPrefs().SetInt(PrefKeys::kIsSoundOn, kSoundOff);
      SetGlobalVolume(0.f);
      ShowSoundPicture(kSoundOffSprite);
      break;
    case kSoundOff:
      engine->GetPrefs().SetInt(PrefKeys::kIsSoundOn, kSoundOn);
      SetGlobalVolume(1.f);
      ShowSoundPicture(kSoundOnSprite);
      break;
    default:
      engine::Log::Debug("sound switch ignored: \"IsSoundOn\" holds neither 0 nor 1");
  }
}

void AudioManager::LineDrawSound() { lineDrawAudio = PlayEffect(kLineDrawClip, lineDrawClip); }
void AudioManager::SelectorSound() { selectionAudio = PlayEffect(kSelectorClip, selectionClip); }
void AudioManager::CoinCollectionSound() { coinCollectAudio = PlayEffect(kCoinCollectClip, coinCollectClip); }

// Every call attaches a new source, so an effect triggered twice within three seconds can overlap
// itself. The clip is also written to the caller's field through the reference, and the returned
// source replaces the one remembered from the previous call.
engine::AudioSource* AudioManager::PlayEffect(std::string_view path, const engine::AudioClip*& clip) {
  auto* engine = engine::Engine::Current();
  if (!engine) return nullptr;
  clip = engine->GetResources().LoadClip(path);
  auto* source = AddSource(Owner(), clip, false);
  source->Play();
  // The timer holds a Ref and not the raw pointer, because the source may be gone before the three
  // seconds are up; the callback then does nothing.
  engine::Ref<engine::AudioSource> played = source;
  Invoke(std::string(kEffectTimerName), [played] {
    auto* current = engine::Engine::Current();
    if (played && current) current->GetScene().Destroy(played.Get());
  }, kEffectLifetimeSeconds);
  return source;
}

void AudioManager::ChangeBGSound(std::string_view clipName) { StartCoroutine(ChangeSound(std::string(clipName))); }

engine::Routine AudioManager::ChangeSound(std::string clipName) {
  // Lowered only when the setting is on: with sound off, 0.2 would make muted music audible. The
  // old clip keeps playing at this level during the wait.
  if (SoundSetting() == kSoundOn) SetGlobalVolume(kMusicChangeVolume);
  co_await engine::Wait{kMusicChangeSeconds};

  auto* engine = engine::Engine::Current();
  if (!engine) co_return;
  bgAudioClip = engine->GetResources().LoadClip("Audio/" + clipName);
  // Covers a source that was never made or has since been destroyed; the clip is set further down
  // in either case.
  if (!bgSource) bgSource = AddSource(Owner(), nullptr, true);
  bgSource->Stop();
  bgSource->loop = true;
  bgSource->SetClip(bgAudioClip);
  // The new music starts whatever the setting, so switching sound on later is heard at once;
  // a missing clip leaves it silent until the next change.
  if (bgAudioClip) bgSource->Play();

  // The setting is read afresh after the wait, so a switch pressed in those three seconds is
  // respected: on raises the volume from 0.2 to 1, off leaves it at 0.
  ApplySoundSetting(false);
}

void AudioManager::ApplySoundSetting(bool reportOddValue) {
  switch (SoundSetting()) {
    case kSoundOn:
      SetGlobalVolume(1.f);
      ShowSoundPicture(kSoundOnSprite);
      break;
    case kSoundOff:
      SetGlobalVolume(0.f);
      ShowSoundPicture(kSoundOffSprite);
      break;
    default:
      if (reportOddValue)
        engine::Log::Debug("\"IsSoundOn\" holds neither 0 nor 1; volume and button left as they are");
  }
}

void AudioManager::ShowSoundPicture(std::string_view path) {
  // Without a button the sound setting still works; there is just no picture to update. The Image
  // is looked up on the button's own object, not on its children.
  if (!soundBtn) return;
  if (auto* image = soundBtn->Owner().GetComponent<engine::Image>()) image->sprite.SetPath(std::string(path));
}

}  // namespace game
