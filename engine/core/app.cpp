#include "engine/core/app.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <span>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_state.h"

namespace engine {

App* App::current_ = nullptr;
std::uint64_t App::next_serial_ = 1;

App::App() : serial_(next_serial_++), scene_state_(std::make_unique<SceneState>()) {
  if (current_ != nullptr) LogError("a second App was made; the newest one is current");
  current_ = this;
}

App::~App() {
  // Whatever the teardown's destructors and hooks ask of "the App" must reach this one,
  // even when a newer App already exists (a test replacing its runner makes the new one
  // before the old one goes).
  App* newer = current_ == this ? nullptr : current_;
  current_ = this;
  Shutdown();
  // Every object goes the way a destroyed one does (OnDisable, OnDestroy), so components
  // leave their systems before the systems go.
  std::vector<GameObject*> roots;
  for (auto& o : objects_) {
    if (o && !o->destroying_ && o->transform().parent() == nullptr) roots.push_back(o.get());
  }
  for (GameObject* r : roots) {
    if (Object::Lookup(r->slot(), r->generation()) == r) Finalize(*r);
  }
  for (auto& s : systems_) s->OnShutdown();
  // Destroy routines before their owners.
  for (auto& st : routines_) {
    if (st->root) st->root.destroy();
  }
  routines_.clear();
  behaviours_.clear();
  for (auto& bits : can_run_) bits.clear();
  to_start_.clear();
  // Children before parents: destroy in reverse creation order.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) it->reset();
  objects_.clear();
  systems_.clear();
  ++systems_version_;
  current_ = newer;
}

App& App::Current() {
  if (current_ == nullptr) {
    LogError("no App is running");
    std::terminate();
  }
  return *current_;
}

App* App::TryCurrent() { return current_; }

void App::AddSystem(std::unique_ptr<System> system) {
  if (!system) return;
  // One system of a kind: a newer one takes the older one's place in the frame order
  // (tests swap a headless backend for a drawing one this way).
  for (auto& s : systems_) {
    if (typeid(*s) == typeid(*system)) {
      s->OnShutdown();
      s = std::move(system);
      ++systems_version_;
      return;
    }
  }
  systems_.push_back(std::move(system));
  ++systems_version_;
}

// ---- faults -----------------------------------------------------------------------------

void App::LogHookFault(Behaviour& b, const char* hook, const char* what) {
  if (what != nullptr) {
    LogError(std::string("exception in ") + b.TypeName() + "." + hook + " of '" +
             b.gameObject().name() + "': " + what);
  } else {
    LogError(std::string("unknown exception in ") + b.TypeName() + "." + hook + " of '" +
             b.gameObject().name() + "'");
  }
}

// ---- objects and lifecycle ----------------------------------------------------------------

void App::RegisterObject(std::unique_ptr<GameObject> go) { objects_.push_back(std::move(go)); }

App::AwakeBatch::AwakeBatch() { ++App::Current().awake_batch_depth_; }

App::AwakeBatch::~AwakeBatch() {
  App& app = App::Current();
  if (--app.awake_batch_depth_ == 0) app.WakePending();
}

void App::OnComponentAdded(Behaviour* b) {
  b->order_ = next_order_++;
  b->place_ = behaviours_.size();
  behaviours_.push_back(b);
  const std::size_t words = (behaviours_.size() + 63) / 64;
  if (to_start_.size() < words) {
    to_start_.resize(words, 0);
    for (auto& bits : can_run_) bits.resize(words, 0);
  }
  b->registered_ = true;
  if (awake_batch_depth_ > 0) {
    pending_awake_.push_back(b);
    return;
  }
  if (b->gameObject().activeInHierarchy()) Wake(*b);
}

void App::WakePending() {
  // Wakes in creation order; components made during these hooks join the list.
  for (size_t i = 0; i < pending_awake_.size(); ++i) {
    Behaviour* b = pending_awake_[i];
    if (b == nullptr || b->destroying_ || b->awoken_) continue;
    if (!b->gameObject().activeInHierarchy()) continue;  // wakes when first activated
    Wake(*b);
  }
  pending_awake_.clear();
}

void App::Wake(Behaviour& b) {
  b.awoken_ = true;
  Guard(b, "Awake", [&] { b.Awake(); });
  RefreshBehaviour(b);
}

void App::RefreshBehaviour(Behaviour& b) {
  bool should = b.awoken_ && !b.destroying_ && b.enabled_ && b.gameObject().activeInHierarchy();
  if (should && !b.enable_called_) {
    b.enable_called_ = true;
    if (!b.started_) {
      starts_possible_ = true;
      if (b.place_ < behaviours_.size() && behaviours_[b.place_] == &b) SetBit(to_start_, b.place_, true);
    }
    SyncHooks(b);
    Guard(b, "OnEnable", [&] { b.OnEnable(); });
  } else if (!should && b.enable_called_) {
    b.enable_called_ = false;
    SyncHooks(b);
    Guard(b, "OnDisable", [&] { b.OnDisable(); });
  }
}

namespace {

void CollectSubtree(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (Transform* c : g.transform().children()) CollectSubtree(c->gameObject(), out);
}

}  // namespace

void App::OnActiveChanged(GameObject& root) {
  // Most objects switched on and off are single pictures: no subtree list for those.
  if (root.transform().children().empty()) {
    RefreshActiveObject(root);
    return;
  }
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  for (GameObject* g : subtree) RefreshActiveObject(*g);
}

void App::RefreshActiveObject(GameObject& object) {
  GameObject* g = &object;
  {
    // Copy: hooks may add components (a few fit on the stack).
    constexpr std::size_t kFew = 8;
    Behaviour* few[kFew];
    std::vector<Behaviour*> many;
    std::size_t count = 0;
    for (const auto& c : g->components()) {
      auto* b = c->AsBehaviour();
      if (b == nullptr) continue;
      if (count < kFew) {
        few[count] = b;
      } else {
        if (count == kFew) many.assign(few, few + kFew);
        many.push_back(b);
      }
      ++count;
    }
    Behaviour* const* first = count <= kFew ? few : many.data();
    for (Behaviour* b : std::span<Behaviour* const>(first, count)) {
      if (b->destroying_) continue;
      if (g->activeInHierarchy()) {
        if (!b->awoken_) {
          if (awake_batch_depth_ == 0) Wake(*b);
        } else {
          RefreshBehaviour(*b);
        }
      } else {
        RefreshBehaviour(*b);
        // Routines die with their object being deactivated.
        StopRoutines(*b);
      }
    }
  }
}

void App::OnEnabledChanged(Behaviour& b) {
  if (!b.registered_ || b.destroying_) return;
  if (b.gameObject().activeInHierarchy() && !b.awoken_) {
    if (awake_batch_depth_ == 0) Wake(b);
    return;
  }
  RefreshBehaviour(b);
}

void App::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i] && !objects_[i]->destroying_) fn(*objects_[i]);
  }
}

