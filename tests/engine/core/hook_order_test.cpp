// The order in which a frame calls FixedUpdate, Update and LateUpdate while behaviours are
// switched off and on, their objects deactivated and reactivated, destroyed or made, before a
// frame and in the middle of a pass. The frame walks lists of the behaviours that can run;
// every case here must come out as a walk over every behaviour in creation order would have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/testing/runner.h"

namespace {

using engine::Behaviour;
using engine::GameObject;

// Actors append a short tag for their hook calls to one shared list, and the tests compare that
// list, joined into a string, with the calls they expect. Actions planted in an actor's hooks
// change the scene from inside a pass, and changes made between frames come from the test itself.
// A table of cases checks two frames after each change, and a churn test works out its expected
// calls from its own simple model. The list is reached through this pointer, and while it is null
// hooks still run but log nothing.
std::vector<std::string>* g_calls = nullptr;

// The calls the actors log while it lives.
struct CallLog {
  // Use one log at a time: a second one would take over the pointer, and its destructor would null
  // it while the first still lives.
  CallLog() { g_calls = &calls; }
  ~CallLog() { g_calls = nullptr; }
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;
  std::vector<std::string> calls;
};

// The first four values index an actor's `act` and `plain` arrays; kHooks is their size, so a new
// hook has to go before it.
enum Hook { kFixed, kUpdate, kLate, kStart, kHooks };

// Logs "<id>.<F|U|L|S>" for FixedUpdate, Update, LateUpdate and Start, and runs the action
// set for a hook once, from inside it. A hook marked plain calls the empty default instead,
// which tells the frame that the behaviour has no such hook.
class Actor : public Behaviour {
 public:
  explicit Actor(std::string id) : id_(std::move(id)) {}
  void FixedUpdate() override {
    // Run returns false just for a hook marked plain. The base method must then really be called,
    // as that call is what shows the frame the hook is empty.
    if (!Run(kFixed, "F")) Behaviour::FixedUpdate();
  }
  void Update() override {
    if (!Run(kUpdate, "U")) Behaviour::Update();
  }
  void LateUpdate() override {
    if (!Run(kLate, "L")) Behaviour::LateUpdate();
  }
  void Start() override { Run(kStart, "S"); }

  // One action per hook, used up by the call that runs it. An action planted before a frame
  // therefore does not repeat in the next one.
  std::array<std::function<void()>, kHooks> act;
  // The braces set all flags to false; without them the array would start with indeterminate
  // values.
  std::array<bool, kHooks> plain{};

 private:
  // The plain check comes first, so a plain hook neither logs nor uses up its action. The log
  // entry is written before the action runs, so calls that the action causes would be listed after
  // this one.
  bool Run(Hook hook, const char* tag) {
    if (plain[hook]) return false;
    if (g_calls != nullptr) g_calls->push_back(id_ + "." + tag);
    // The slot is emptied before the call and the function lives on in a local. An action may
    // therefore plant a new one for the same hook, which then waits for the next call.
    if (auto fn = std::exchange(act[hook], nullptr)) fn();
    return true;
  }
  std::string id_;
};

// The cast, in creation order: a, b, x (disabled from the start, never started), p on
// object P with c on its child C, d; l has no LateUpdate.
struct Cast {
  // Plain pointers that own nothing. Cases that destroy b, c or P leave theirs dangling, so
  // nothing may use them after that.
  Actor *a, *b, *x, *p, *c, *d, *l;
  GameObject *P, *C;
  // Stays null unless a case creates the extra actor "m".
  Actor* made = nullptr;
};

// The object and its actor share the id, so the names in the log are those in the scene. The order
// of calls to this function is the creation order that the expected strings rely on.
Actor* Make(const char* id, engine::Transform* parent = nullptr) {
  return GameObject::Create(id, parent)->AddComponent<Actor>(id);
}

using Action = std::function<void(Cast&)>;

// An action can change the cast at once, plant hooks that fire during the frame, or both. A null
// action leaves things as the frame before left them.
struct OrderCase {
  const char* name;
  Action before1;      // before the first frame
  const char* frame1;  // its calls, space separated; passes apart with " | " for reading
  Action before2;      // between the two frames
  const char* frame2;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const OrderCase& k, std::ostream* os) { *os << k.name; }

std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const auto& c : calls) out += (out.empty() ? "" : " ") + c;
  return out;
}

