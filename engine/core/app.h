#pragma once
// The one App: it owns every object, the systems, time, routines and scenes, and runs the
// frame. One frame (Step):
//   input (systems' OnFrameStart)
//   → fixed steps of fixedDeltaTime (FixedUpdate, then systems' fixed step and contact events),
//     as many as the accumulated scaled time allows, capped
//   → Update (Start first for components that have not started)
//   → routines waiting a frame or a time
//   → animators (systems' OnAnimate)
//   → LateUpdate
//   → draw
//   → end-of-frame routines
//   → systems' OnFrameEnd
//   → deferred destroys
//   → pending scene load (the new scene's Awake/OnEnable run then; its Start before its first Update).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Object;
struct RoutineState;

struct AppTime {
  float delta = 0, unscaled_delta = 0, time = 0, unscaled_time = 0, realtime = 0;
  float scale = 1, fixed_delta = 0.02f, maximum_delta = 1.0f / 3.0f;
  float fixed_accumulator = 0;
  int max_fixed_steps = 8;
  std::int64_t frame = 0;
};

class App final {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The running App. Only one exists at a time.
  static App& Current();
  static App* TryCurrent();

  // Adds a system; one of the same type already there is replaced in its place.
  void AddSystem(std::unique_ptr<System> system);
  // The system of type T, or null. Components ask for their system often (on every enable
  // and disable), so the answer is kept per type until the App or its systems change.
  template <class T> T* GetSystem() const {
    struct Cache {
      std::uint64_t app = 0, version = 0;
      T* system = nullptr;
    };
    thread_local Cache cache;
    if (cache.app == serial_ && cache.version == systems_version_) return cache.system;
    T* found = nullptr;
    for (const auto& s : systems_) {
      if (auto* p = dynamic_cast<T*>(s.get())) {
        found = p;
        break;
      }
    }
    cache = {serial_, systems_version_, found};
    return found;
  }

  // Runs one frame of `dt` seconds of real time.
  void Step(float dt);
  bool quitRequested() const { return quit_requested_; }
  // Asks the frame loop to stop after this frame; the quit hooks run in Shutdown.
  void RequestQuit() { quit_requested_ = true; }
  // Runs OnApplicationQuit on every behaviour, then the quit hooks (once).
  void Shutdown();
  void AddQuitHook(std::function<void()> hook) { quit_hooks_.push_back(std::move(hook)); }
  // Sends OnApplicationPause to every behaviour and runs the pause hooks.
  void SetPaused(bool paused);
  void AddPauseHook(std::function<void(bool)> hook) { pause_hooks_.push_back(std::move(hook)); }

  AppTime& time() { return time_; }
  const AppTime& time() const { return time_; }

  // While at least one batch is open, new components wait with Awake/OnEnable until the
  // outermost batch closes, so a builder can set fields first (scene builders, prefabs).
  class AwakeBatch {
   public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
  };

  // --- for the object model (game_object.cpp, component.cpp) ---
  void RegisterObject(std::unique_ptr<GameObject> go);
  void OnComponentAdded(Behaviour* b);
  void OnActiveChanged(GameObject& go);  // activeInHierarchy of go's subtree may have changed
  void RefreshActiveObject(GameObject& go);  // the same for go alone
  void OnEnabledChanged(Behaviour& b);
  void ScheduleDestroy(Object* object, float delay);
  void DestroyNow(Object* object);
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Runs a behaviour hook with the fault guard. A template, not a std::function: it runs for
  // every behaviour every frame.
  template <class Fn>
  void Guard(Behaviour& b, const char* hook, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      LogHookFault(b, hook, e.what());
    } catch (...) {
      LogHookFault(b, hook, nullptr);
    }
  }
  void LogHookFault(Behaviour& b, const char* hook, const char* what);

  // --- routines ---
  // `name`, when given, is shown in the routine's logged faults.
  Coroutine StartRoutine(Behaviour& owner, Routine routine, std::string name = {});
  void StopRoutine(Coroutine c);
  void StopRoutines(const Behaviour& owner);
  std::size_t ActiveRoutineCount() const;
  bool in_end_of_frame_pass() const { return in_end_pass_; }

  // --- scenes (scene.cpp) ---
  struct SceneState;
  SceneState& scenes() { return *scene_state_; }
  int current_scene_index() const;
  void UnloadSceneObjects();

 private:
  void WakePending();
  void Wake(Behaviour& b);
  void RefreshBehaviour(Behaviour& b);
  void RunStarts();
  void RunUpdates(int which);
  void ResumeRoutines(bool end_of_frame);
  void ProcessDestroys();
  void Finalize(GameObject& go);
  void DestroyComponentNow(Component& c);
  void Compact();
  void Unlist(Behaviour* b);

  static App* current_;
  static std::uint64_t next_serial_;
  std::uint64_t serial_;             // tells Apps apart, also one made at a freed one's address
  std::uint64_t systems_version_ = 1;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order; nulls are compacted at frame end
  bool starts_possible_ = false;        // an unstarted behaviour was enabled since the last Start pass
  // Per hook (Update, LateUpdate, FixedUpdate), a bit for each place of behaviours_ that
  // can run it: started, enabled on an active object, not being destroyed, the hook not known
  // to be the empty default. A board keeps thousands of pooled behaviours on inactive
  // objects, so a frame walks the words of these bits, not the behaviours; switching one
  // costs a bit. to_start_ marks the places whose OnEnable ran before their Start.
  std::vector<std::uint64_t> can_run_[3];
  std::vector<std::uint64_t> to_start_;
  static void SetBit(std::vector<std::uint64_t>& bits, std::size_t at, bool on);
  void SyncHooks(Behaviour& b);  // sets b's bits as it can run or not
  std::vector<Behaviour*> pending_awake_;
  int awake_batch_depth_ = 0;
  std::size_t next_order_ = 0;
  struct PendingDestroy {
    std::uint32_t slot, generation;
    float at;  // scaled time
  };
  std::vector<PendingDestroy> destroys_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::uint64_t next_routine_id_ = 1;
  bool in_end_pass_ = false;
  AppTime time_;
  bool quit_requested_ = false;
  bool shut_down_ = false;
  std::vector<std::function<void()>> quit_hooks_;
  std::vector<std::function<void(bool)>> pause_hooks_;
  std::unique_ptr<SceneState> scene_state_;
  bool needs_compact_ = false;
};

// The scheduler's record of one started routine.
struct RoutineState {
  std::uint64_t id = 0;
  Behaviour* owner = nullptr;
  std::string name;  // optional, for the logs
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;
  detail::Wait wait;
  bool running = false;  // inside resume
  bool dead = false;     // stopped; frame destroyed when not running
  bool finished = false;
  bool late = false;     // the wait began during the end-of-frame pass
};

}  // namespace engine