// Takes a behaviour out of the update list and the hook bits.
void App::Unlist(Behaviour* b) {
  const std::size_t at = b->place_;
  if (at < behaviours_.size() && behaviours_[at] == b) {
    for (auto& bits : can_run_) SetBit(bits, at, false);
    SetBit(to_start_, at, false);
    behaviours_[at] = nullptr;
    needs_compact_ = true;
  }
  b->place_ = Behaviour::kNoPlace;
}

// ---- the hook bits ------------------------------------------------------------------------

void App::SetBit(std::vector<std::uint64_t>& bits, std::size_t at, bool on) {
  const std::uint64_t mask = std::uint64_t{1} << (at % 64);
  if (on) {
    bits[at / 64] |= mask;
  } else {
    bits[at / 64] &= ~mask;
  }
}

void App::SyncHooks(Behaviour& b) {
  if (b.place_ >= behaviours_.size() || behaviours_[b.place_] != &b) return;
  const bool can = b.started_ && b.enable_called_ && !b.destroying_;
  for (int k = 0; k < 3; ++k) SetBit(can_run_[k], b.place_, can && (b.default_hooks_ & Behaviour::kDefaultOf[k]) == 0);
}

// ---- destruction ------------------------------------------------------------------------

void App::ScheduleDestroy(Object* object, float delay) {
  destroys_.push_back({object->slot(), object->generation(),
                       delay > 0 ? time_.time + delay : -1.0f});
}

