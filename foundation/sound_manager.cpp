#include "foundation/sound_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/assets/text_assets.h"
#include "engine/core/app.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/store/key_value_store.h"
#include "foundation/save_data.h"
#include "foundation/scene_name.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Prefs;
using engine::Ref;

// ---- SoundPool -------------------------------------------------------------------------

namespace {

using ClipList = std::vector<std::shared_ptr<AudioClip>>;

// Picks the listed clips out of the synthesised bank. A listed name the bank does not hold
// becomes a short silent clip of that name, so the positions of the clips after it stay
// where the rest of the game expects them.
bool FillList(const nlohmann::json& names, const engine::SoundBank& bank, std::string_view label,
              std::string_view list_name, ClipList& out) {
  if (!names.is_array()) {
    engine::LogError(std::string(label) + ": \"" + std::string(list_name) + "\" is not a list of clip names");
    return false;
  }
  for (const auto& n : names) {
    if (!n.is_string()) {
      engine::LogError(std::string(label) + ": a clip name in \"" + std::string(list_name) +
                       "\" is not a text; it is skipped");
      continue;
    }
    const std::string name = n.get<std::string>();
    std::shared_ptr<AudioClip> clip = bank.Find(name);
    if (clip == nullptr) {
      engine::LogError(std::string(label) + ": no sound recipe for the clip \"" + name + "\"; it stays silent");
      clip = AudioClip::Silent(name, 0.25f);
    }
    out.push_back(std::move(clip));
  }
  return true;
}

}  // namespace

std::shared_ptr<SoundPool> SoundPool::Load(std::string_view asset_name) {
  std::optional<std::string> text = engine::Assets::LoadText(asset_name);
  if (!text) {
    engine::LogError("SoundPool: the asset \"" + std::string(asset_name) + "\" is missing; no sound will play");
    return std::make_shared<SoundPool>();
  }
  return FromText(*text, asset_name);
}

namespace {

// The clip list and the name of its recipe asset; none (logged) when the list is unreadable.
std::optional<std::pair<nlohmann::json, std::string>> ReadClipList(std::string_view text,
                                                                   std::string_view label) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::LogError("SoundPool: \"" + std::string(label) + "\" is not a readable clip list; no sound will play");
    return std::nullopt;
  }
  std::string recipes = engine::SoundBank::kDefaultAsset;
  if (auto it = j.find("recipes"); it != j.end()) {
    if (!it->is_string()) {
      engine::LogError("SoundPool: \"" + std::string(label) + "\": \"recipes\" is not an asset name");
      return std::nullopt;
    }
    recipes = it->get<std::string>();
  }
  return std::make_pair(std::move(j), std::move(recipes));
}

// The music entries: a recipe for each listed name (a listed name the bank has no recipe
// for keeps a short silent clip, as an effect does).
bool FillMusic(const nlohmann::json& names, const engine::SoundBank& bank, std::string_view label,
               std::vector<SoundPool::MusicEntry>& out) {
  if (!names.is_array()) {
    engine::LogError(std::string(label) + ": \"bgm\" is not a list of clip names");
    return false;
  }
  for (const auto& n : names) {
    if (!n.is_string()) {
      engine::LogError(std::string(label) + ": a clip name in \"bgm\" is not a text; it is skipped");
      continue;
    }
    SoundPool::MusicEntry entry;
    entry.name = n.get<std::string>();
    const auto& recipes = bank.MusicRecipes();
    auto it = std::find_if(recipes.begin(), recipes.end(),
                           [&](const engine::SoundBank::MusicRecipe& r) { return r.name == entry.name; });
    if (it != recipes.end()) {
      entry.recipe = it->text;
    } else {
      engine::LogError(std::string(label) + ": no sound recipe for the clip \"" + entry.name + "\"; it stays silent");
      entry.clip = AudioClip::Silent(entry.name, 0.25f);
    }
    out.push_back(std::move(entry));
  }
  return true;
}

