#include "engine/audio/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

using nlohmann::json;
constexpr double kRate = AudioClip::kFrequency;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxVoices = 32;
constexpr std::size_t kMaxNotes = 4096;

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
  double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
};

struct Note {
  double start = 0;     // seconds
  double hold = 0;      // seconds before the release begins
  double freq = 0;      // Hz
};

struct Voice {
  Wave wave = Wave::Sine;
  double gain = 0.5, pan = 0, duty = 0.5, sweep = 1;
  double lowpass = 0;
  double vibrato_rate = 0, vibrato_depth = 0;
  Envelope env;
  std::vector<Note> notes;
  double end = 0;  // seconds: the end of the last step, rests included
  std::uint32_t seed = 1;
};

struct Recipe {
  std::string name;
  double tempo = 120;
  double length = 0;  // seconds; 0 = from the notes
  bool loop = false;
  double gain = 1;
  double lowpass = 0;
  double echo_delay = 0, echo_feedback = 0, echo_mix = 0;
  std::vector<Voice> voices;
};

double Num(const json& obj, const char* key, double fallback, double lo, double hi) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw RecipeError(std::string("\"") + key + "\" must be a number");
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    throw RecipeError(std::string("\"") + key + "\" is out of range (" + std::to_string(lo) +
                      " to " + std::to_string(hi) + ")");
  }
  return v;
}

std::uint32_t HashName(std::string_view s, std::uint32_t salt) {
  std::uint32_t h = 2166136261u ^ salt;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h == 0 ? 1 : h;
}

Wave ParseWave(const json& v) {
  auto it = v.find("wave");
  if (it == v.end() || !it->is_string()) throw RecipeError("a voice needs a \"wave\"");
  const auto& w = it->get_ref<const std::string&>();
  if (w == "sine") return Wave::Sine;
  if (w == "square") return Wave::Square;
  if (w == "triangle") return Wave::Triangle;
  if (w == "saw") return Wave::Saw;
  if (w == "noise") return Wave::Noise;
  throw RecipeError("unknown wave \"" + w + "\"");
}

double ParseBeats(std::string_view text) {
  auto parse = [](std::string_view t) {
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) throw RecipeError("bad note length \"" + std::string(t) + "\"");
    return v;
  };
  double beats;
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    const double den = parse(text.substr(slash + 1));
    if (den == 0) throw RecipeError("bad note length \"" + std::string(text) + "\"");
    beats = parse(text.substr(0, slash)) / den;
  } else {
    beats = parse(text);
  }
  if (!(beats > 0) || beats > 1024) throw RecipeError("bad note length \"" + std::string(text) + "\"");
  return beats;
}

void ParseSequence(const json& v, const Recipe& r, Voice& voice, double pitch_shift_ratio,
                   double hit_freq) {
  const auto& text = v["notes"];
  if (!text.is_string()) throw RecipeError("\"notes\" must be text");
  const double beat = 60.0 / r.tempo;
  const double gate = Num(v, "gate", 0.9, 0.01, 1.0);
  const int repeat = static_cast<int>(Num(v, "repeat", 1, 1, 256));
  const double start = Num(v, "start", 0, 0, 4096) * beat;
  const std::string& s = text.get_ref<const std::string&>();

  struct Step { std::vector<double> freqs; double beats; };
  std::vector<Step> steps;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '|')) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '|') ++j;
    std::string_view tok(s.data() + i, j - i);
    i = j;
    Step step{{}, 1.0};
    if (auto colon = tok.find(':'); colon != std::string_view::npos) {
      step.beats = ParseBeats(tok.substr(colon + 1));
      tok = tok.substr(0, colon);
    }
    if (tok != "R" && tok != "r") {
      std::size_t p = 0;
      while (p <= tok.size()) {
        std::size_t q = tok.find('+', p);
        if (q == std::string_view::npos) q = tok.size();
        std::string_view pitch = tok.substr(p, q - p);
        double f;
        if (pitch == "X" || pitch == "x") {
          if (!(hit_freq > 0)) throw RecipeError("X hits need the voice's \"freq\"");
          f = hit_freq;
        } else {
          f = Synthesizer::PitchToFrequency(pitch);
          if (f <= 0) throw RecipeError("unknown pitch \"" + std::string(pitch) + "\"");
        }
        step.freqs.push_back(f * pitch_shift_ratio);
        p = q + 1;
      }
    }
    steps.push_back(std::move(step));
    if (steps.size() > kMaxNotes) throw RecipeError("too many notes");
  }
  double t = start;
  for (int k = 0; k < repeat; ++k) {
    for (const Step& st : steps) {
      const double len = st.beats * beat;
      for (double f : st.freqs) voice.notes.push_back(Note{t, len * gate, f});
      t += len;
    }
    if (voice.notes.size() > kMaxNotes * 4) throw RecipeError("too many notes");
  }
  voice.end = t;
}

