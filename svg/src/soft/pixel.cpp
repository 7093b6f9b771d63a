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
// The alpha of each of two pixels in all four of its lanes.
__m128i BroadcastAlpha(__m128i pixels) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, 0xFF), 0xFF);
}

// BlendPixel in sRGB for two pixels at once, each in four lanes of 16 bits. Its cases are all one formula:
// what lies beneath weighs its alpha times (Full - alpha) / Full, rounded down; the new alpha is the sum of
// the weights; and each channel is the integer quotient of its weighted sum by that, which (sum + 1/2) times
// the reciprocal gives exactly, as in BlendPixel. Where both weights are 0 the pixel stays as it was.
__m128i BlendTwoInSRGB(__m128i source, __m128i beneath, __m128i alpha) {
  const __m128i ones = _mm_set1_epi16(-1);
  // x / 65535 rounded down, for a product x of two channels, is its high half, and one more where the two
  // halves add up to 65535 or more.
  const __m128i rest = _mm_xor_si128(alpha, ones);
  const __m128i beneathAlpha = BroadcastAlpha(beneath);
  const __m128i low = _mm_mullo_epi16(beneathAlpha, rest);
  const __m128i high = _mm_mulhi_epu16(beneathAlpha, rest);
  const __m128i under = _mm_sub_epi16(high, _mm_cmpeq_epi16(_mm_adds_epu16(low, high), ones));
  const __m128i total = _mm_add_epi16(alpha, under);

  // The weighted sums, in 32 bits: the weights add up to 65535 at most.
  const __m128i sourceLow = _mm_mullo_epi16(source, alpha);
  const __m128i sourceHigh = _mm_mulhi_epu16(source, alpha);
  const __m128i beneathLow = _mm_mullo_epi16(beneath, under);
  const __m128i beneathHigh = _mm_mulhi_epu16(beneath, under);
  const __m128i first =
      _mm_add_epi32(_mm_unpacklo_epi16(sourceLow, sourceHigh), _mm_unpacklo_epi16(beneathLow, beneathHigh));
  const __m128i second =
      _mm_add_epi32(_mm_unpackhi_epi16(sourceLow, sourceHigh), _mm_unpackhi_epi16(beneathLow, beneathHigh));

  // The totals sit in lanes 3 and 7.
  const __m128i totals = _mm_shuffle_epi32(_mm_srli_epi64(total, 48), _MM_SHUFFLE(3, 3, 2, 0));
  const __m128d inverses = _mm_div_pd(_mm_set1_pd(1), _mm_cvtepi32_pd(totals));
  // Sums of 2^31 or more convert as signed numbers 2^31 lower.
  const auto quotients = [](__m128i sums, __m128d inverse) {
    const __m128i shifted = _mm_xor_si128(sums, _mm_set1_epi32(INT32_MIN));
    const __m128d back = _mm_set1_pd(0x1p31 + 0.5);
    const __m128d low = _mm_add_pd(_mm_cvtepi32_pd(shifted), back);
    const __m128d high =
        _mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(shifted, _MM_SHUFFLE(1, 0, 3, 2))), back);
    // Below 2^16, and so 2^15 lower in the range of a signed 16-bit lane.
    const __m128i quotient = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(low, inverse)),
                                                _mm_cvttpd_epi32(_mm_mul_pd(high, inverse)));
    return _mm_sub_epi32(quotient, _mm_set1_epi32(0x8000));
  };
  const __m128i channels =
      _mm_xor_si128(_mm_packs_epi32(quotients(first, _mm_unpacklo_pd(inverses, inverses)),
                                    quotients(second, _mm_unpackhi_pd(inverses, inverses))),
                    _mm_set1_epi16(INT16_MIN));
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i blended =
      _mm_or_si128(_mm_andnot_si128(alphaLanes, channels), _mm_and_si128(alphaLanes, total));
  const __m128i stays = _mm_cmpeq_epi16(BroadcastAlpha(total), _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(stays, blended), _mm_and_si128(stays, beneath));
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

void BlendRun(std::span<TPixel> pixels, TPixel source, uint32_t alpha, TSVGColorInterpolation space) {
  if (alpha == 0) return;
  // What lies beneath is mostly runs of one colour too.
  for (auto pixel = pixels.begin(); pixel != pixels.end();) {
    const TPixel under = *pixel;
    TPixel blended = under;
    BlendPixel(blended, source, alpha, space);
    do {
      *pixel++ = blended;
    } while (pixel != pixels.end() && Same(*pixel, under));
  }
}

void BlendColors(std::span<TPixel> pixels, const TSVGColor* colors, const uint8_t* coverage, double opacity,
                 TSVGColorInterpolation space) {
  size_t i = 0;
#ifdef __SSE2__
  if (space == ciSRGB) {
    const bool opaque = opacity == 1;
    for (; i + 2 <= pixels.size(); i += 2) {
      auto* const place = reinterpret_cast<__m128i*>(pixels.data() + i);
      const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i));
      __m128i alpha;
      if (opaque && (coverage[i] & coverage[i + 1]) == 255) {
        alpha = BroadcastAlpha(source);
      } else {
        alpha = _mm_unpacklo_epi64(
            _mm_set1_epi16(static_cast<int16_t>(SourceAlpha(colors[i].Alpha, coverage[i], opacity))),
            _mm_set1_epi16(static_cast<int16_t>(SourceAlpha(colors[i + 1].Alpha, coverage[i + 1], opacity))));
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