void App::DestroyNow(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    Finalize(*go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(*c);
  }
}

void App::DestroyComponentNow(Component& c) {
  if (dynamic_cast<Transform*>(&c) != nullptr) {
    LogError("a Transform cannot be destroyed; destroy its GameObject instead");
    return;
  }
  GameObject& go = c.gameObject();
  if (go.destroying_) return;
  if (auto* b = c.AsBehaviour()) {
    if (b->destroying_) return;
    b->destroying_ = true;
    RefreshBehaviour(*b);
    StopRoutines(*b);
    if (b->awoken_) Guard(*b, "OnDestroy", [&] { b->OnDestroy(); });
    Unlist(b);
    std::replace(pending_awake_.begin(), pending_awake_.end(), b, static_cast<Behaviour*>(nullptr));
    needs_compact_ = true;
  }
  auto& comps = go.components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != comps.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    comps.erase(it);
    ++go.components_version_;
    doomed.reset();
  }
}

void App::Finalize(GameObject& root) {
  // finalizing_ also turns away a DestroyImmediate of this tree from inside its own hooks.
  if (root.destroying_ || root.finalizing_) return;
  std::vector<GameObject*> doomed;
  std::vector<Behaviour*> bs;
  std::function<void(GameObject&)> collect = [&](GameObject& g) {
    if (!g.finalizing_) {
      g.finalizing_ = true;
      doomed.push_back(&g);
    }
    for (Transform* c : g.transform().children()) collect(c->gameObject());
  };
  // OnDisable and OnDestroy hooks may add objects or components to the dying tree; those go
  // with it and get their hooks too, so rounds repeat until nothing new turns up. Without
  // this a child made under a dying parent would be left with a parent pointer to freed memory.
  constexpr int kMaxRounds = 64;
  for (int round = 0;; ++round) {
    if (doomed.empty()) {
      collect(root);
    } else {
      const std::vector<GameObject*> known = doomed;
      for (GameObject* g : known) collect(*g);
    }
    std::vector<Behaviour*> fresh;
    for (GameObject* g : doomed) {
      for (const auto& c : g->components()) {
        if (auto* b = c->AsBehaviour(); b != nullptr && !b->destroying_) fresh.push_back(b);
      }
    }
    if (fresh.empty()) break;
    for (Behaviour* b : fresh) b->destroying_ = true;
    bs.insert(bs.end(), fresh.begin(), fresh.end());
    if (round == kMaxRounds) {
      LogError("Destroy of '" + root.name() + "': its OnDestroy hooks keep adding to it; the rest goes without hooks");
      for (Behaviour* b : fresh) StopRoutines(*b);
      continue;
    }
    for (Behaviour* b : fresh) {
      RefreshBehaviour(*b);
      StopRoutines(*b);
    }
    for (Behaviour* b : fresh) {
      if (b->awoken_) Guard(*b, "OnDestroy", [&] { b->OnDestroy(); });
    }
  }
  for (GameObject* g : doomed) g->destroying_ = true;
  for (Behaviour* b : bs) {
    Unlist(b);
    std::replace(pending_awake_.begin(), pending_awake_.end(), b, static_cast<Behaviour*>(nullptr));
  }
  // Parents that stay forget the objects that go (the root, and any a hook moved out).
  for (GameObject* g : doomed) {
    Transform& t = g->transform();
    if (Transform* p = t.parent(); p != nullptr && !p->gameObject().finalizing_) {
      auto& siblings = p->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
      t.parent_ = nullptr;
      t.MarkWorldStale();
    }
  }
  // Delete children first so no transform outlives its parent's pointer to it.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    GameObject* g = *it;
    auto pos = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == g; });
    if (pos != objects_.end()) pos->reset();
  }
  needs_compact_ = true;
}