Recipe Parse(const json& j, std::string_view fallback_name) {
  if (!j.is_object()) throw RecipeError("a recipe must be an object");
  Recipe r;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) r.name = it->get<std::string>();
  if (r.name.empty()) r.name = std::string(fallback_name);
  if (r.name.empty()) throw RecipeError("a recipe needs a \"name\"");
  r.tempo = Num(j, "tempo", 120, 20, 400);
  r.gain = Num(j, "gain", 1, 0, 4);
  r.lowpass = Num(j, "lowpass", 0, 0, 22000);
  if (auto it = j.find("loop"); it != j.end()) {
    if (!it->is_boolean()) throw RecipeError("\"loop\" must be true or false");
    r.loop = it->get<bool>();
  }
  const double beats = Num(j, "beats", 0, 0, 4096);
  r.length = Num(j, "duration", beats * 60.0 / r.tempo, 0, Synthesizer::kMaxSeconds);
  if (r.length > Synthesizer::kMaxSeconds) throw RecipeError("the clip is too long");
  if (auto it = j.find("echo"); it != j.end()) {
    if (!it->is_object()) throw RecipeError("\"echo\" must be an object");
    r.echo_delay = Num(*it, "delay", 0.15, 0.005, 2);
    r.echo_feedback = Num(*it, "feedback", 0.3, 0, 0.9);
    r.echo_mix = Num(*it, "mix", 0.3, 0, 1);
  }
  auto vs = j.find("voices");
  if (vs == j.end() || !vs->is_array() || vs->empty()) throw RecipeError("a recipe needs \"voices\"");
  if (vs->size() > kMaxVoices) throw RecipeError("too many voices");
  std::uint32_t index = 0;
  for (const json& v : *vs) {
    if (!v.is_object()) throw RecipeError("a voice must be an object");
    Voice voice;
    voice.wave = ParseWave(v);
    voice.gain = Num(v, "gain", 0.5, 0, 4);
    voice.pan = Num(v, "pan", 0, -1, 1);
    voice.duty = Num(v, "duty", 0.5, 0.05, 0.95);
    voice.sweep = Num(v, "sweep", 1, 0.01, 100);
    voice.lowpass = Num(v, "lowpass", 0, 0, 22000);
    voice.seed = HashName(r.name, ++index);
    if (auto it = v.find("envelope"); it != v.end()) {
      if (!it->is_object()) throw RecipeError("\"envelope\" must be an object");
      voice.env.attack = Num(*it, "attack", voice.env.attack, 0, 10);
      voice.env.decay = Num(*it, "decay", voice.env.decay, 0, 10);
      voice.env.sustain = Num(*it, "sustain", voice.env.sustain, 0, 1);
      voice.env.release = Num(*it, "release", voice.env.release, 0, 10);
    }
    if (auto it = v.find("vibrato"); it != v.end()) {
      if (!it->is_object()) throw RecipeError("\"vibrato\" must be an object");
      voice.vibrato_rate = Num(*it, "rate", 5, 0, 50);
      voice.vibrato_depth = Num(*it, "depth", 0.1, 0, 12);
    }
    const double shift = std::pow(2.0, Num(v, "octave", 0, -6, 6) + Num(v, "transpose", 0, -48, 48) / 12.0 +
                                           Num(v, "detune", 0, -1200, 1200) / 1200.0);
    const double freq = Num(v, "freq", 0, 0, 20000);
    if (v.contains("notes")) {
      ParseSequence(v, r, voice, shift, freq);
    } else {
      if (!(freq > 0)) throw RecipeError("a tone needs \"freq\"");
      const double at = Num(v, "at", 0, 0, Synthesizer::kMaxSeconds);
      const double len = Num(v, "length", 0, 0, Synthesizer::kMaxSeconds);
      if (!(len > 0)) throw RecipeError("a tone needs a \"length\"");
      voice.notes.push_back(Note{at, len, freq * shift});
      voice.end = at + len;
    }
    r.voices.push_back(std::move(voice));
  }
  return r;
}

