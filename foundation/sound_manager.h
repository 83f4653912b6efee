#pragma once
// Every music piece, effect and jingle is played by name through the one SoundManager.
// Its clips come from the "SoundPool" asset; it keeps one looping music source and one
// source per effect clip (so an effect restarts rather than overlaps itself). A jingle
// lowers the music and brings it back step by step. Nothing plays in the start-up scene.

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "foundation/sound_name.h"

// The "SoundPool" asset: the music clips and the effect clips, in the asset's order. The
// manager makes its effect sources in that order and other parts of the game reach some
// of them by position, so the order is part of the format.
//
// The effects are synthesised with the pool. A piece of music is about 3 MB of samples
// and a scene plays one, so music is synthesised when it is first asked for (the scene
// load that asks for it is under the full cover) and the pool keeps only the piece asked
// for last.
class SoundPool final {
 public:
  static constexpr std::string_view AssetName = "SoundPool";

  // Loads the asset by name; a missing or unreadable asset gives two empty lists (logged).
  static std::shared_ptr<SoundPool> Load(std::string_view asset_name = AssetName);
  // From the asset's text: {"recipes": "<recipe asset>", "bgm": [names], "se": [names]}.
  static std::shared_ptr<SoundPool> FromText(std::string_view text, std::string_view label);
  // The same pool as Load's, synthesised on a worker thread; the assets are read here. The
  // first piece of music (the one the game opens with) is synthesised there too.
  static std::shared_future<std::shared_ptr<SoundPool>> LoadAsync(std::string_view asset_name = AssetName);

  // The music names, in the asset's order.
  const std::vector<std::string>& BgmNames() const { return _bgmNames; }
  const std::vector<std::shared_ptr<engine::AudioClip>>& Se() const { return _se; }

  // The clip of the first piece of that name, synthesised here unless the pool holds it;
  // every other piece is let go. Null for an unknown name.
  std::shared_ptr<engine::AudioClip> Music(std::string_view name);
  // The piece's clip when the pool holds it now, else null; never synthesises.
  std::shared_ptr<engine::AudioClip> KeptMusic(std::string_view name) const;

  struct MusicEntry {
    std::string name;
    std::string recipe;  // the recipe's text; empty for a name no recipe exists for
    std::shared_ptr<engine::AudioClip> clip;  // null while not kept
  };
  std::vector<std::string> _bgmNames;
  std::vector<MusicEntry> _bgm;
  std::vector<std::shared_ptr<engine::AudioClip>> _se;

 private:
  MusicEntry* FindMusic(std::string_view name);
};

class SoundManager final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(SoundManager)

  // Name of the music last started by PlayBgm.
  static std::string NowBgmName;
  static std::shared_ptr<::SoundPool> _soundPool;
  // Synthesis started ahead by PrepareSoundPool, taken by the first SoundPool().
  static std::shared_future<std::shared_ptr<::SoundPool>> _pendingPool;
  static engine::Ref<SoundManager> _instance;

  engine::Ref<engine::AudioSource> _bgmSource;
  engine::Ref<engine::Transform> _seParent;
  std::vector<engine::Ref<engine::AudioSource>> _seSources;
  engine::Coroutine meCheckRoutine;

  class Volume final {
   public:
    static constexpr std::string_view BgmKey = "SoundManager.Volume.BgmKey";
    static constexpr std::string_view SeKey = "SoundManager.Volume.SeKey";
    static float Bgm();
    static void Bgm(float value);
    static float Se();
    static void Se(float value);
    static void Initialize();
  };

  class Mute final {
   public:
    static constexpr std::string_view BgmKey = "SoundManager.Mute.BgmKey";
    static constexpr std::string_view SeKey = "SoundManager.Mute.SeKey";
    static bool Bgm();
    static void Bgm(bool value);
    static bool Se();
    static void Se(bool value);
    static void Initialize();
  };

  // The manager: the first one in the loaded scenes, else a new "SoundManager" object.
  static SoundManager* Instance();
  static ::SoundPool& SoundPool();
  // Starts synthesising the pool in the background (the start-up calls it under the loading
  // gauge), so that no frame waits for the clips; a no-op once the pool exists or is coming.
  static void PrepareSoundPool();
  static engine::AudioSource* BgmSource();
  static const std::vector<engine::Ref<engine::AudioSource>>& SeSources();

  static void Initialize();
  // Applies the player's music and effect switches to the mute flags.
  static void ConfigSet();

  static void PlayBgm(std::string_view name);
  static void PlayBgm(SoundName::Bgm name);
  static void StopBgm();
  static void PlaySe(std::string_view name);
  static void PlaySe(SoundName::Se name);
  static void StopSe(std::string_view name);
  static void StopSe();
  static void PlayMe(std::string_view name, float volume);
  static void PlayMe(SoundName::Se name, float volume);

  void MeBgmVolumeContorol(float seSeconds, float volume);
  engine::Routine MeCheckRoutine(float waitTime);

  template <class T>
  static T* CreateComponent(std::string name, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(std::move(name), parent);
    return go->AddComponent<T>();
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::AudioSource* FindSe(std::string_view name);
  static bool InMainScene();
  void OnSceneLoaded();

  int scene_hook_ = -1;
};