void App::ProcessDestroys() {
  // Destroys requested by OnDestroy hooks run in this same pass.
  for (size_t i = 0; i < destroys_.size(); ++i) {
    PendingDestroy d = destroys_[i];
    if (d.at >= 0 && time_.time < d.at) continue;
    destroys_[i].slot = 0;
    if (Object* o = Object::Lookup(d.slot, d.generation)) DestroyNow(o);
  }
  destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(),
                                 [](const PendingDestroy& d) { return d.slot == 0; }),
                  destroys_.end());
}

void App::Compact() {
  if (needs_compact_) {
    // The bits move with their behaviours; the places before the first gap stay.
    auto bit = [](const std::vector<std::uint64_t>& bits, std::size_t at) { return (bits[at / 64] >> (at % 64)) & 1u; };
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r) {
      Behaviour* b = behaviours_[r];
      if (b == nullptr) continue;
      if (w != r) {
        behaviours_[w] = b;
        b->place_ = w;
        for (auto& bits : can_run_) SetBit(bits, w, bit(bits, r) != 0);
        SetBit(to_start_, w, bit(to_start_, r) != 0);
      }
      ++w;
    }
    behaviours_.resize(w);
    const std::size_t words = (w + 63) / 64;
    for (auto& bits : can_run_) {
      bits.resize(words);
      if (w % 64 != 0) bits.back() &= (std::uint64_t{1} << (w % 64)) - 1;
    }
    to_start_.resize(words);
    if (w % 64 != 0) to_start_.back() &= (std::uint64_t{1} << (w % 64)) - 1;
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    needs_compact_ = false;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& st) { return st->finished || (st->dead && !st->running); }),
                  routines_.end());
}

// ---- routines ---------------------------------------------------------------------------

namespace {

// Frame times are sums of float steps; without a little slack 25 frames of 0.02 s could
// fall a hair short of 0.5 s.
constexpr double kTimeSlack = 1e-4;

// A named routine's faults say which one failed.
std::string Named(const RoutineState& st) { return st.name.empty() ? std::string("a routine") : "routine '" + st.name + "'"; }

std::string ConditionOf(const RoutineState& st) {
  return st.name.empty() ? std::string("exception in a routine's wait condition")
                         : "exception in the wait condition of routine '" + st.name + "'";
}

void AfterResume(RoutineState& st) {
  if (st.root && st.root.done()) {
    auto h = Routine::Handle::from_address(st.root.address());
    if (auto ex = h.promise().exception) {
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& e) {
        LogError("exception in " + Named(st) + " of '" +
                 (st.owner != nullptr ? st.owner->gameObject().name() : std::string("?")) + "': " + e.what());
      } catch (...) {
        LogError("unknown exception in " + Named(st));
      }
    }
    st.root.destroy();
    st.root = {};
    st.finished = true;
  } else if (st.dead && st.root) {
    st.root.destroy();
    st.root = {};
  }
}

void ResumeState(RoutineState& st) {
  st.running = true;
  st.wait = {};
  st.leaf.resume();
  st.running = false;
  AfterResume(st);
}

}  // namespace

Coroutine App::StartRoutine(Behaviour& owner, Routine routine, std::string name) {
  if (!routine.valid()) return {};
  if (owner.destroying_ || !owner.gameObject().activeInHierarchy()) {
    LogError("Coroutine couldn't be started because the game object '" + owner.gameObject().name() +
             "' is inactive");
    return {};
  }
  auto st = std::make_unique<RoutineState>();
  st->id = next_routine_id_++;
  st->owner = &owner;
  st->name = std::move(name);
  Routine::Handle h = routine.release();
  h.promise().state = st.get();
  st->root = h;
  st->leaf = h;
  RoutineState& ref = *st;
  routines_.push_back(std::move(st));
  ResumeState(ref);
  return Coroutine{ref.id};
}