double EnvelopeAt(const Envelope& e, double t, double hold) {
  auto level = [&e](double x) {
    if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0;
    x -= e.attack;
    if (x < e.decay) return 1.0 - (1.0 - e.sustain) * (x / e.decay);
    return e.sustain;
  };
  if (t < hold) return level(t);
  if (e.release <= 0) return 0.0;
  const double r = (t - hold) / e.release;
  return r >= 1 ? 0.0 : level(hold) * (1.0 - r);
}

double OnePoleCoefficient(double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / kRate); }

// Runs a one-pole low-pass over `buf`; on a looping buffer the filter first runs over the end
// of the loop, so it has settled by the time it writes the start and the seam does not click.
template <class Buf>
void LowPass(Buf& buf, std::size_t stride, std::size_t offset, double cutoff, bool loop) {
  if (!(cutoff > 0) || cutoff >= kRate / 2) return;
  const double a = OnePoleCoefficient(cutoff);
  const std::size_t n = buf.size() / stride;
  double y = 0;
  if (loop) {
    constexpr std::size_t kPreRoll = 8192;  // many time constants even at a low cutoff
    for (std::size_t i = n - std::min(n, kPreRoll); i < n; ++i) y += a * (buf[i * stride + offset] - y);
  }
  for (std::size_t i = 0; i < n; ++i) {
    y += a * (buf[i * stride + offset] - y);
    buf[i * stride + offset] = static_cast<typename Buf::value_type>(y);
  }
}

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed) {}
  double Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t s_;
};

// sin(2*pi*p) for p in [0, 1): a refined parabola, within 0.1 % of the true sine and several
// times cheaper than std::sin, which matters for start-up with ~80 s of audio to render.
inline double FastSine(double p) {
  const double t = 2.0 * p - 1.0;
  double y = 4.0 * t * (1.0 - std::fabs(t));
  y = 0.225 * (y * std::fabs(y) - y) + y;
  return -y;
}

void RenderVoice(const Voice& v, bool loop, std::vector<float>& out) {
  const std::size_t n = out.size();
  constexpr std::size_t kControlStep = 16;  // vibrato is updated at a control rate
  Noise noise(v.seed);
  double held = noise.Next();
  for (const Note& note : v.notes) {
    const double total = note.hold + v.env.release;
    auto first = static_cast<std::size_t>(std::llround(note.start * kRate));
    if (loop) first %= n;
    auto count = static_cast<std::size_t>(std::llround(total * kRate));
    if (!loop) {
      if (first >= n) continue;
      count = std::min(count, n - first);
    } else {
      count = std::min(count, n);  // a tail longer than the loop would only overlap itself
    }
    // An exponential sweep is a constant ratio per sample, held once the release begins.
    const double sweep_ratio = v.sweep != 1 ? std::exp(std::log(v.sweep) / (std::max(note.hold, 1e-3) * kRate)) : 1.0;
    const auto sweep_samples = static_cast<std::size_t>(note.hold * kRate);
    double base = note.freq;
    double vib = 1.0;
    double phase = 0;
    double env = 0, env_step = 0;
    constexpr double kControlSeconds = static_cast<double>(kControlStep) / kRate;
    for (std::size_t k = 0; k < count; ++k) {
      if (k % kControlStep == 0) {
        // Envelope and vibrato move at a control rate; the envelope is ramped in between.
        const double t = static_cast<double>(k) / kRate;
        env = EnvelopeAt(v.env, t, note.hold);
        env_step = (EnvelopeAt(v.env, t + kControlSeconds, note.hold) - env) / static_cast<double>(kControlStep);
        if (v.vibrato_depth > 0) {
          double vp = v.vibrato_rate * t;
          vp -= std::floor(vp);
          vib = std::exp2(v.vibrato_depth / 12.0 * FastSine(vp));
        }
      }
      const double f = base * vib;
      if (k < sweep_samples) base *= sweep_ratio;
      phase += f * (1.0 / kRate);
      const bool wrapped = phase >= 1.0;
      if (wrapped) phase -= std::floor(phase);
      double s;
      switch (v.wave) {
        case Wave::Sine: s = FastSine(phase); break;
        case Wave::Square: s = phase < v.duty ? 1.0 : -1.0; break;
        case Wave::Triangle: s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
        case Wave::Saw: s = 2.0 * phase - 1.0; break;
        case Wave::Noise:
        default:
          // Sample-and-hold at the note's pitch gives noise a colour that follows the pitch.
          if (wrapped || f >= kRate / 2) held = noise.Next();
          s = held;
          break;
      }
      std::size_t idx = first + k;
      if (idx >= n) idx -= n;
      out[idx] += static_cast<float>(s * env);
      env += env_step;
    }
  }
}

