#include "engine/audio/sound_bank.h"

#include <nlohmann/json.hpp>

#include <future>

#include "engine/assets/text_assets.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace engine {

SoundBank SoundBank::Load(std::string_view asset_name, Music music) {
  auto text = Assets::LoadText(asset_name);
  if (!text) {
    LogError("Sound recipes '" + std::string(asset_name) + "' are missing: no clips");
    return SoundBank{};
  }
  return FromText(*text, asset_name, music);
}

std::shared_future<SoundBank> SoundBank::LoadAsync(std::string_view asset_name, Music music) {
  std::optional<std::string> text = Assets::LoadText(asset_name);
  if (!text) {
    LogError("Sound recipes '" + std::string(asset_name) + "' are missing: no clips");
    std::promise<SoundBank> none;
    none.set_value(SoundBank{});
    return none.get_future().share();
  }
  return std::async(std::launch::async,
                    [text = std::move(*text), label = std::string(asset_name), music] {
                      return FromText(text, label, music);
                    })
      .share();
}

SoundBank SoundBank::FromText(std::string_view json_text, std::string_view label, Music music) {
  SoundBank bank;
  nlohmann::json j = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogError("Sound recipes '" + std::string(label) + "' are not a JSON object: no clips");
    return bank;
  }
  bank.loaded_ = true;
  auto read_list = [&](const char* key, std::vector<std::shared_ptr<AudioClip>>& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) {
      LogError("Sound recipes '" + std::string(label) + "': \"" + key + "\" must be a list");
      ++bank.failures_;
      return;
    }
    int index = 0;
    for (const auto& recipe : *it) {
      const std::string fallback = std::string(key) + "#" + std::to_string(index++);
      SynthOutcome made = Synthesizer::Render(recipe, fallback);
      if (!made.ok) ++bank.failures_;
      if (bank.Find(made.clip->name())) {
        LogWarning("Sound recipes '" + std::string(label) + "': clip '" + made.clip->name() +
                   "' is defined twice; the first one is used by name");
      }
      out.push_back(std::move(made.clip));
    }
  };
  if (music == Music::Deferred) {
    if (auto it = j.find("bgm"); it != j.end() && it->is_array()) {
      int index = 0;
      for (const auto& recipe : *it) {
        std::string name = "bgm#" + std::to_string(index++);
        if (recipe.is_object()) {
          if (auto n = recipe.find("name"); n != recipe.end() && n->is_string() &&
                                            !n->get_ref<const std::string&>().empty()) {
            name = n->get<std::string>();
          }
        }
        bank.music_recipes_.push_back(MusicRecipe{std::move(name), recipe.dump()});
      }
    } else {
      read_list("bgm", bank.bgm_);  // not a list: logged and counted as there
    }
  } else {
    read_list("bgm", bank.bgm_);
  }
  read_list("se", bank.se_);
  return bank;
}

std::shared_ptr<AudioClip> SoundBank::Find(std::string_view name) const {
  for (const auto* list : {&bgm_, &se_}) {
    for (const auto& c : *list) {
      if (c->name() == name) return c;
    }
  }
  return nullptr;
}

}  // namespace engine
