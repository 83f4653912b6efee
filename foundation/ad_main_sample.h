#pragma once
// The advertisement library's sample screen, kept for reference: a log text, a spinning
// image and buttons that do nothing in the game. No code calls it.

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class AdMainSample {
 public:
  virtual ~AdMainSample() = default;

  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Text> _log;
  std::function<void()> _update;
  std::string _temp;

  // Runs the pending update and puts the latest message at the top of the log.
  void Update();
  // Turns the image 2 degrees about the axis facing the viewer.
  void Loading();
  void Load() {}
  void Show() {}
  // Flips `g` between active and inactive.
  void SwitchActive(engine::GameObject* g);
};

class AdCasualSample : public AdMainSample {
 public:
  void Start() {}
};
