#include "soft/pixel.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivsvg {
namespace {

template <class T>
struct TFilledTable : TChannelTable<T> {
  explicit TFilledTable(T (*function)(uint16_t)) {
    for (uint32_t i = 0; i <= Full; ++i) (*this)[i] = function(static_cast<uint16_t>(i));
  }
};

#ifdef __SSE2__
// Two pixels share a register, four lanes of 16 bits each: red, green, blue and alpha.

// The alpha of each pixel in all four of its lanes.
__m128i BroadcastAlpha(__m128i pixels) {
  constexpr int Alpha = _MM_SHUFFLE(3, 3, 3, 3);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, Alpha), Alpha);
}

// The lanes of `chosen` where `mask` is set, of `other` elsewhere.
__m128i Select(__m128i mask, __m128i chosen, __m128i other) {
  return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, other));
}

// a x b div 65535 in each lane, exactly. The product is 65536 high + low = 65535 high + (high + low), and
// high + low is below 2 x 65535 since high is at most 65534: the quotient is high, and one more where
// high + low reaches 65535, which is where their saturating sum is 65535.
__m128i MultiplyDivideByFull(__m128i a, __m128i b) {
  const __m128i low = _mm_mullo_epi16(a, b);
  const __m128i high = _mm_mulhi_epu16(a, b);
  const __m128i reaches = _mm_cmpeq_epi16(_mm_adds_epu16(low, high), _mm_set1_epi16(-1));
  return _mm_sub_epi16(high, reaches);  // reaches is -1 where set
}

// a x b + c x d in 32 bits, for the four lanes of the first pixel and of the second. No sum overflows
// where b + d is at most 65535.
struct TWeightedSums {
  __m128i First;
  __m128i Second;
};

TWeightedSums WeightedSums(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i abLow = _mm_mullo_epi16(a, b);
  const __m128i abHigh = _mm_mulhi_epu16(a, b);
  const __m128i cdLow = _mm_mullo_epi16(c, d);
  const __m128i cdHigh = _mm_mulhi_epu16(c, d);
  return {_mm_add_epi32(_mm_unpacklo_epi16(abLow, abHigh), _mm_unpacklo_epi16(cdLow, cdHigh)),
          _mm_add_epi32(_mm_unpackhi_epi16(abLow, abHigh), _mm_unpackhi_epi16(cdLow, cdHigh))};
}

// 1 / h for the alpha lane h of each pixel.
__m128d ReciprocalsOfAlpha(__m128i pixels) {
  // Each alpha moves to the bottom of its 64 bits, and the two 32-bit lanes that hold them come first.
  const __m128i alphas = _mm_shuffle_epi32(_mm_srli_epi64(pixels, 48), _MM_SHUFFLE(3, 3, 2, 0));
  return _mm_div_pd(_mm_set1_pd(1), _mm_cvtepi32_pd(alphas));
}

// Four 32-bit sums s below 2^32 to the integers (s + 1/2) x inverse, rounded down, as BlendPixel works them
// out. SSE2 converts signed integers only, so the sums are taken 2^31 down, and the conversion adds it back
// with the half, exactly (below 2^33 a double keeps halves).
__m128i Quotients(__m128i sums, __m128d inverse) {
  const __m128d back = _mm_set1_pd(0x1p31 + 0.5);
  const __m128i signedSums = _mm_xor_si128(sums, _mm_set1_epi32(INT32_MIN));
  const __m128d firstTwo = _mm_add_pd(_mm_cvtepi32_pd(signedSums), back);
  const __m128d lastTwo =
      _mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(signedSums, _MM_SHUFFLE(1, 0, 3, 2))), back);
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(firstTwo, inverse)),
                            _mm_cvttpd_epi32(_mm_mul_pd(lastTwo, inverse)));
}

// Eight 32-bit values below 2^16 in 16-bit lanes. SSE2 packs with signed saturation only, so they are taken
// 2^15 down into its range, and back.
__m128i PackChannels(__m128i first, __m128i second) {
  const __m128i half = _mm_set1_epi32(0x8000);
  return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(first, half), _mm_sub_epi32(second, half)),
                       _mm_set1_epi16(INT16_MIN));
}

// BlendPixel in sRGB for two pixels, `alpha` holding each one's source alpha in all of its lanes. Here its
// cases are one formula: what lies beneath weighs its alpha x (Full - alpha) div Full, the new alpha h is the
// sum of the weights, and each channel is its weighted sum div h, through the reciprocal as in BlendPixel.
// Where alpha is 0 the weight beneath is its own alpha, and where alpha is Full or the pixel beneath is
// transparent it is 0, so those cases give the pixel beneath or the source; over an opaque pixel h is Full.
// Where h is 0, nothing over nothing, the pixel stays as it was.
__m128i BlendTwoInSRGB(__m128i source, __m128i beneath, __m128i alpha) {
  const __m128i rest = _mm_xor_si128(alpha, _mm_set1_epi16(-1));  // Full - alpha
  const __m128i under = MultiplyDivideByFull(BroadcastAlpha(beneath), rest);
  const __m128i total = _mm_add_epi16(alpha, under);
  const TWeightedSums sums = WeightedSums(source, alpha, beneath, under);
  const __m128d inverses = ReciprocalsOfAlpha(total);
  const __m128i channels = PackChannels(Quotients(sums.First, _mm_unpacklo_pd(inverses, inverses)),
                                        Quotients(sums.Second, _mm_unpackhi_pd(inverses, inverses)));
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i blended = Select(alphaLanes, total, channels);
  return Select(_mm_cmpeq_epi16(BroadcastAlpha(total), _mm_setzero_si128()), beneath, blended);
}
#endif

}  // namespace

