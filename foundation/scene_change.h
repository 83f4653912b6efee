#pragma once
// The named entry points of scene changes. Each makes a fresh effect object from its
// template and hands it to the loader; a change requested while one runs is dropped, and
// the effect made for it stays inactive in the current scene and goes with it.

#include <string>

#include "engine/core/math.h"
#include "foundation/fade_canvas_group.h"
#include "foundation/fade_in_out.h"

class SceneChange final {
 public:
  SceneChange() {}

  // The change the game makes everywhere: cover, load, uncover.
  static void FadeInOut(int sceneBuildIndex);
  static void FadeInOut(const std::string& sceneName);
  static void FadeCanvasGroup(int sceneBuildIndex);
  static void FadeCanvasGroup(const std::string& sceneName);
  // Background load behind the cover.
  static void FadeInOutAsync(int sceneBuildIndex);
  static void FadeInOutAsync(const std::string& sceneName);
  static void FadeCanvasGroupAsync(int sceneBuildIndex);
  static void FadeCanvasGroupAsync(const std::string& sceneName);
  // The screen starts covered and is only uncovered.
  static void FadeIn(int sceneBuildIndex);
  static void FadeIn(const std::string& sceneName);
  static void FadeInAsync(int sceneBuildIndex);
  static void FadeInAsync(const std::string& sceneName);

  // An inactive copy of the template, or null (logged) when the template is missing or
  // does not carry the effect.
  static SceneChangeEffect::FadeCanvasGroup* CreateSceneChangeFadeCanvasGroup();
  static SceneChangeEffect::FadeInOut* CreateSceneChangeFadeInOut();

  // Registers both effect templates; the app and scene tests call it once.
  static void RegisterEffectPrefabs();

  // The templates' look. Fifteen frames of a 60 Hz display, a quarter of a second, cover
  // the screen (0.07 rather than 1/15: fifteen steps of it reach 1 without a sixteenth
  // for the rounding), and as many uncover it.
  static constexpr float kCoverSpeed = 0.07f;
  // Above every scene canvas and the loading overlay.
  static constexpr int kCoverSortingOrder = 30000;
  static constexpr engine::Color kCoverColor = engine::Color::FromRGB(0xFFF1DC);
  static constexpr const char* kCoverSprite = "ui/fade_cover";
};