std::shared_ptr<AudioClip> Synthesise(const Recipe& r) {
  double length = r.length;
  if (!(length > 0)) {
    for (const Voice& v : r.voices) {
      length = std::max(length, v.end);
      if (r.loop) continue;
      for (const Note& n : v.notes) length = std::max(length, n.start + n.hold + v.env.release);
    }
    if (!r.loop && r.echo_mix > 0 && r.echo_feedback > 0) {
      // Let the echo die away to about -40 dB.
      length += std::min(3.0, r.echo_delay * std::log(0.01) / std::log(r.echo_feedback));
    } else if (!r.loop && r.echo_mix > 0) {
      length += r.echo_delay;
    }
  }
  if (!(length > 0)) throw RecipeError("the clip has no length");
  if (length > Synthesizer::kMaxSeconds) throw RecipeError("the clip is too long");
  const auto frames = static_cast<std::size_t>(std::llround(length * kRate));
  if (frames == 0) throw RecipeError("the clip has no length");

  std::vector<float> mix(frames * 2, 0.0f);
  std::vector<float> mono(frames);
  for (const Voice& v : r.voices) {
    std::fill(mono.begin(), mono.end(), 0.0f);
    RenderVoice(v, r.loop, mono);
    LowPass(mono, 1, 0, v.lowpass, r.loop);
    // Equal-power pan.
    const double angle = (v.pan + 1.0) * 0.25 * 3.141592653589793;
    const auto gl = static_cast<float>(v.gain * std::cos(angle) * 1.41421356);
    const auto gr = static_cast<float>(v.gain * std::sin(angle) * 1.41421356);
    for (std::size_t i = 0; i < frames; ++i) {
      mix[2 * i] += mono[i] * gl;
      mix[2 * i + 1] += mono[i] * gr;
    }
  }
  std::vector<float>().swap(mono);  // not needed past here: freed before the clip is made
  LowPass(mix, 2, 0, r.lowpass, r.loop);
  LowPass(mix, 2, 1, r.lowpass, r.loop);

  if (r.echo_mix > 0) {
    const auto d = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(r.echo_delay * kRate)));
    // The feedback comb of the dry signal, added in place: the delay line holds everything
    // the wet signal needs, so no second buffer the size of the clip. A loop runs two laps so
    // the wrapped tail of the first lap is heard at the start; only the last lap writes, and
    // it writes each sample after reading it, so every read is of the dry signal.
    const std::size_t laps = r.loop ? 2 : 1;
    const auto mix_gain = static_cast<float>(r.echo_mix);
    std::vector<float> line(d * 2, 0.0f);
    std::size_t pos = 0;
    for (std::size_t lap = 0; lap < laps; ++lap) {
      const bool last = lap + 1 == laps;
      for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
          const std::size_t at = 2 * i + static_cast<std::size_t>(c);
          const float delayed = line[pos * 2 + static_cast<std::size_t>(c)];
          const float in = mix[at];
          line[pos * 2 + static_cast<std::size_t>(c)] = in + delayed * static_cast<float>(r.echo_feedback);
          if (last) mix[at] = in + delayed * mix_gain;
        }
        if (++pos == d) pos = 0;
      }
    }
  }

  if (!r.loop) {
    // A short fade at the end so a clip cut by its duration does not click.
    const std::size_t fade = std::min<std::size_t>(frames, static_cast<std::size_t>(0.005 * kRate));
    for (std::size_t k = 0; k < fade; ++k) {
      const float g = static_cast<float>(k) / static_cast<float>(fade);
      const std::size_t i = frames - 1 - k;
      mix[2 * i] *= g;
      mix[2 * i + 1] *= g;
    }
  }

  float peak = 0;
  for (float s : mix) peak = std::max(peak, std::fabs(s) * static_cast<float>(r.gain));
  const float scale = static_cast<float>(r.gain) * (peak > 0.98f ? 0.98f / peak : 1.0f);
  auto quantise = [scale](float m) {
    const float x = std::clamp(m * scale, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(x >= 0 ? x + 0.5f : x - 0.5f);
  };
  // Most effects are centred: a clip whose two sides are the same sample for sample is kept
  // as one channel, half the memory; the mixer's backend widens it when it plays. Judged
  // first, so only the buffer that is kept is ever made.
  bool centred = true;
  for (std::size_t i = 0; centred && i + 1 < mix.size(); i += 2) centred = quantise(mix[i]) == quantise(mix[i + 1]);
  const std::size_t channels = centred ? 1 : 2;
  std::vector<std::int16_t> pcm(mix.size() / 2 * channels);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = quantise(mix[centred ? 2 * i : i]);
  return std::make_shared<AudioClip>(r.name, std::move(pcm), AudioClip::kFrequency, static_cast<int>(channels));
}

