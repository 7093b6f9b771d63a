// feTurbulence: the Perlin noise of SVG 1.1, section 15.24, without stitching. The four channels share the
// lattice cell of a point, so they are computed together.

#include <array>
#include <cmath>
#include <numeric>

#include <kiv/core/arithmetic.h>
#include <kivsvg/limits.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

using TChannels = std::array<double, 4>;

// The minimal standard generator of Park and Miller.
class TRandom {
 public:
  explicit TRandom(int64_t seed)
      : FState(seed <= 0 ? 1 - seed % (Modulus - 1) : std::min(seed, Modulus - 1)) {}

  int Next() {
    FState = FState * 16807 % Modulus;
    return static_cast<int>(FState);
  }

 private:
  static constexpr int64_t Modulus = 2147483647;
  int64_t FState;
};

class TSVGTurbulence {
 public:
  explicit TSVGTurbulence(int64_t seed) {
    TRandom random(seed);
    const auto component = [&] { return static_cast<double>(random.Next() % (2 * Size) - Size) / Size; };
    for (size_t channel = 0; channel < 4; ++channel) {
      for (TGradients& gradients : FGradients) {
        const double x = component();
        const double y = component();
        const double length = std::sqrt(x * x + y * y);
        gradients.X[channel] = length == 0 ? 0 : x / length;
        gradients.Y[channel] = length == 0 ? 0 : y / length;
      }
    }
    std::iota(FLattice.begin(), FLattice.end(), 0);
    for (int i = Size - 1; i > 0; --i) std::swap(FLattice[i], FLattice[random.Next() % Size]);
  }

  TChannels Turbulence(TSVGPoint point, int octaves, bool fractal) const {
    TChannels sum{};
    double weight = 1;
    for (int octave = 0; octave < octaves; ++octave) {
      const TChannels noise = Noise2(point);
      for (size_t i = 0; i < 4; ++i) sum[i] += (fractal ? noise[i] : std::abs(noise[i])) * weight;
      point = {point.X * 2, point.Y * 2};
      weight /= 2;
    }
    return sum;
  }

 private:
  static constexpr int Size = 256;
  static constexpr double Offset = 4096;

  struct TGradients {
    TChannels X;
    TChannels Y;
  };

  // A coordinate as its lattice cell, the distance into that, and the eased distance.
  struct TCoordinate {
    explicit TCoordinate(double value) {
      const auto whole = kiv::Trunc<int64_t>(value + Offset);
      Cell = static_cast<int>(whole & (Size - 1));
      Rest = value + Offset - static_cast<double>(whole);
      Eased = Rest * Rest * (3 - 2 * Rest);
    }

    int Cell;
    double Rest;
    double Eased;
  };

  TChannels Noise2(TSVGPoint point) const {
    const TCoordinate x(point.X);
    const TCoordinate y(point.Y);
    const auto corner = [&](int dx, int dy) {
      const TGradients& gradients =
          FGradients[FLattice[(FLattice[(x.Cell + dx) % Size] + y.Cell + dy) % Size]];
      TChannels dot;
      for (size_t i = 0; i < 4; ++i) dot[i] = (x.Rest - dx) * gradients.X[i] + (y.Rest - dy) * gradients.Y[i];
      return dot;
    };
    const auto between = [](double share, TChannels from, const TChannels& to) {
      for (size_t i = 0; i < 4; ++i) from[i] += share * (to[i] - from[i]);
      return from;
    };
    return between(y.Eased, between(x.Eased, corner(0, 0), corner(1, 0)),
                   between(x.Eased, corner(0, 1), corner(1, 1)));
  }

  std::array<uint8_t, Size> FLattice;
  std::array<TGradients, Size> FGradients;
};

}  // namespace

TPlane SVGFilterTurbulence(const TFilterSite& site, const TSVGFilterPrimitive& primitive) {
  TSVGMatrix toUser;
  if (!site.Matrix.Invert(toUser)) return {};
  const TSVGPoint frequency{NumberAt(primitive, 0), NumberAt(primitive, 1)};
  // A negative frequency is an error, which leaves the result transparent.
  if (frequency.X < 0 || frequency.Y < 0) return {};
  const int octaves = std::min(kiv::Round(NumberAt(primitive, 2, 1)), MaxOctaves);
  const TSVGTurbulence noise(kiv::Trunc<int64_t>(NumberAt(primitive, 3)));
  const bool fractal = primitive.Mode == ttFractalNoise;
  // Beyond its result, a pixel takes about as long as laying one, and each octave of its four channels at
  // most twice that.
  site.Account.Charge(site.Subregion.Area(), 1 + 2 * static_cast<size_t>(std::max(octaves, 0)));

  TPlane result = site.Result(site.Frame);
  result.ForEach([&](TPixel& pixel, double x, double y) {
    const TSVGPoint point = toUser.Transform({x, y});
    const TChannels sum = noise.Turbulence({point.X * frequency.X, point.Y * frequency.Y}, octaves, fractal);
    const auto channel = [&](size_t i) { return FromUnit(fractal ? (sum[i] + 1) / 2 : sum[i]); };
    pixel = {channel(0), channel(1), channel(2), channel(3)};
  });
  return result;
}

}  // namespace kivsvg