const TChannelTable<double>& SVGLightOfChannel() {
  static const TFilledTable<double> table([](uint16_t channel) { return SVGToLinear(channel); });
  return table;
}

const TChannelTable<uint16_t>& SVGLinearOfChannel() {
  static const TFilledTable<uint16_t> table([](uint16_t channel) { return FromUnit(SVGToLinear(channel)); });
  return table;
}

const TChannelTable<uint16_t>& SVGSRGBOfChannel() {
  static const TFilledTable<uint16_t> table([](uint16_t channel) { return SVGFromLinear(ToUnit(channel)); });
  return table;
}

TPixel MixInLinearLight(TPixel source, uint32_t sourceWeight, TPixel under, uint32_t underWeight) {
  const TChannelTable<double>& light = SVGLightOfChannel();
  const uint32_t total = sourceWeight + underWeight;
  const auto mix = [&](uint16_t a, uint16_t b) {
    return SVGFromLinear((sourceWeight * light[a] + underWeight * light[b]) / total);
  };
  return {mix(source.Red, under.Red), mix(source.Green, under.Green), mix(source.Blue, under.Blue),
          static_cast<uint16_t>(total)};
}

namespace {

// Lays `result` on the pixels from `first` on for as long as they hold `under`, two at a time, and gives the
// first that does not.
TPixel* ReplaceRepeated(TPixel* first, TPixel* end, TPixel under, TPixel result) {
#ifdef __SSE2__
  const __m128i unders = _mm_set1_epi64x(std::bit_cast<int64_t>(under));
  const __m128i results = _mm_set1_epi64x(std::bit_cast<int64_t>(result));
  for (; end - first >= 2; first += 2) {
    auto* const place = reinterpret_cast<__m128i*>(first);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(place), unders)) != 0xFFFF) break;
    _mm_storeu_si128(place, results);
  }
#endif
  for (; first != end && Same(*first, under); ++first) *first = result;
  return first;
}

}  // namespace

void BlendRun(std::span<TPixel> pixels, TPixel source, uint32_t alpha, TSVGColorInterpolation space) {
  if (alpha == 0) return;
  // What lies beneath is mostly runs of one colour too.
  TPixel* const end = pixels.data() + pixels.size();
  for (TPixel* pixel = pixels.data(); pixel != end;) {
    const TPixel under = *pixel;
    TPixel blended = under;
    BlendPixel(blended, source, alpha, space);
    *pixel = blended;
    pixel = ReplaceRepeated(pixel + 1, end, under, blended);
  }
}

void BlendColorRun(std::span<TPixel> pixels, std::span<const TSVGColor> colors,
                   std::span<const uint8_t> coverage, double opacity, TSVGColorInterpolation space) {
  size_t i = 0;
#ifdef __SSE2__
  if (space == ciSRGB) {
    const bool opaque = opacity == 1;
    const auto alphaOf = [&](size_t at) {
      return _mm_set1_epi16(static_cast<int16_t>(SourceAlpha(colors[at].Alpha, coverage[at], opacity)));
    };
    for (; i + 2 <= pixels.size(); i += 2) {
      auto* const place = reinterpret_cast<__m128i*>(&pixels[i]);
      const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&colors[i]));
      const __m128i alpha = opaque && (coverage[i] & coverage[i + 1]) == 255
                                ? BroadcastAlpha(source)
                                : _mm_unpacklo_epi64(alphaOf(i), alphaOf(i + 1));
      // A pattern's tile is mostly clear or opaque: such pixels leave the frame as it is, or replace it.
      const int clear = _mm_movemask_epi8(_mm_cmpeq_epi16(alpha, _mm_setzero_si128()));
      if (clear == 0xFFFF) continue;
      if (clear == 0 && _mm_movemask_epi8(_mm_cmpeq_epi16(alpha, _mm_set1_epi16(-1))) == 0xFFFF) {
        _mm_storeu_si128(place, source);
        continue;
      }
      _mm_storeu_si128(place, BlendTwoInSRGB(source, _mm_loadu_si128(place), alpha));
    }
  }
#endif
  for (; i < pixels.size(); ++i) {
    BlendPixel(pixels[i], ToPixel(colors[i]), SourceAlpha(colors[i].Alpha, coverage[i], opacity), space);
  }
}

}  // namespace kivsvg
