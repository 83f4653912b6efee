#pragma once
// The synthesiser: turns a sound recipe (JSON) into a 44.1 kHz 16-bit stereo clip.
// Recipes are small programs of oscillators with envelopes, note sequences in beats,
// pitch sweeps, a one-pole low-pass and an echo. Rendering is deterministic: noise comes
// from a generator seeded by the clip's name, never from the game's random stream.
//
// Recipe (every field but "name" and a voice's "wave" is optional):
//   { "name": "SE_BubbleShoot", "tempo": 120, "beats": 8 | "duration": 0.4, "loop": false,
//     "gain": 1, "lowpass": 9000, "echo": {"delay": 0.12, "feedback": 0.3, "mix": 0.25},
//     "voices": [ {
//        "wave": "sine|square|triangle|saw|noise", "gain": 0.5, "pan": 0, "duty": 0.5,
//        "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.7, "release": 0.05},
//        "octave": 0, "transpose": 0, "detune": 0, "sweep": 1, "lowpass": 12000,
//        "vibrato": {"rate": 5, "depth": 0.1},
//        sequence:  "notes": "C5:0.5 E5 G5:2 R C4+E4+G4:4 X:0.25", "start": 0, "repeat": 1,
//                   "gate": 0.9, "freq": 440 (pitch of X hits)
//        or a tone: "freq": 440, "at": 0, "length": 0.2 (seconds) } ] }
// Notes: a pitch (C4, F#5, Bb3), a chord of pitches joined by '+', R for a rest, X for a hit
// at the voice's "freq"; ":beats" gives the step length (default 1, fractions like 1/3 ok).
// "sweep" multiplies the pitch over each note (0.5 = one octave down by the note's end).
// A looping clip wraps release tails and echoes round to its start so it loops seamlessly.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"

namespace engine {

struct SynthOutcome {
  std::shared_ptr<AudioClip> clip;  // never null: a short silent clip when the recipe is bad
  bool ok = false;
  std::string error;                // why the recipe was refused
};

class Synthesizer final {
 public:
  static constexpr float kFallbackSeconds = 0.1f;
  static constexpr float kMaxSeconds = 60.0f;

  // Renders one recipe. A bad recipe is logged as an error and gives a silent clip named
  // after the recipe (or `fallback_name` when it has no usable name).
  static SynthOutcome Render(const nlohmann::json& recipe, std::string_view fallback_name = "");
  static SynthOutcome RenderText(std::string_view recipe_json, std::string_view fallback_name = "");

  // Frequency in Hz of a pitch name ("A4" = 440); nullopt-like 0 when unreadable.
  static double PitchToFrequency(std::string_view pitch);
};

}  // namespace engine
