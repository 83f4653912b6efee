#pragma once
// Scenes by build index and name. A scene is a builder function that creates its objects,
// wires their references and sets their fields; their Awake/OnEnable run once it returns.
// A load replaces the current scene at the end of the frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SceneEntry {
  std::string name;
  std::function<void()> build;
};

struct Scene {
  int buildIndex = -1;
  std::string name;
  bool IsValid() const { return buildIndex >= 0; }
};

// The simulated asynchronous load: progress climbs to 0.9 over a few frames, holds there
// while allowSceneActivation is false, then the scene loads at the end of a frame and the
// operation is done with progress 1.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  int target_ = -1;
};

enum class LoadSceneMode { Single };

class SceneManager final {
 public:
  static void SetBuildList(std::vector<SceneEntry> scenes);
  static int sceneCountInBuildSettings();
  static int BuildIndexOf(std::string_view name);  // -1 when unknown
  static std::string NameOf(int build_index);
  // Asks for a load at the end of this frame; an unknown scene is logged and ignored.
  static void LoadScene(int build_index);
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int build_index);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static Scene GetActiveScene();
  // Called after each scene load, with the new scene.
  static int AddSceneLoadedHook(std::function<void(const Scene&, LoadSceneMode)> hook);
  static void RemoveSceneLoadedHook(int id);

  // For the App.
  static void Advance();        // once per frame: moves async loads on
  static bool LoadPending();
  static void PerformPendingLoad();
  static void Reset();

};

}  // namespace engine