void App::StopRoutine(Coroutine c) {
  if (!c) return;
  for (auto& st : routines_) {
    if (st->id != c.id || st->finished) continue;
    st->dead = true;
    if (!st->running && st->root) {
      st->root.destroy();
      st->root = {};
    }
  }
}

void App::StopRoutines(const Behaviour& owner) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& st = *routines_[i];
    if (st.owner != &owner || st.finished || st.dead) continue;
    st.dead = true;
    if (!st.running && st.root) {
      st.root.destroy();
      st.root = {};
    }
  }
}

std::size_t App::ActiveRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& st) {
    return !st->finished && !st->dead;
  }));
}

void App::ResumeRoutines(bool end_of_frame) {
  in_end_pass_ = end_of_frame;
  size_t n = routines_.size();
  // Waits on other routines (WaitForAny/All) are tested in a second pass, after those ran.
  for (int pass = 0; pass < 2; ++pass)
  for (size_t i = 0; i < n; ++i) {
    RoutineState& st = *routines_[i];
    if (st.finished || st.dead || st.running || !st.root) continue;
    const detail::Wait& w = st.wait;
    if (w.afterOthers != (pass == 1)) continue;
    bool ready = false;
    if (end_of_frame) {
      ready = w.kind == WaitKind::EndOfFrame && (w.frame < time_.frame || !st.late);
    } else {
      if (w.kind == WaitKind::EndOfFrame || w.frame >= time_.frame) continue;
      switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = static_cast<double>(time_.time) + kTimeSlack >= w.until; break;
        case WaitKind::SecondsRealtime: ready = static_cast<double>(time_.realtime) + kTimeSlack >= w.until; break;
        case WaitKind::Until: {
          try {
            ready = !w.done || w.done();
          } catch (const std::exception& e) {
            LogError(ConditionOf(st) + ": " + e.what());
            st.dead = true;
            AfterResume(st);
            continue;
          } catch (...) {
            LogError("unknown " + ConditionOf(st));
            st.dead = true;
            AfterResume(st);
            continue;
          }
          break;
        }
        case WaitKind::EndOfFrame: break;
      }
    }
    if (ready) ResumeState(st);
  }
  in_end_pass_ = false;
}

// ---- the frame ----------------------------------------------------------------------------

void App::RunStarts() {
  // Only a behaviour whose OnEnable ran can need its Start; none did since the last pass.
  if (!starts_possible_) return;
  starts_possible_ = false;
  // In creation order over those marked; one enabled by a Start further on starts in this
  // pass, one made during it waits for the next.
  const size_t n = behaviours_.size();
  for (size_t w = 0; w * 64 < n; ++w) {
    for (std::uint64_t word = to_start_[w]; word != 0;) {
      const auto at = w * 64 + static_cast<size_t>(std::countr_zero(word));
      if (at >= n) break;
      SetBit(to_start_, at, false);
      Behaviour* b = behaviours_[at];
      if (b != nullptr && !b->started_ && b->enable_called_ && !b->destroying_) {
        b->started_ = true;
        SyncHooks(*b);
        Guard(*b, "Start", [&] { b->Start(); });
      }
      word = to_start_[w] & ~((std::uint64_t{2} << (at % 64)) - 1);
    }
  }
}

