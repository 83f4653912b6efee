#pragma once
// All clips of the game, synthesised at load from one recipe asset:
//   { "bgm": [recipe, ...], "se": [recipe, ...] }
// The lists keep the asset's order (the sound manager makes its effect sources in that
// order). A bad recipe gives a silent clip of its name; an unreadable asset gives empty
// lists; both are logged.

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class SoundBank final {
 public:
  static constexpr const char* kDefaultAsset = "sound/SoundRecipes";

  // The music loops are most of the bank's memory (about 3 MB a piece against 7 MB for all
  // the effects together) and a scene plays one piece: with Deferred the bank keeps their
  // recipes (MusicRecipes) instead of their clips, for the caller to render when one is
  // wanted.
  enum class Music { Synthesised, Deferred };

  // A music recipe kept unrendered: Synthesizer::RenderText(text) gives its clip.
  struct MusicRecipe {
    std::string name;
    std::string text;
  };

  static SoundBank Load(std::string_view asset_name = kDefaultAsset, Music music = Music::Synthesised);
  static SoundBank FromText(std::string_view json_text, std::string_view label = "sound recipes",
                            Music music = Music::Synthesised);
  // Reads the asset here and synthesises on a worker thread, so no frame waits for it; the
  // result is the same bank as Load's. (One worker: side-by-side synthesis of the long music
  // loops would cost more peak memory than it saves time under the loading gauge.)
  static std::shared_future<SoundBank> LoadAsync(std::string_view asset_name = kDefaultAsset,
                                                 Music music = Music::Synthesised);

  const std::vector<std::shared_ptr<AudioClip>>& Bgm() const { return bgm_; }
  const std::vector<std::shared_ptr<AudioClip>>& Se() const { return se_; }
  // With Music::Deferred: the music recipes in the asset's order (Bgm() is then empty).
  const std::vector<MusicRecipe>& MusicRecipes() const { return music_recipes_; }
  // The first clip of that name in either list, or nullptr.
  std::shared_ptr<AudioClip> Find(std::string_view name) const;
  // False when the asset could not be read at all.
  bool loaded() const { return loaded_; }
  // Number of recipes that were refused (each gave a silent clip).
  int failures() const { return failures_; }

 private:
  std::vector<std::shared_ptr<AudioClip>> bgm_;
  std::vector<std::shared_ptr<AudioClip>> se_;
  std::vector<MusicRecipe> music_recipes_;
  bool loaded_ = false;
  int failures_ = 0;
};

}  // namespace engine