// Splitting at whitespace drops the bars and evens out spacing, so "a.F | a.U" becomes "a.F a.U".
// The bars check nothing; the letter after the dot is what tells the passes apart.
std::string Normalised(const char* expected) {
  std::istringstream in(expected);
  std::vector<std::string> words;
  for (std::string w; in >> w;) {
    if (w != "|") words.push_back(w);
  }
  return Joined(words);
}

class HookOrder : public ::testing::TestWithParam<OrderCase> {
 protected:
  void SetUp() override {
    // One fixed step a frame, so each frame has one FixedUpdate pass.
    run.app().time().fixed_delta = run.frameStep();
    cast.a = Make("a");
    cast.b = Make("b");
    cast.x = Make("x");
    // Disabled before any step has run, so its Start is still owed. Cases that enable it later
    // expect "x.S" ahead of the passes.
    cast.x->enabled(false);
    cast.p = Make("p");
    cast.P = &cast.p->gameObject();
    cast.c = Make("c", &cast.P->transform());
    cast.C = &cast.c->gameObject();
    cast.d = Make("d");
    cast.l = Make("l");
    // Set before the steps below, so the empty default is met during them and "l.L" appears in no
    // expected string.
    cast.l->plain[kLate] = true;
    run.Step(2);  // started, and l's missing LateUpdate known
  }

  // The log is cleared before the action, so it holds just what the action and this one step call,
  // with nothing from the set-up or the previous frame.
  std::string Frame(const Action& before) {
    log.calls.clear();
    if (before) before(cast);
    run.Step();
    return Joined(log.calls);
  }

  // Declared before the runner and so destroyed after it: the pointer to the log stays valid for
  // as long as the runner exists.
  CallLog log;
  engine::testing::Runner run;
  Cast cast{};
};

TEST_P(HookOrder, CallsComeInCreationOrderOfWhatCanRun) {
  const OrderCase& k = GetParam();
  // The second frame continues from the state the first one left. EXPECT rather than ASSERT lets
  // it be compared even when the first differs.
  EXPECT_EQ(Frame(k.before1), Normalised(k.frame1)) << "first frame";
  EXPECT_EQ(Frame(k.before2), Normalised(k.frame2)) << "second frame";
}

// The undisturbed frame has 6 + 6 + 5 calls: x is disabled, and l drops out of the last pass.
constexpr const char* kAll =
    "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L";