void App::RunUpdates(int which) {
  static const char* kNames[] = {"Update", "LateUpdate", "FixedUpdate"};
  const unsigned skip = Behaviour::kDefaultOf[which];
  std::vector<std::uint64_t>& bits = can_run_[which];
  // The walk goes in creation order over the behaviours marked as able to run when it gets
  // to them: one that leaves during the pass is not called, one that comes back ahead of the
  // walk is, behind it waits for the next pass. Behaviours made during the pass have not
  // started, so none of them is called before the next.
  for (size_t w = 0; w < bits.size(); ++w) {
    for (std::uint64_t word = bits[w]; word != 0;) {
      const auto at = w * 64 + static_cast<size_t>(std::countr_zero(word));
      Behaviour* b = behaviours_[at];
      if (b == nullptr || !b->started_ || !b->enable_called_ || b->destroying_ || (b->default_hooks_ & skip) != 0) {
        SetBit(bits, at, false);
      } else {
        Guard(*b, kNames[which], [&] {
          if (which == 0) b->Update();
          else if (which == 1) b->LateUpdate();
          else b->FixedUpdate();
        });
        // Found to be the default: it leaves for good (unless the hook destroyed its own
        // behaviour, which has left then).
        if (behaviours_[at] == b && (b->default_hooks_ & skip) != 0) SetBit(bits, at, false);
      }
      word = bits[w] & ~((std::uint64_t{2} << (at % 64)) - 1);
    }
  }
}

void App::Step(float dt) {
  if (dt < 0) dt = 0;
  float credited = std::min(dt, time_.maximum_delta);
  ++time_.frame;
  time_.unscaled_delta = credited;
  time_.delta = credited * time_.scale;
  time_.unscaled_time += credited;
  time_.realtime += dt;
  time_.time += time_.delta;

  for (auto& s : systems_) s->OnFrameStart();
  RunStarts();

  time_.fixed_accumulator += time_.delta;
  int steps = 0;
  float saved_delta = time_.delta;
  while (time_.fixed_accumulator >= time_.fixed_delta - 1e-6f && steps < time_.max_fixed_steps) {
    time_.fixed_accumulator -= time_.fixed_delta;
    ++steps;
    time_.delta = time_.fixed_delta;
    for (auto& s : systems_) s->OnBeforeFixedStep();
    RunUpdates(2);
    for (auto& s : systems_) s->OnFixedStep(time_.fixed_delta);
    for (auto& s : systems_) s->OnAfterFixedStep();
  }
  if (steps == time_.max_fixed_steps) time_.fixed_accumulator = 0;  // don't spiral
  time_.delta = saved_delta;

  RunStarts();
  RunUpdates(0);
  ResumeRoutines(false);
  for (auto& s : systems_) s->OnAnimate(time_.delta);
  RunUpdates(1);
  for (auto& s : systems_) s->OnDraw();
  ResumeRoutines(true);
  for (auto& s : systems_) s->OnFrameEnd();
  ProcessDestroys();
  SceneManager::Advance();
  if (SceneManager::LoadPending()) SceneManager::PerformPendingLoad();
  Compact();
}

void App::SetPaused(bool paused) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b == nullptr || !b->awoken_ || b->destroying_) continue;
    Guard(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
  }
  for (auto& h : pause_hooks_) h(paused);
}

void App::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b == nullptr || !b->awoken_ || b->destroying_) continue;
    Guard(*b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
  }
  for (auto& h : quit_hooks_) {
    try {
      h();
    } catch (const std::exception& e) {
      LogError(std::string("exception in a quit hook: ") + e.what());
    }
  }
}

void App::UnloadSceneObjects() {
  for (auto& s : systems_) s->OnSceneUnloading();
  // OnDestroy hooks may make new scene objects; those go with the scene too, so collect
  // again until none is left (a few rounds at most; a hook that keeps making them is logged).
  for (int round = 0;; ++round) {
    std::vector<GameObject*> roots;
    for (auto& o : objects_) {
      if (o && !o->destroying_ && o->transform().parent() == nullptr && o->scene_ != -1) roots.push_back(o.get());
    }
    if (roots.empty()) break;
    if (round == 8) {
      LogError("scene unload: OnDestroy hooks keep making new objects; " + std::to_string(roots.size()) +
               " of them stay");
      break;
    }
    for (GameObject* r : roots) {
      // A hook may already have destroyed a later root of the list.
      if (Object::Lookup(r->slot(), r->generation()) == r) Finalize(*r);
    }
  }
  pending_awake_.clear();
}

}  // namespace engine