std::shared_ptr<SoundPool> Assemble(const nlohmann::json& j, const engine::SoundBank& bank,
                                    std::string_view label) {
  auto pool = std::make_shared<SoundPool>();
  std::vector<SoundPool::MusicEntry> bgm;
  ClipList se;
  const nlohmann::json empty = nlohmann::json::array();
  const bool ok = FillMusic(j.value("bgm", empty), bank, label, bgm) &&
                  FillList(j.value("se", empty), bank, label, "se", se);
  if (!ok) return pool;
  for (const auto& entry : bgm) pool->_bgmNames.push_back(entry.name);
  pool->_bgm = std::move(bgm);
  pool->_se = std::move(se);
  return pool;
}

std::shared_ptr<AudioClip> RenderMusic(const std::string& recipe, const std::string& name) {
  return engine::Synthesizer::RenderText(recipe, name).clip;
}

}  // namespace

std::shared_future<std::shared_ptr<SoundPool>> SoundPool::LoadAsync(std::string_view asset_name) {
  auto ready = [](std::shared_ptr<SoundPool> pool) {
    std::promise<std::shared_ptr<SoundPool>> p;
    p.set_value(std::move(pool));
    return p.get_future().share();
  };
  std::optional<std::string> text = engine::Assets::LoadText(asset_name);
  if (!text) {
    engine::LogError("SoundPool: the asset \"" + std::string(asset_name) + "\" is missing; no sound will play");
    return ready(std::make_shared<SoundPool>());
  }
  auto list = ReadClipList(*text, asset_name);
  if (!list) return ready(std::make_shared<SoundPool>());
  std::optional<std::string> recipes = engine::Assets::LoadText(list->second);
  if (!recipes) {
    engine::LogError("Sound recipes '" + list->second + "' are missing: no clips");
    return ready(Assemble(list->first, engine::SoundBank{}, asset_name));
  }
  return std::async(std::launch::async,
                    [clips = std::move(list->first), recipes = std::move(*recipes),
                     recipes_label = std::move(list->second), label = std::string(asset_name)] {
                      // The first piece before the effects: its work buffers (about 9 MB)
                      // are gone again before the effects' clips are made.
                      std::shared_ptr<AudioClip> first;
                      std::string first_name;
                      if (auto names = clips.find("bgm"); names != clips.end() && names->is_array() &&
                                                          !names->empty() && names->front().is_string()) {
                        first_name = names->front().get<std::string>();
                      }
                      if (!first_name.empty()) {
                        const nlohmann::json all = nlohmann::json::parse(recipes, nullptr, false);
                        if (all.is_object() && all.contains("bgm") && all["bgm"].is_array()) {
                          for (const auto& recipe : all["bgm"]) {
                            if (!recipe.is_object()) continue;
                            const auto name = recipe.find("name");
                            if (name != recipe.end() && name->is_string() && *name == first_name) {
                              first = engine::Synthesizer::Render(recipe, first_name).clip;
                              break;
                            }
                          }
                        }
                      }
                      engine::SoundBank bank =
                          engine::SoundBank::FromText(recipes, recipes_label, engine::SoundBank::Music::Deferred);
                      std::shared_ptr<SoundPool> pool = Assemble(clips, bank, label);
                      for (auto& entry : pool->_bgm) {
                        if (entry.name == first_name && !entry.recipe.empty()) {
                          entry.clip = first != nullptr ? first : RenderMusic(entry.recipe, entry.name);
                          break;
                        }
                      }
                      return pool;
                    })
      .share();
}

std::shared_ptr<SoundPool> SoundPool::FromText(std::string_view text, std::string_view label) {
  auto list = ReadClipList(text, label);
  if (!list) return std::make_shared<SoundPool>();
  return Assemble(list->first, engine::SoundBank::Load(list->second, engine::SoundBank::Music::Deferred),
                  label);
}

