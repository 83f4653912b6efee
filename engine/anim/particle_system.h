#pragma once
// A small particle emitter, for presentation only: bursts and a steady rate, lifetime,
// speed, gravity, colour and size over life. Its randomness comes from a generator of its
// own, so effects never shift the game's seeded random stream. A ParticleSystemRenderer on
// the same object draws the live particles.

#include <cstdint>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class AnimationSystem;

class ParticleSystem final : public Behaviour {
 public:
  enum class Shape { Point, Circle, Sphere, Box };
  enum class Space { Local, World };

  struct Particle {
    Vector3 position;  // in the emitter's space (see main.simulationSpace)
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor = Color::white();
    float size = 1;              // now, after size over life
    Color color = Color::white();  // now, after colour over life
  };
  struct Burst {
    float time = 0;
    int count = 10;
  };
  struct MainModule {
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startLifetimeMax = -1;  // above startLifetime: a random lifetime in between
    float startSpeed = 5;
    float startSpeedMax = -1;
    float startSize = 1;
    float startSizeMax = -1;
    Color startColor = Color::white();
    float gravityModifier = 0;  // times 9.81 units/s² downwards
    int maxParticles = 1000;
    Space simulationSpace = Space::Local;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
  };
  struct ShapeModule {
    Shape shape = Shape::Point;
    float radius = 1;
    Vector3 position;            // offset of the shape
    Vector3 scale{1, 1, 1};
    Vector3 direction{0, 1, 0};  // Point emits along this; the other shapes outwards
  };
  struct ColorOverLifetime {
    bool enabled = false;
    Color start = Color::white();  // multiplies startColor at birth ...
    Color end = Color::white();    // ... and at death
  };
  struct SizeOverLifetime {
    bool enabled = false;
    AnimationCurve size;  // multiplier over normalised age 0..1
  };

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;
  ENGINE_CLONEABLE(ParticleSystem)

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetime colorOverLifetime;
  SizeOverLifetime sizeOverLifetime;
  bool useUnscaledTime = false;
  std::uint32_t randomSeed = 0x5eed;

  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  Vector3 WorldPosition(const Particle& p) const;
  float time() const { return time_; }

  // Moves the simulation on (the animate phase calls this).
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  float Random01();
  float Between(float lo, float hi);
  void Unregister();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float rate_carry_ = 0;
  std::uint32_t rng_ = 0;
  AnimationSystem* system_ = nullptr;
};

}  // namespace engine
