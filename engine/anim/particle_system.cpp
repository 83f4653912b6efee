/*
 * Births particles from a shape, ages and moves them, and drops them when their lifetime ends.
 * Enabling adds the emitter to the current AnimationSystem and may call Play; a Simulate step then
 * updates the live particles first and emits new ones afterwards. Bursts and the steady rate need
 * emitting_, while playing_ keeps the simulation going until the last particle has died.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

// Copies the settings only: particles, clock and system_ keep their defaults, so the copy starts
// empty and registers itself when enabled.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      useUnscaledTime(other.useUnscaledTime),
      randomSeed(other.randomSeed) {}

ParticleSystem::~ParticleSystem() { Unregister(); }

// Comparing with the current system avoids calling through a pointer to one that has been
// replaced. Clearing system_ makes a second call do nothing.
void ParticleSystem::Unregister() {
  if (system_ != nullptr) {
    if (AnimationSystem::Current() == system_) system_->Remove(this);
    system_ = nullptr;
  }
}

void ParticleSystem::OnEnable() {
  if (AnimationSystem* s = AnimationSystem::Current()) {
    s->Add(this);
    system_ = s;
  } else {
    AnimationSystem::WarnMissing();
  }
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Unregister(); }

// Zero marks an unseeded generator; xorshift would stay at zero for ever, so a zero randomSeed
// becomes 1.
float ParticleSystem::Random01() {
  // xorshift32: small, fast and the same on every machine.
  if (rng_ == 0) rng_ = randomSeed == 0 ? 1u : randomSeed;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

float ParticleSystem::Between(float lo, float hi) { return hi > lo ? lo + (hi - lo) * Random01() : lo; }

void ParticleSystem::Play() {
  // Only a fresh start resets the clock and generator, so a replay begins with the same random
  // sequence.
  if (!playing_) {
    time_ = 0;
    rate_carry_ = 0;
    rng_ = 0;
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) {
    particles_.clear();
    playing_ = false;
  }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return main.simulationSpace == Space::Local ? transform().TransformPoint(p.position) : p.position;
}

void ParticleSystem::Emit(int count) {
  // With maxParticles 1000 and 990 alive, a request for 30 makes 10.
  const int room = std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  for (int n = 0; n < count; ++n) {
    Particle p;
    Vector3 dir;
    Vector3 offset;
    switch (shape.shape) {
      case Shape::Point:
        dir = shape.direction.magnitude() > 0 ? shape.direction.normalized() : Vector3::up();
        break;
      case Shape::Circle: {
        const float a = Random01() * 6.2831853f;
        dir = {std::cos(a), std::sin(a), 0};
        // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the area.
        offset = dir * (shape.radius * std::sqrt(Random01()));
        break;
      }
      case Shape::Sphere: {
        // Uniform direction: z in [-1, 1] and an angle round it.
        const float z = Between(-1, 1);
        const float a = Random01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        offset = dir * (shape.radius * std::cbrt(Random01()));
        break;
      }
      case Shape::Box:
        offset = {Between(-0.5f, 0.5f), Between(-0.5f, 0.5f), Between(-0.5f, 0.5f)};
        dir = shape.direction.magnitude() > 0 ? shape.direction.normalized() : Vector3::up();
        break;
    }
    offset = Vector3::Scale(offset, shape.scale) + shape.position;
    p.position = offset;
    p.velocity = dir * Between(main.startSpeed, main.startSpeedMax);
    // World particles are converted once, at birth, and then no longer follow the emitter; local
    // ones are converted by WorldPosition on demand.
    if (main.simulationSpace == Space::World) {
      p.position = transform().TransformPoint(offset);
      p.velocity = transform().TransformDirection(p.velocity);
    }
    p.lifetime = std::max(0.001f, Between(main.startLifetime, main.startLifetimeMax));
    p.startSize = Between(main.startSize, main.startSizeMax);
    p.startColor = main.startColor;
    p.size = p.startSize;
    p.color = p.startColor * (colorOverLifetime.enabled ? colorOverLifetime.start : Color::white());
    particles_.push_back(p);
  }
  // Lets Emit work without Play: Simulate ages these particles although emitting_ is unset.
  playing_ = true;
}

void ParticleSystem::Simulate(float dt) {
  if (!playing_ || !(dt > 0)) return;
  // Age and move the live particles.
  const Vector3 gravity = Vector3{0, -9.81f, 0} * main.gravityModifier;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    p.color = p.startColor;
    if (colorOverLifetime.enabled) p.color = p.startColor * Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, life);
    p.size = p.startSize * (sizeOverLifetime.enabled && !sizeOverLifetime.size.empty() ? sizeOverLifetime.size.Evaluate(life) : 1.0f);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    const float duration = std::max(0.01f, main.duration);
    const float from = time_;
    const float to = time_ + dt;
    // Bursts whose time falls in (from, to], once per cycle when looping; a burst at 0 fires
    // as the emitter starts.
    for (const Burst& b : emission.bursts) {
      if (!emission.enabled) break;
      if (main.loop) {
        // With duration 5, a step from 4.9 to 5.1 begins at k = 0; k = 1 puts a burst of time 0 at
        // 5, inside the step.
        for (float k = std::floor(from / duration); k * duration <= to; k += 1) {
          const float at = k * duration + b.time;
          if ((at > from || (from == 0 && at == 0)) && at <= to) Emit(b.count);
        }
      } else if ((b.time > from || (from == 0 && b.time == 0)) && b.time <= to && b.time <= duration) {
        Emit(b.count);
      }
    }
    if (emission.enabled && emission.rateOverTime > 0) {
      // The carry keeps fractions between steps: rate 10 and dt 0.016 add 0.16, so the seventh
      // step reaches 1.12, emits one and keeps 0.12.
      rate_carry_ += emission.rateOverTime * dt;
      const int n = static_cast<int>(rate_carry_);
      rate_carry_ -= static_cast<float>(n);
      Emit(n);
    }
    time_ = to;
    if (!main.loop && time_ >= duration) emitting_ = false;
    else if (main.loop && time_ >= duration) time_ = std::fmod(time_, duration);
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
