// soundCheck SAMPLES.raw RATE: finds the tones in a capture of the desktop
// program's sound (mono 32-bit float, as SDL's disk audio driver writes it)
// and checks the chime and the computer's flash tones in it for pitch and
// length. Prints every tone found; exit status 0 when both are there and right.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/host.h"

namespace {

constexpr double CLOCK_HZ = static_cast<double>(pc::CLOCK_HZ);
constexpr double FRAME_SECONDS = 1.0 / static_cast<double>(pc::FRAMES_PER_SECOND);
constexpr double PITCH_TOLERANCE = 0.001;    // relative
constexpr double LENGTH_TOLERANCE = 0.0005;  // seconds

struct Edge {
  double at;  // in samples
  double levelAfter;
  bool rising;
};

struct Tone {
  double start;  // seconds
  double end;
  double hz;
};

// Every step of the square wave, placed at the centre of its spread-out
// samples: a band-limited step at time e moves the three samples around it,
// with the centre of the moves half a sample after e.
std::vector<Edge> findEdges(const std::vector<float>& s, float amplitude) {
  std::vector<Edge> edges;
  const float threshold = amplitude * 0.05f;
  size_t i = 1;
  while (i < s.size()) {
    const float d = s[i] - s[i - 1];
    if (std::fabs(d) < threshold * 0.01f) {
      ++i;
      continue;
    }
    const bool rising = d > 0;
    double weight = 0.0;
    double moment = 0.0;
    size_t j = i;
    while (j < s.size() && j < i + 3) {
      const float dj = s[j] - s[j - 1];
      if ((dj > 0) != rising || std::fabs(dj) < threshold * 0.01f) break;
      weight += std::fabs(dj);
      moment += std::fabs(dj) * j;
      ++j;
    }
    if (weight >= threshold) {
      const float after = j < s.size() ? s[j] : s.back();
      edges.push_back({moment / weight - 0.5, after, rising});
    }
    i = j;
  }
  return edges;
}

// Edges that keep one spacing belong to one tone; a tone ends where the wave
// falls silent or the spacing changes.
std::vector<Tone> findTones(const std::vector<Edge>& edges, float amplitude, double rate) {
  std::vector<Tone> tones;
  size_t first = 0;
  while (first < edges.size()) {
    size_t last = first;
    if (std::fabs(edges[first].levelAfter) > amplitude * 0.5) {
      // Two spacings agree (or the tone is silenced after one) within a sample.
      while (last + 1 < edges.size()) {
        if (std::fabs(edges[last].levelAfter) < amplitude * 0.5) break;
        const double spacing = edges[last + 1].at - edges[last].at;
        if (last > first) {
          const double before = edges[last].at - edges[last - 1].at;
          if (std::fabs(spacing - before) > 1.0 &&
              std::fabs(edges[last + 1].levelAfter) > amplitude * 0.5) {
            break;
          }
        }
        ++last;
      }
    }
    if (last > first + 1) {
      const bool silencedAfter = std::fabs(edges[last].levelAfter) < amplitude * 0.5;
      const size_t lastOfWave = silencedAfter ? last - 1 : last;
      const double half =
          (edges[lastOfWave].at - edges[first].at) / static_cast<double>(lastOfWave - first);
      // A tone starts high: its first edge is a rise, or the rise was hidden
      // because the tone before ended high too.
      const double start = edges[first].rising ? edges[first].at : edges[first].at - half;
      const double end = silencedAfter ? edges[last].at : -1.0;
      tones.push_back({start / rate, end / rate, rate / (2.0 * half)});
    }
    first = last + 1;
  }
  // A tone cut short by the next one ends where that one starts.
  for (size_t k = 0; k + 1 < tones.size(); ++k) {
    if (tones[k].end < 0) tones[k].end = tones[k + 1].start;
  }
  return tones;
}

double pitchOf(int pitch) {
  return CLOCK_HZ / (1331000 / pitch);
}

bool near(double value, double expected, double tolerance) {
  return std::fabs(value - expected) <= tolerance;
}

// The three or four beeps in order: pitches right; all but the first one frame
// long (the first starts wherever the program was in its frame); the chime's
// follow without a gap, the flash's with about five frames between them.
bool findSequence(const std::vector<Tone>& tones, const std::vector<int>& pitches, bool gapless,
                  const char* name) {
  for (size_t k = 0; k + pitches.size() <= tones.size(); ++k) {
    bool pitchesMatch = true;
    for (size_t p = 0; p < pitches.size(); ++p) {
      const double expected = pitchOf(pitches[p]);
      if (!near(tones[k + p].hz, expected, expected * PITCH_TOLERANCE)) pitchesMatch = false;
    }
    if (!pitchesMatch) continue;
    bool right = true;
    for (size_t p = 0; p < pitches.size(); ++p) {
      const Tone& t = tones[k + p];
      const double length = t.end - t.start;
      if (p == 0 ? length > FRAME_SECONDS + LENGTH_TOLERANCE
                 : !near(length, FRAME_SECONDS, LENGTH_TOLERANCE)) {
        std::printf("%s: beep %zu lasts %.3f ms\n", name, p + 1, length * 1000);
        right = false;
      }
      if (p > 0) {
        // The capture's device keeps its own time: across a silence the sound
        // may be pulled back onto the machine's time line by a few
        // milliseconds, so a gap is only checked to be a gap or none.
        const double gap = t.start - tones[k + p - 1].end;
        const bool gapRight = gapless ? near(gap, 0.0, LENGTH_TOLERANCE)
                                      : gap > 4 * FRAME_SECONDS && gap < 6 * FRAME_SECONDS;
        if (!gapRight) {
          std::printf("%s: %.3f ms before beep %zu\n", name, gap * 1000, p + 1);
          right = false;
        }
      }
    }
    std::printf("%s: %s at %.3f s\n", name, right ? "right" : "WRONG", tones[k].start);
    return right;
  }
  std::printf("%s: not found\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundCheck SAMPLES.raw RATE\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "soundCheck: cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<float> samples;
  float buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, sizeof(float), 4096, in)) > 0) {
    samples.insert(samples.end(), buffer, buffer + got);
  }
  std::fclose(in);
  const double rate = std::atof(argv[2]);
  float amplitude = 0.0f;
  for (float v : samples) amplitude = std::fmax(amplitude, std::fabs(v));
  if (amplitude == 0.0f) {
    std::printf("soundCheck: silence only\n");
    return 1;
  }
  const std::vector<Tone> tones = findTones(findEdges(samples, amplitude), amplitude, rate);
  for (const Tone& t : tones) {
    std::printf("tone at %9.4f s for %7.3f ms, %8.2f Hz\n", t.start, (t.end - t.start) * 1000,
                t.hz);
  }
  const bool chime = findSequence(tones, {500, 1000, 750}, true, "chime");
  const bool flash = findSequence(tones, {350, 400, 450, 500}, false, "flash");
  return chime && flash ? 0 : 1;
}