SoundPool::MusicEntry* SoundPool::FindMusic(std::string_view name) {
  for (auto& entry : _bgm) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::shared_ptr<AudioClip> SoundPool::Music(std::string_view name) {
  MusicEntry* entry = FindMusic(name);
  if (entry == nullptr) return nullptr;
  if (entry->clip == nullptr) entry->clip = RenderMusic(entry->recipe, entry->name);
  // Only the piece asked for last is kept; a source still playing another keeps its own.
  for (auto& other : _bgm) {
    if (&other != entry && !other.recipe.empty()) other.clip.reset();
  }
  return entry->clip;
}

std::shared_ptr<AudioClip> SoundPool::KeptMusic(std::string_view name) const {
  for (const auto& entry : _bgm) {
    if (entry.name == name) return entry.clip;
  }
  return nullptr;
}

// ---- SoundManager ----------------------------------------------------------------------

std::string SoundManager::NowBgmName;
std::shared_ptr<SoundPool> SoundManager::_soundPool;
std::shared_future<std::shared_ptr<SoundPool>> SoundManager::_pendingPool;
Ref<SoundManager> SoundManager::_instance;

SoundManager* SoundManager::Instance() {
  if (SoundManager* m = _instance.get()) return m;
  SoundManager* found = engine::FindObjectOfType<SoundManager>(true);
  if (found == nullptr) {
    engine::GameObject* go = engine::GameObject::Create("SoundManager");
    // The manager's Awake asks for the instance again (through its sources), so it must be
    // known before the component wakes.
    engine::App::AwakeBatch batch;
    found = go->AddComponent<SoundManager>();
    go->AddComponent<engine::AudioListener>();
    _instance = found;
  }
  _instance = found;
  engine::DontDestroyOnLoad(&found->transform().root().gameObject());
  return found;
}

SoundPool& SoundManager::SoundPool() {
  if (_soundPool == nullptr) {
    _soundPool = _pendingPool.valid() ? _pendingPool.get() : ::SoundPool::Load();
    _pendingPool = {};
  }
  return *_soundPool;
}

void SoundManager::PrepareSoundPool() {
  if (_soundPool != nullptr || _pendingPool.valid()) return;
  _pendingPool = ::SoundPool::LoadAsync();
  // A quit before the first sound still lets the workers finish while the app (and its log)
  // is alive, rather than in the static destructors.
  if (engine::App* app = engine::App::TryCurrent()) {
    app->AddQuitHook([] {
      if (_pendingPool.valid()) _pendingPool.wait();
    });
  }
}

AudioSource* SoundManager::BgmSource() {
  SoundManager* m = Instance();
  if (!m->_bgmSource) {
    AudioSource* s = CreateComponent<AudioSource>("Bgm", &m->transform());
    s->loop(true);
    s->playOnAwake(false);
    m->_bgmSource = s;
  }
  return m->_bgmSource.get();
}

const std::vector<Ref<AudioSource>>& SoundManager::SeSources() {
  SoundManager* m = Instance();
  if (m->_seSources.empty()) {
    if (!m->_seParent) {
      m->_seParent = &engine::GameObject::Create("Se", &m->transform())->transform();
    }
    for (const auto& clip : SoundPool().Se()) {
      AudioSource* s = CreateComponent<AudioSource>(clip->name(), m->_seParent.get());
      s->playOnAwake(false);
      s->clip(clip);
      s->loop(false);
      m->_seSources.emplace_back(s);
    }
  }
  return m->_seSources;
}

void SoundManager::Initialize() {
  ConfigSet();
  Volume::Initialize();
  Mute::Initialize();
}

void SoundManager::ConfigSet() {
  Mute::Bgm(SaveData::ConfigBGM() == 0);
  Mute::Se(SaveData::ConfigSE() == 0);
}

bool SoundManager::InMainScene() { return engine::SceneManager::GetActiveScene().name == ToString(SceneName::Main); }

AudioSource* SoundManager::FindSe(std::string_view name) {
  for (const auto& ref : SeSources()) {
    AudioSource* s = ref.get();
    if (s != nullptr && s->clip() != nullptr && s->clip()->name() == name) return s;
  }
  return nullptr;
}

void SoundManager::PlayBgm(std::string_view name) {
  if (InMainScene()) return;
  if (name == NowBgmName) return;
  AudioSource* source = BgmSource();
  ::SoundPool& pool = SoundPool();
  for (const auto& piece : pool.BgmNames()) {
    // A piece already on the source is passed over (the same piece is one clip).
    if (piece == name && !(source->clip() != nullptr && source->clip()->name() == name)) {
      std::shared_ptr<AudioClip> clip = pool.Music(name);
      if (clip == nullptr) return;
      source->Stop();
      source->clip(clip);
      source->Play();
      NowBgmName = std::string(name);
      return;
    }
  }
}

void SoundManager::PlayBgm(SoundName::Bgm name) { PlayBgm(SoundName::ToString(name)); }

void SoundManager::StopBgm() { BgmSource()->Stop(); }

void SoundManager::PlaySe(std::string_view name) {
  if (InMainScene()) return;
  if (AudioSource* s = FindSe(name)) s->Play();
}

void SoundManager::PlaySe(SoundName::Se name) { PlaySe(SoundName::ToString(name)); }

void SoundManager::StopSe(std::string_view name) {
  if (AudioSource* s = FindSe(name)) s->Stop();
}

void SoundManager::StopSe() {
  for (const auto& ref : SeSources()) {
    if (AudioSource* s = ref.get()) s->Stop();
  }
}

void SoundManager::PlayMe(std::string_view name, float volume) {
  if (InMainScene()) return;
  float length = 0;
  if (AudioSource* s = FindSe(name)) {
    length = s->clip()->length();
    s->Play();
  }
  if (SoundManager* m = _instance.get()) m->MeBgmVolumeContorol(length, volume);
}

void SoundManager::PlayMe(SoundName::Se name, float volume) { PlayMe(SoundName::ToString(name), volume); }

void SoundManager::MeBgmVolumeContorol(float seSeconds, float volume) {
  Volume::Bgm(volume);
  if (meCheckRoutine) StopCoroutine(meCheckRoutine);
  meCheckRoutine = StartCoroutine(MeCheckRoutine(seSeconds));
}

engine::Routine SoundManager::MeCheckRoutine(float waitTime) {
  // The music starts climbing back half a second before the jingle ends.
  const float wait = waitTime - 0.5f;
  if (wait > 0) {
    co_await engine::WaitForSeconds(wait);
  } else {
    co_await engine::NextFrame();
  }
  while (true) {
    const float v = Volume::Bgm();
    if (v < 1) {
      Volume::Bgm(v + 0.02f);
      co_await engine::NextFrame();
    } else {
      Volume::Bgm(1);
      co_return;
    }
  }
}

void SoundManager::Awake() {
  if (!_instance) _instance = this;
  engine::DontDestroyOnLoad(&transform().root().gameObject());
  Ref<SoundManager> self(this);
  scene_hook_ = engine::SceneManager::AddSceneLoadedHook(
      [self](const engine::Scene&, engine::LoadSceneMode) {
        if (SoundManager* m = self.get()) m->OnSceneLoaded();
      });
  Initialize();
}

void SoundManager::OnDestroy() {
  if (scene_hook_ >= 0) engine::SceneManager::RemoveSceneLoadedHook(scene_hook_);
  scene_hook_ = -1;
  if (_instance == this) _instance.reset();
}

void SoundManager::OnSceneLoaded() {
  // A jingle's ducking never outlives the scene it was played in.
  if (meCheckRoutine) StopCoroutine(meCheckRoutine);
  Volume::Bgm(1);
}

// ---- stored volumes and mute flags -------------------------------------------------------

float SoundManager::Volume::Bgm() { return Prefs::GetFloat(BgmKey, 1.0f); }

void SoundManager::Volume::Bgm(float value) {
  BgmSource()->volume(value);
  Prefs::SetFloat(BgmKey, value);
  Prefs::Save();
}

float SoundManager::Volume::Se() { return Prefs::GetFloat(SeKey, 1.0f); }

void SoundManager::Volume::Se(float value) {
  for (const auto& ref : SeSources()) {
    if (AudioSource* s = ref.get()) s->volume(value);
  }
  Prefs::SetFloat(SeKey, value);
  Prefs::Save();
}

void SoundManager::Volume::Initialize() {
  Bgm(Bgm());
  Se(Se());
}

bool SoundManager::Mute::Bgm() { return Prefs::GetInt(BgmKey, 0) == 1; }

void SoundManager::Mute::Bgm(bool value) {
  BgmSource()->mute(value);
  // No save here: every caller sets the effect flag right after, which saves.
  Prefs::SetInt(BgmKey, value ? 1 : 0);
}

bool SoundManager::Mute::Se() { return Prefs::GetInt(SeKey, 0) == 1; }

void SoundManager::Mute::Se(bool value) {
  for (const auto& ref : SeSources()) {
    if (AudioSource* s = ref.get()) s->mute(value);
  }
  Prefs::SetInt(SeKey, value ? 1 : 0);
  Prefs::Save();
}

void SoundManager::Mute::Initialize() {
  Bgm(Bgm());
  Se(Se());
}