SynthOutcome Fail(std::string name, std::string error) {
  LogError("Sound recipe '" + name + "': " + error);
  SynthOutcome out;
  out.clip = AudioClip::Silent(std::move(name), Synthesizer::kFallbackSeconds);
  out.ok = false;
  out.error = std::move(error);
  return out;
}

}  // namespace

double Synthesizer::PitchToFrequency(std::string_view p) {
  if (p.size() < 2) return 0;
  static constexpr int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = p[0];
  int semis;
  if (letter >= 'A' && letter <= 'G') semis = kBase[letter - 'A'];
  else if (letter >= 'a' && letter <= 'g') semis = kBase[letter - 'a'];
  else return 0;
  std::size_t i = 1;
  while (i < p.size() && (p[i] == '#' || p[i] == 'b')) {
    semis += p[i] == '#' ? 1 : -1;
    ++i;
  }
  int octave = 0;
  auto [end, ec] = std::from_chars(p.data() + i, p.data() + p.size(), octave);
  if (ec != std::errc() || end != p.data() + p.size() || octave < 0 || octave > 9) return 0;
  const int midi = (octave + 1) * 12 + semis;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SynthOutcome Synthesizer::Render(const nlohmann::json& recipe, std::string_view fallback_name) {
  std::string name(fallback_name);
  if (recipe.is_object()) {
    if (auto it = recipe.find("name"); it != recipe.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      name = it->get<std::string>();
    }
  }
  if (name.empty()) name = "(unnamed)";
  try {
    Recipe r = Parse(recipe, name);
    SynthOutcome out;
    out.clip = Synthesise(r);
    out.ok = true;
    return out;
  } catch (const RecipeError& e) {
    return Fail(name, e.what());
  } catch (const std::exception& e) {
    return Fail(name, std::string("unreadable recipe: ") + e.what());
  }
}

SynthOutcome Synthesizer::RenderText(std::string_view text, std::string_view fallback_name) {
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    return Fail(fallback_name.empty() ? std::string("(unnamed)") : std::string(fallback_name),
                "the recipe is not valid JSON");
  }
  return Render(j, fallback_name);
}

}  // namespace engine