// The nested lambdas capture `s` by reference, which refers to the fixture's cast and not to the
// outer lambda's parameter. They can therefore still run during the step, after the outer lambda
// has returned.
const OrderCase kCases[] = {
    {"Untouched", nullptr, kAll, nullptr, kAll},
    {"DisabledThenEnabledTakesItsPlaceAgain", [](Cast& s) { s.b->enabled(false); },
     "a.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L p.L c.L d.L",
     [](Cast& s) { s.b->enabled(true); }, kAll},
    {"TheLastOneDisabledThenEnabled", [](Cast& s) { s.l->enabled(false); },
     "a.F b.F p.F c.F d.F | a.U b.U p.U c.U d.U | a.L b.L p.L c.L d.L",
     [](Cast& s) { s.l->enabled(true); }, kAll},
    {"ParentDeactivatedThenActivated", [](Cast& s) { s.P->SetActive(false); },
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L", [](Cast& s) { s.P->SetActive(true); }, kAll},
    {"ChildDeactivatedThenActivated", [](Cast& s) { s.C->SetActive(false); },
     "a.F b.F p.F d.F l.F | a.U b.U p.U d.U l.U | a.L b.L p.L d.L",
     [](Cast& s) { s.C->SetActive(true); }, kAll},
    {"ChildDisabledUnderADeactivatedParentStaysOut",
     [](Cast& s) {
       s.P->SetActive(false);
       // Now c is held out by two causes. Activating P lifts one of them, so p comes back and c
       // does not.
       s.c->enabled(false);
     },
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L", [](Cast& s) { s.P->SetActive(true); },
     "a.F b.F p.F d.F l.F | a.U b.U p.U d.U l.U | a.L b.L p.L d.L"},
    {"EnabledForTheFirstTimeStartsThenRunsInItsPlace", [](Cast& s) { s.x->enabled(true); },
     "x.S | a.F b.F x.F p.F c.F d.F l.F | a.U b.U x.U p.U c.U d.U l.U | a.L b.L x.L p.L c.L d.L",
     nullptr, "a.F b.F x.F p.F c.F d.F l.F | a.U b.U x.U p.U c.U d.U l.U | a.L b.L x.L p.L c.L d.L"},
    {"SeveralOutThenBackInReverseOrder",
     [](Cast& s) {
       s.a->enabled(false);
       s.c->enabled(false);
       s.d->enabled(false);
     },
     "b.F p.F l.F | b.U p.U l.U | b.L p.L",
     [](Cast& s) {
       // Enabled as d, c, a, yet expected as a, c, d: the place comes from creation, not from the
       // order of return.
       s.d->enabled(true);
       s.c->enabled(true);
       s.a->enabled(true);
     },
     kAll},
    {"OffAndOnAgainBeforeTheFrame",
     [](Cast& s) {
       // Both pairs cancel out before the frame, so each behaviour must be called once per pass,
       // neither lost nor listed twice.
       s.b->enabled(false);
       s.b->enabled(true);
       s.P->SetActive(false);
       s.P->SetActive(true);
     },
     kAll, nullptr, kAll},

    // Changes from inside a pass.
    {"DisabledLaterInThePassIsNotCalled",
     [](Cast& s) { s.a->act[kUpdate] = [&s] { s.d->enabled(false); }; }, "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U l.U | a.L b.L p.L c.L",
     [](Cast& s) { s.d->enabled(true); }, kAll},
    {"DisabledAfterItsTurnMissesTheLaterPasses",
     [](Cast& s) { s.d->act[kUpdate] = [&s] { s.a->enabled(false); }; },
     "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | b.L p.L c.L d.L", nullptr,
     "b.F p.F c.F d.F l.F | b.U p.U c.U d.U l.U | b.L p.L c.L d.L"},
    {"OffAndOnWithinThePassBeforeItsTurnIsCalled",
     [](Cast& s) {
       // a runs before b, and b before c, so c is off and on again by the time its turn comes and
       // keeps its Update.
       s.a->act[kUpdate] = [&s] { s.c->enabled(false); };
       s.b->act[kUpdate] = [&s] { s.c->enabled(true); };
     },
     kAll, nullptr, kAll},
    {"EnabledAheadOfTheWalkIsCalledInThatPass", [](Cast& s) {
       s.d->enabled(false);
       s.b->act[kUpdate] = [&s] { s.d->enabled(true); };
     },
     "a.F b.F p.F c.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L", nullptr, kAll},
    {"EnabledBehindTheWalkWaitsForTheNextPass",
     [](Cast& s) {
       s.a->enabled(false);
       // By d's turn the FixedUpdate walk has passed a's place, so a has no F in this frame but
       // leads the Update pass.
       s.d->act[kFixed] = [&s] { s.a->enabled(true); };
     },
     "b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L", nullptr, kAll},
    {"SeveralEnabledAheadOfTheWalkInOneHook",
     [](Cast& s) {
       s.b->enabled(false);
       s.c->enabled(false);
       s.l->enabled(false);
       // All three lie ahead of a and are enabled last to first, so the walk has to take them in
       // creation order while still under way.
       s.a->act[kUpdate] = [&s] {
         s.l->enabled(true);
         s.c->enabled(true);
         s.b->enabled(true);
       };
     },
     "a.F p.F d.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L", nullptr, kAll},
    {"EnabledAheadThenDisabledAgainBeforeItsTurn",
     [](Cast& s) {
       s.c->enabled(false);
       s.a->act[kUpdate] = [&s] { s.c->enabled(true); };
       s.b->act[kUpdate] = [&s] { s.c->enabled(false); };
     },
     "a.F b.F p.F d.F l.F | a.U b.U p.U d.U l.U | a.L b.L p.L d.L", nullptr,
     "a.F b.F p.F d.F l.F | a.U b.U p.U d.U l.U | a.L b.L p.L d.L"},
    {"OutLongEnoughToBeDroppedThenBackFromAHook",
     [](Cast& s) {
       // A whole frame runs with a alone, so the others have been out for all three passes before
       // a's Update brings back d and l.
       s.b->enabled(false);
       s.P->SetActive(false);
       s.d->enabled(false);
       s.l->enabled(false);
     },
     "a.F | a.U | a.L",
     [](Cast& s) {
       s.a->act[kUpdate] = [&s] {
         s.l->enabled(true);
         s.d->enabled(true);
       };
     },
     "a.F | a.U d.U l.U | a.L d.L"},
    {"ParentActivatedDuringThePass",
     [](Cast& s) {
       s.P->SetActive(false);
       // p and c come after b, so they get LateUpdate in this same pass although they missed the
       // two earlier ones.
       s.b->act[kLate] = [&s] { s.P->SetActive(true); };
     },
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L p.L c.L d.L", nullptr, kAll},
    {"ParentDeactivatedInFixedUpdateAndActivatedInUpdate",
     [](Cast& s) {
       s.a->act[kFixed] = [&s] { s.P->SetActive(false); };
       s.b->act[kUpdate] = [&s] { s.P->SetActive(true); };
     },
     "a.F b.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L", nullptr, kAll},
    {"ItsOwnObjectDeactivatedAndActivatedInItsHook",
     [](Cast& s) {
       s.p->act[kUpdate] = [&s] {
         s.P->SetActive(false);
         s.P->SetActive(true);
       };
     },
     kAll, nullptr, kAll},
    {"StartedDuringAPassWaitsForTheNextFrame",
     [](Cast& s) { s.a->act[kUpdate] = [&s] { s.x->enabled(true); }; }, kAll, nullptr,
     "x.S | a.F b.F x.F p.F c.F d.F l.F | a.U b.U x.U p.U c.U d.U l.U | a.L b.L x.L p.L c.L d.L"},
    {"StartThatSwitchesOthers",
     [](Cast& s) {
       s.x->enabled(true);
       // Start runs ahead of the passes, so b and x miss the whole frame. When x is enabled again
       // the second frame has no "x.S", since Start is not repeated.
       s.x->act[kStart] = [&s] {
         s.b->enabled(false);
         s.x->enabled(false);
       };
     },
     "x.S | a.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L p.L c.L d.L",
     [](Cast& s) {
       s.b->enabled(true);
       s.x->enabled(true);
     },
     "a.F b.F x.F p.F c.F d.F l.F | a.U b.U x.U p.U c.U d.U l.U | a.L b.L x.L p.L c.L d.L"},

    // Destroyed and made.
    {"DestroyedBeforeTheFrame", [](Cast& s) { engine::DestroyImmediate(s.P); },
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L", nullptr,
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L"},
    {"DestroyedNowLaterInThePass",
     [](Cast& s) { s.b->act[kUpdate] = [&s] { engine::DestroyImmediate(s.P); }; },
     "a.F b.F p.F c.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L", nullptr,
     "a.F b.F d.F l.F | a.U b.U d.U l.U | a.L b.L d.L"},
    {"DestroyedNowAfterItsTurn",
     [](Cast& s) { s.d->act[kUpdate] = [&s] { engine::DestroyImmediate(&s.b->gameObject()); }; },
     "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L p.L c.L d.L", nullptr,
     "a.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L p.L c.L d.L"},
    {"DestroyedAtTheFrameEndRunsThroughThatFrame",
     [](Cast& s) { s.a->act[kUpdate] = [&s] { engine::Destroy(&s.c->gameObject()); }; }, kAll, nullptr,
     "a.F b.F p.F d.F l.F | a.U b.U p.U d.U l.U | a.L b.L p.L d.L"},
    {"DisabledThenDestroyed",
     [](Cast& s) {
       s.b->enabled(false);
       // This destroys the behaviour itself, not its object, at a time when it is already switched
       // off.
       engine::DestroyImmediate(s.b);
     },
     "a.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L p.L c.L d.L", nullptr,
     "a.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L p.L c.L d.L"},
    {"MadeDuringAPassStartsNextFrameLast",
     [](Cast& s) { s.b->act[kUpdate] = [&s] { s.made = Make("m"); }; }, kAll, nullptr,
     "m.S | a.F b.F p.F c.F d.F l.F m.F | a.U b.U p.U c.U d.U l.U m.U | a.L b.L p.L c.L d.L m.L"},
    {"MadeAndDisabledThenEnabledWhileOthersCameBack",
     [](Cast& s) {
       s.made = Make("m");
       s.b->enabled(false);
     },
     "m.S | a.F p.F c.F d.F l.F m.F | a.U p.U c.U d.U l.U m.U | a.L p.L c.L d.L m.L",
     [](Cast& s) {
       // m goes out, b returns, then m returns. m was created last, so it still ends each pass.
       s.made->enabled(false);
       s.b->enabled(true);
       s.made->enabled(true);
     },
     "a.F b.F p.F c.F d.F l.F m.F | a.U b.U p.U c.U d.U l.U m.U | a.L b.L p.L c.L d.L m.L"},

    // Hooks found to be the empty default.
    {"FoundToBeTheDefaultInItsPass", [](Cast& s) { s.b->plain[kUpdate] = true; },
     "a.F b.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L",
     [](Cast& s) { s.b->plain[kUpdate] = false; },
     "a.F b.F p.F c.F d.F l.F | a.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L"},
    {"TheDefaultStaysOutAfterOffAndOn",
     [](Cast& s) {
       s.b->plain[kFixed] = true;
       s.l->enabled(false);
     },
     "a.F p.F c.F d.F | a.U b.U p.U c.U d.U | a.L b.L p.L c.L d.L",
     [](Cast& s) {
       // The flag is cleared, yet "b.F" stays missing in the second frame: a hook once found empty
       // is left out, and switching the behaviour off and on does not bring it back.
       s.b->plain[kFixed] = false;
       s.b->enabled(false);
       s.b->enabled(true);
       s.l->enabled(true);
       s.P->SetActive(false);
       s.P->SetActive(true);
     },
     "a.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L c.L d.L"},
    {"TheDefaultFoundWhileItsObjectWasSwitched",
     [](Cast& s) {
       s.c->plain[kLate] = true;
       // a runs first, so P goes off and on before the walk reaches p and c. c's flag stays set
       // and "c.L" can't appear in either frame; what is checked is that the other calls, "p.L"
       // among them, keep their places.
       s.a->act[kLate] = [&s] {
         s.P->SetActive(false);
         s.P->SetActive(true);
       };
     },
     "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L d.L", nullptr,
     "a.F b.F p.F c.F d.F l.F | a.U b.U p.U c.U d.U l.U | a.L b.L p.L d.L"},
};

// kCases is defined above in the same source file, so it is already initialised when ValuesIn
// copies it.
INSTANTIATE_TEST_SUITE_P(Cases, HookOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "n<i>.<tag>", built in steps (GCC 12 warns wrongly on a chain of + here).
std::string Called(int i, const char* tag) {
  // An empty tag gives the bare id, "n3", and a tag gives the log form, "n3.U". Both must match
  // what Actor::Run builds.
  std::string s = "n";
  s += std::to_string(i);
  if (*tag != 0) {
    s += '.';
    s += tag;
  }
  return s;
}

// Many behaviours switched off and on, frame after frame, in a pattern that keeps changing:
// every frame's calls must be those of the behaviours then able to run, in creation order.
TEST(HookOrderChurn, ManySwitchedEveryFrameKeepCreationOrder) {
  // The runner is declared before the log here, so it outlives it; actors logging during its
  // teardown would find the null pointer and skip the log.
  engine::testing::Runner run;
  run.app().time().fixed_delta = run.frameStep();
  CallLog log;
  constexpr int kCount = 40;
  std::vector<Actor*> actors;
  for (int i = 0; i < kCount; ++i) {
    // Every fourth one sits under a parent of its own, switched as a whole.
    engine::Transform* under = nullptr;
    // The parent has no actor, so it adds no calls. With 40 actors, the 10 at index 3, 7, ... 39
    // get one.
    if (i % 4 == 3) under = &GameObject::Create("parent")->transform();
    actors.push_back(Make(Called(i, "").c_str(), under));
  }
  // All actors are started here while enabled, so no "S" can turn up in the frames compared below.
  run.Step();
  std::uint32_t seed = 7;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same sequence on each
    // run. The higher bits are used because the low bits of such a generator repeat quickly. The
    // first call makes the seed 1025555898; shifted right by 16 that is 15648, and modulo 40 it
    // picks actor 8.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 16) % kCount);
  };
  for (int frame = 0; frame < 80; ++frame) {
    for (int k = 0; k < 6; ++k) {
      Actor* who = actors[static_cast<size_t>(next())];
      // Rounds 0, 2 and 4 flip the behaviour, rounds 1, 3 and 5 its object or parent. The same
      // actor may come up twice and be back where it was.
      if (k % 2 == 0) {
        who->enabled(!who->enabled());
      } else {
        engine::Transform* up = who->transform().parent();
        GameObject& g = up != nullptr ? up->gameObject() : who->gameObject();
        // Flips the object's own flag.
        g.SetActive(!g.activeSelf());
      }
    }
    // One of them switches another from inside its Update, ahead of the walk or behind it.
    const int actor = next(), target = next();
    Actor* switched = actors[static_cast<size_t>(target)];
    // Target and actor can be the same, in which case the actor switches itself off during its own
    // Update.
    actors[static_cast<size_t>(actor)]->act[kUpdate] = [switched] { switched->enabled(!switched->enabled()); };

    // What a walk over every behaviour calls.
    std::vector<bool> before(kCount), after(kCount);
    for (int i = 0; i < kCount; ++i) before[static_cast<size_t>(i)] = actors[static_cast<size_t>(i)]->isActiveAndEnabled();
    after = before;
    const bool acts = before[static_cast<size_t>(actor)];
    // This runs before the step, so the flag is still the old one and is negated to predict the
    // new one. A disabled target on an inactive object stays out even once enabled. If the actor
    // can't run, its action doesn't fire and `after` stays equal to `before`.
    if (acts) after[static_cast<size_t>(target)] = !switched->enabled() && switched->gameObject().activeInHierarchy();
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
      // The switch happens in Update, so FixedUpdate sees the old state throughout.
      if (before[static_cast<size_t>(i)]) expected.push_back(Called(i, "F"));
    }
    for (int i = 0; i < kCount; ++i) {
      // Places up to and including the actor's were walked before the switch, later ones after it.
      // With actor 5, switching off 9 removes "n9.U", while switching on 2 comes too late for
      // "n2.U" and first shows as "n2.L".
      if ((i > actor ? after : before)[static_cast<size_t>(i)]) expected.push_back(Called(i, "U"));
    }
    for (int i = 0; i < kCount; ++i) {
      if (after[static_cast<size_t>(i)]) expected.push_back(Called(i, "L"));
    }

    log.calls.clear();
    run.Step();
    // A leftover action would fire in some later frame whose expected calls don't allow for it.
    actors[static_cast<size_t>(actor)]->act[kUpdate] = nullptr;  // when it did not run
    ASSERT_EQ(Joined(log.calls), Joined(expected)) << "frame " << frame;
  }
}

}  // namespace
