// Plays stage after stage of the play scene on the headless runner, with the game's save
// store on a real file, until it is killed: some shots at random, then the stage ends (a
// clear, or the moves run out), the scene saves as it does after every play, and a round
// counter is saved beside it. After each save it prints "saved <round> <end>", so a script that
// kills it can check that no save it was told about is lost.
//
//   purrvale-killplay <store file> [seed]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"

namespace {

constexpr const char* kRoundKey = "killplay.round";

struct Play {
  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;

  engine::ScriptedInput& Input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }
  engine::Vector2 Screen(engine::Vector3 world) const {
    const engine::Vector3 s = gc->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  bool Open(int stage, std::uint64_t seed) {
    engine::testing::RunnerOptions options;
    options.seed = seed;
    gc = nullptr;
    run.reset();
    run = std::make_unique<engine::testing::Runner>(options);
    run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run->app().AddSystem(std::make_unique<engine::UiSystem>());
    run->app().AddSystem(
        std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
    run->SetScenes({{"Main", [] {}}, {"Title", [] {}}, {"Game", BuildGameScene}, {"StageSelect", [] {}}});
    GameController::StageNumber = stage;
    GameController::CycleMode = false;
    GameController::ClearFlg = GameController::GameOverFlg = GameController::EndFlg = false;
    run->LoadScene("Game");
    run->Step();
    gc = GameSceneController();
    if (gc == nullptr) return false;
    if (!run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; })) return false;
    return run->StepUntil(240, [&] { return gc->shootChangeTimer < 0 && !gc->shootChangeFlg; });
  }

  // Aims from just above the launcher at `target` and lets go; steps until it has landed.
  void Shoot(engine::Vector3 target) {
    const engine::Vector3 shooter = gc->shootBubble->transform().position();
    Input().Press(Screen(shooter + engine::Vector3{0, 0.5f, 0}));
    run->Step();
    Input().Move(Screen(target));
    run->Step(3);
    Input().Release(Screen(target));
    run->Step();
    run->StepUntil(600, [&] { return !gc->shootFlg; });
    run->StepUntil(240, [&] { return GameController::EndFlg || (gc->shootChangeTimer < 0 && !gc->shootChangeFlg); });
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <store file> [seed]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path file = argv[1];
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (std::getenv("PURRVALE_LOG") == nullptr) engine::SetLogLevel(engine::LogLevel::Error);
  std::mt19937_64 random(seed);

  Play play;
  for (std::uint64_t n = 0;; ++n) {
    // The runner installs a store of its own; ours, on the real file, goes in over it.
    play.Open(1 + static_cast<int>(n % 20), seed + n);
    engine::KeyValueStore store;
    if (!store.Open(file)) {
      std::fprintf(stderr, "killplay: cannot open %s\n", file.c_str());
      return 1;
    }
    engine::Prefs::Install(&store);
    if (play.gc == nullptr) {
      std::fprintf(stderr, "killplay: the play scene did not open\n");
      return 1;
    }
    const int round = engine::Prefs::GetInt(kRoundKey, 0) + 1;
    std::uniform_real_distribution<float> x(-2.4f, 2.4f), y(1.0f, 4.5f);
    const bool clear = random() % 2 == 0;
    const int shots = 1 + static_cast<int>(random() % 4);
    for (int shot = 0; shot < shots && !GameController::EndFlg; ++shot) {
      play.Shoot({x(random), y(random), 0});
    }
    if (!clear && !GameController::EndFlg) {
      // The last move goes: the continue offer comes up, is passed by, and the failure
      // and its save follow.
      play.gc->moves = 1;
      play.Shoot({x(random), y(random), 0});
      play.run->StepUntil(600, [&] { return play.gc->continueDialog && play.gc->continueDialog->activeSelf(); });
      if (!GameController::EndFlg) play.gc->GameOverDialogSet();
      play.run->StepUntil(600, [] { return GameController::EndFlg; });
    }
    if (clear && !GameController::EndFlg) {
      // The stage's target met on this turn: the clear and its save follow.
      play.gc->clearColorCount = play.gc->clearColorMax;
      play.gc->clearDropCount = play.gc->clearDropMax;
      play.gc->BubbleHitCall();
    }
    play.run->StepUntil(600, [] { return GameController::ClearFlg || GameController::EndFlg; });
    play.run->Step(30);
    engine::Prefs::SetInt(kRoundKey, round);
    engine::Prefs::SetString("killplay.last", "round " + std::to_string(round) + " stage " +
                                                  std::to_string(GameController::StageNumber));
    if (engine::Prefs::Save()) {
      std::printf("saved %d %s\n", round,
                  GameController::ClearFlg ? "clear" : GameController::EndFlg ? "failed" : "unfinished");
      std::fflush(stdout);
    }
    engine::Prefs::Install(nullptr);
    store.Close();
  }
}
