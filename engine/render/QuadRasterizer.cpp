/*
 * Draws premultiplied pictures into a pixel target on the processor, row by row. FromTexture
 * prepares a picture; Blit copies it unscaled, while Draw follows a QuadMap from MapQuad, samples
 * each row in short runs into a buffer and lays those. Both touch only the rows they are given,
 * and BlitRows and DrawRows tell which rows can be reached. Laying and sampling go through a
 * shared pair of function pointers, whose plain and wide versions must give the same bits. Pixels
 * hold alpha in the top byte, then red, green and blue.
 */
#include "engine/render/QuadRasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Texture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Defined where the compiler can build single functions for AVX2, so the rest of the program still
// runs on processors without it; WidestThereAre checks the processor at run time.
#define LAWNKEEP_AVX2 1
#endif

namespace engine {
namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr int kOne = 1 << 16;  // picture coordinates in 16.16 fixed point
constexpr int kSampledRun = 256;
constexpr int kGroup = 8;  // pixels laid at once at the widest
// Blit may read on past a row's last shown pixel to fill a group, so a whole group of clear pixels
// must follow each row.
static_assert(kGroup <= PremultipliedPicture::kClearAfter);
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// x / 255 rounded, for x up to 255 * 255, without a division.
uint32_t Div255(uint32_t x) {
    // For 100 * 101 = 10100, which is 39.6 * 255: 10228 + 39 = 10267, and shifted down by 8 that
    // is 40.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// What each channel of a premultiplied pixel is multiplied by, in 1/255ths: the tint faded.
struct Weights {
    // In the order of the pixel's bytes from the lowest, which is the order the vector lanes take
    // them in.
    uint32_t b, g, r, a;
    bool tinted;
    bool additive;
};

// The colour is multiplied by the paint's alpha because the pixels are premultiplied: white at
// alpha 128 gives 128 for all four. The bitwise and of the four is 255 when each is 255, so
// anything less counts as tinted.
Weights WeightsOf(const Paint& paint) {
    return {Div255(uint32_t{paint.b} * paint.a),
            Div255(uint32_t{paint.g} * paint.a),
            Div255(uint32_t{paint.r} * paint.a),
            paint.a,
            (paint.r & paint.g & paint.b & paint.a) != 255,
            paint.additive};
}

#if defined(__SSE2__)
__m128i Div255(__m128i x) {
    // Multiplying by 257 and keeping the high 16 bits equals the two shifts of the plain Div255.
    // The largest input, 65025 + 128, stays below the point where the addition would saturate.
    return _mm_mulhi_epu16(_mm_adds_epu16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels widened to 16 bits a channel, over two widened pixels under them.
__m128i Over(__m128i source, __m128i under) {
    // Copies each pixel's alpha, its fourth lane, over all four of its lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i clear = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(source, Div255(_mm_mullo_epi16(under, clear)));
}

// One pixel as the four below are laid.
uint32_t LaidAlone(uint32_t from, uint32_t to, __m128i weights, const Weights& w) {
    const __m128i zero = _mm_setzero_si128();
    __m128i source = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(from)), zero);
    const __m128i under = _mm_cvtsi32_si128(static_cast<int>(to));
    if (w.tinted) {
        source = Div255(_mm_mullo_epi16(source, weights));
    }
    if (w.additive) {
        // Drops the alpha of what is added, so the target keeps its own; the addition stops at
        // 255, as 200 + 100 does.
        const __m128i colour = _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(kAlpha)),
                                                _mm_packus_epi16(source, zero));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(under, colour)));
    }
    const __m128i laid = Over(source, _mm_unpacklo_epi8(under, zero));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(laid, zero)));
}

// Four pixels at a time; the fully clear skipped, the fully opaque copied when nothing tints them.
void LaySpan(const uint32_t* from, uint32_t* to, int count, const Weights& w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(kAlpha));
    // This intrinsic takes the highest lane first, so from the lowest lane up the weights run b,
    // g, r, a, twice.
    const __m128i weights = _mm_set_epi16(static_cast<int16_t>(w.a), static_cast<int16_t>(w.r),
                                          static_cast<int16_t>(w.g), static_cast<int16_t>(w.b),
                                          static_cast<int16_t>(w.a), static_cast<int16_t>(w.r),
                                          static_cast<int16_t>(w.g), static_cast<int16_t>(w.b));
    // Copying is right only for plain blending without a tint: an opaque pixel then hides all that
    // is under it.
    const bool copiesOpaque = !w.tinted && !w.additive;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i alpha = _mm_and_si128(source, alphaMask);
        // In a premultiplied pixel alpha 0 means the colour is 0 too, so even an additive group
        // changes nothing and the target need not be read.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
            continue;
        }
        auto* at = reinterpret_cast<__m128i*>(to + i);
        if (copiesOpaque && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(at, source);
            continue;
        }
        const __m128i under = _mm_loadu_si128(at);
        __m128i low = _mm_unpacklo_epi8(source, zero);
        __m128i high = _mm_unpackhi_epi8(source, zero);
        if (w.tinted) {
            low = Div255(_mm_mullo_epi16(low, weights));
            high = Div255(_mm_mullo_epi16(high, weights));
        }
        if (w.additive) {
            const __m128i colour = _mm_andnot_si128(alphaMask, _mm_packus_epi16(low, high));
            _mm_storeu_si128(at, _mm_adds_epu8(under, colour));
            continue;
        }
        low = Over(low, _mm_unpacklo_epi8(under, zero));
        high = Over(high, _mm_unpackhi_epi8(under, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
    // The last one to three pixels go singly, as loading four would read and write beyond the
    // span.
    for (; i < count; ++i) {
        if (from[i] != 0) {
            to[i] = LaidAlone(from[i], to[i], weights, w);
        }
    }
}

#if defined(LAWNKEEP_AVX2)
__attribute__((target("avx2"))) __m256i Div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_adds_epu16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

__attribute__((target("avx2"))) __m256i Over(__m256i source, __m256i under) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m256i clear = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(source, Div255(_mm256_mullo_epi16(under, clear)));
}

// Eight pixels laid over eight with the same sums as LaySpan's on each, so the same bits.
__attribute__((target("avx2"))) __m256i Laid8(__m256i source, __m256i under, __m256i weights,
                                              const Weights& w) {
    const __m256i zero = _mm256_setzero_si256();
    // Unpacking works within each 128-bit half: low holds pixels 0, 1, 4 and 5, high holds 2, 3, 6
    // and 7. The packing at the end works by halves too and so restores the order.
    __m256i low = _mm256_unpacklo_epi8(source, zero);
    __m256i high = _mm256_unpackhi_epi8(source, zero);
    if (w.tinted) {
        low = Div255(_mm256_mullo_epi16(low, weights));
        high = Div255(_mm256_mullo_epi16(high, weights));
    }
    if (w.additive) {
        const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(kAlpha));
        const __m256i colour = _mm256_andnot_si256(alphaMask, _mm256_packus_epi16(low, high));
        return _mm256_adds_epu8(under, colour);
    }
    low = Over(low, _mm256_unpacklo_epi8(under, zero));
    high = Over(high, _mm256_unpackhi_epi8(under, zero));
    return _mm256_packus_epi16(low, high);
}

// LaySpan eight pixels at a time.
__attribute__((target("avx2"))) void LaySpanAvx2(const uint32_t* from, uint32_t* to, int count,
                                                 const Weights& w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(kAlpha));
    const auto b = static_cast<int16_t>(w.b);
    const auto g = static_cast<int16_t>(w.g);
    const auto r = static_cast<int16_t>(w.r);
    const auto a = static_cast<int16_t>(w.a);
    // Lowest lane first here, unlike the intrinsic LaySpan uses; the weights end up in the same
    // lanes.
    const __m256i weights = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const bool copiesOpaque = !w.tinted && !w.additive;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i alpha = _mm256_and_si256(source, alphaMask);
        // The mask has one bit for each of 32 bytes, so all set reads as -1.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) {
            continue;
        }
        auto* at = reinterpret_cast<__m256i*>(to + i);
        if (copiesOpaque && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(at, source);
            continue;
        }
        _mm256_storeu_si256(at, Laid8(source, _mm256_loadu_si256(at), weights, w));
    }
    // The rest four and one at a time: SSE2 code, which would stall on the wide registers' upper
    // halves left as they are.
    _mm256_zeroupper();
    LaySpan(from + i, to + i, count - i, w);
}
#endif
#else
uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// Each weighed channel is at most 255, so the four parts can be joined without overlapping.
uint32_t Tinted(uint32_t pixel, const Weights& w) {
    return Div255(Channel(pixel, 0) * w.b) | Div255(Channel(pixel, 8) * w.g) << 8 |
           Div255(Channel(pixel, 16) * w.r) << 16 | Div255(Channel(pixel, 24) * w.a) << 24;
}

// One pixel, the same sums as the four-at-a-time version below.
uint32_t Laid(uint32_t source, uint32_t under, const Weights& w) {
    if (w.tinted) {
        source = Tinted(source, w);
    }
    uint32_t out = 0;
    if (w.additive) {
        for (int shift = 0; shift < 24; shift += 8) {
            // Stops at 255 instead of carrying into the next channel; the loop ends before alpha,
            // which the target keeps.
            out |= std::min<uint32_t>(255, Channel(under, shift) + Channel(source, shift)) << shift;
        }
        return out | (under & kAlpha);
    }
    const uint32_t clear = 255 - (source >> 24);
    for (int shift = 0; shift < 32; shift += 8) {
        // A premultiplied channel is at most its alpha, and the second part at most 255 minus that
        // alpha, so the sum fits a byte and nothing carries over.
        out |= (Channel(source, shift) + Div255(Channel(under, shift) * clear)) << shift;
    }
    return out;
}

void LayOne(uint32_t source, uint32_t& under, const Weights& w) {
    if (source != 0) {
        under = Laid(source, under, w);
    }
}

void LaySpan(const uint32_t* from, uint32_t* to, int count, const Weights& w) {
    for (int i = 0; i < count; ++i) {
        LayOne(from[i], to[i], w);
    }
}
#endif

// Each channel of p and q weighed by 256 - f and f (f below 256), two channels per multiply.
uint32_t Lerp(uint32_t p, uint32_t q, uint32_t f) {
    // The weights add up to 256, so a channel's sum is at most 255 * 256 = 65280 and stays within
    // its 16 bits. Channels of 100 and 200 with f = 64 give (19200 + 12800) / 256 = 125, and f = 0
    // gives p unchanged.
    const uint32_t g = 256 - f;
    const uint32_t redBlue = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    // Alpha and green were shifted down before the multiplication, so their results already stand
    // in the right bytes and need a mask but no shift.
    const uint32_t alphaGreen =
        (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return redBlue | alphaGreen;
}

// The range of x for which a * x + k lies in [low, high), narrowed into [from, to).
void Narrow(double a, double k, double low, double high, double& from, double& to) {
    // Without a slope the value is the same for every x: the range either stays as it is or
    // becomes empty.
    if (std::fabs(a) < 1e-12) {
        if (k < low || k >= high) {
            to = from;
        }
        return;
    }
    // A negative slope meets the high bound first, hence the min and max. With a = 2, k = -10 and
    // bounds 0 and 20 the range is 5 to 15. It can come out reversed, which callers must treat as
    // empty.
    const double first = (low - k) / a;
    const double second = (high - k) / a;
    from = std::max(from, std::min(first, second));
    to = std::min(to, std::max(first, second));
}

// A picture sampled along one target row, with what clamping keeps every read in the frame.
struct Sampler {
    const uint32_t* origin;  // the picture's pixel (0, 0)
    int stride;
    // Both ends are allowed positions. The low ones may be -1.0, the clear pixel before the
    // picture.
    int uLow, uHigh, vLow, vHigh;  // sample positions allowed, 16.16
    bool nearest;

    uint32_t At(int u, int v) const {
        if (nearest) {
            // Clamping comes before the shift, so the index stays in the frame however far the
            // position lies. The shift rounds down, so -0.5 falls in pixel -1.
            const int x = std::clamp(u, uLow, uHigh) >> 16;
            const int y = std::clamp(v, vLow, vHigh) >> 16;
            return origin[y * stride + x];
        }
        // Between the four pixels whose centres surround (u, v).
        const int s = std::clamp(u - kOne / 2, uLow, uHigh);
        // Pixel centres lie at halves, so half a pixel is taken off: 3.5 becomes 3.0 and gives
        // pixel 3 alone, while 4.0 becomes 3.5 and mixes pixels 3 and 4 equally.
        const int t = std::clamp(v - kOne / 2, vLow, vHigh);
        const uint32_t* top = origin + (t >> 16) * stride + (s >> 16);
        if ((top[0] | top[1] | top[stride] | top[stride + 1]) == 0) {
            return 0;  // most of a sprite's margin
        }
        // The upper eight of the 16 fraction bits, so the weight is 0 to 255, as Lerp requires.
        const uint32_t fx = (static_cast<uint32_t>(s) >> 8) & 0xFFu;
        const uint32_t fy = (static_cast<uint32_t>(t) >> 8) & 0xFFu;
        return Lerp(Lerp(top[0], top[1], fx), Lerp(top[stride], top[stride + 1], fx), fy);
    }
};

Sampler SamplerFor(const PremultipliedPicture& picture, bool nearest, QuadRasterizer::Edges edges) {
    Sampler sampler{picture.Row(0), picture.stride(), 0, 0, 0, 0, nearest};
    const bool faded = edges == QuadRasterizer::Edges::Faded;
    if (nearest) {
        // The clear frame shows beyond a faded edge.
        sampler.uLow = faded ? -kOne : 0;
        sampler.vLow = faded ? -kOne : 0;
        // The last position still inside the last pixel: at width 4 it is 4 * 65536 - 1, which
        // shifts down to pixel 3. A faded picture has one more, the clear pixel after it.
        sampler.uHigh = (faded ? picture.width + 1 : picture.width) * kOne - 1;
        sampler.vHigh = (faded ? picture.height + 1 : picture.height) * kOne - 1;
    } else {
        sampler.uLow = faded ? -kOne : 0;
        sampler.vLow = faded ? -kOne : 0;
        // At also reads the pixel to the right. With faded edges the last pair is the picture's
        // last pixel and the clear one beyond; otherwise the position stops exactly on the last
        // pixel, and the neighbour is read with weight 0.
        sampler.uHigh = faded ? picture.width * kOne - 1 : (picture.width - 1) * kOne;
        sampler.vHigh = faded ? picture.height * kOne - 1 : (picture.height - 1) * kOne;
    }
    return sampler;
}

// Half a pixel beyond the picture's edges when they fade.
double MarginOf(bool nearest, QuadRasterizer::Edges edges) {
    // With filtering, a sample at the edge itself is half clear and one half a pixel outside is
    // wholly clear, so the fade ends there. The nearest pixel has no such mixture.
    return edges == QuadRasterizer::Edges::Faded && !nearest ? 0.5 : 0.0;
}

double Determinant(const QuadMap& map) {
    return map.ux * map.vy - map.uy * map.vx;
}

// A quad squeezed to nothing, stretched beyond measure or at no real place shows nothing.
bool Shows(const PremultipliedPicture& picture, const QuadMap& map) {
    const double det = Determinant(map);
    // An infinite or NaN slope makes the determinant infinite or NaN as well, so testing it covers
    // all four slopes. A quad of zero width or height is caught this way, since MapQuad divides by
    // them.
    const bool real = std::isfinite(map.u0) && std::isfinite(map.v0) && std::isfinite(det);
    return picture.width > 0 && picture.height > 0 && real && std::fabs(det) >= 1e-12;
}

// u and v stepped by du and dv `count` times, wrapping as the sums in 32 bits do.
int Stepped(int start, int step, int count) {
    // Signed overflow is undefined in C++; unsigned sums wrap just as the vector lanes do, which
    // keeps the plain and wide samples equal.
    return static_cast<int>(static_cast<uint32_t>(start) +
                            static_cast<uint32_t>(step) * static_cast<uint32_t>(count));
}

// `count` samples along a row, from (u, v) on by (du, dv).
void SampleRun(const Sampler& sampler, int u, int v, int du, int dv, int count, uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        out[i] = sampler.At(Stepped(u, du, i), Stepped(v, dv, i));
    }
}

#if defined(LAWNKEEP_AVX2)
// Each channel of p and q weighed by 256 - f and f, as Lerp does: no channel's sum passes 16
// bits, so 16-bit lanes give the same bits.
__attribute__((target("avx2"))) __m256i Lerp8(__m256i p, __m256i q, __m256i f) {
    // Each pixel's weight is copied into the upper half of its 32-bit lane, so both channels held
    // there are multiplied by it.
    const __m256i f16 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    const __m256i g16 = _mm256_sub_epi16(_mm256_set1_epi16(256), f16);
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i redBlue =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, low), g16),
                                           _mm256_mullo_epi16(_mm256_and_si256(q, low), f16)),
                          8);
    const __m256i alphaGreen =
        _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), g16),
                                          _mm256_mullo_epi16(_mm256_srli_epi16(q, 8), f16)),
                         _mm256_set1_epi32(static_cast<int>(0xFF00FF00u)));
    return _mm256_or_si256(redBlue, alphaGreen);
}

// Eight samples at (us, vs), the same as Sampler::At gives one by one. The clamps keep every
// read in the picture's frame, wherever the lanes point.
__attribute__((target("avx2"))) __m256i Sample8(const Sampler& sampler, __m256i us, __m256i vs) {
    const __m256i uLow = _mm256_set1_epi32(sampler.uLow);
    const __m256i uHigh = _mm256_set1_epi32(sampler.uHigh);
    const __m256i vLow = _mm256_set1_epi32(sampler.vLow);
    const __m256i vHigh = _mm256_set1_epi32(sampler.vHigh);
    const __m256i stride = _mm256_set1_epi32(sampler.stride);
    const auto* origin = reinterpret_cast<const int*>(sampler.origin);
    if (sampler.nearest) {
        const __m256i s = _mm256_min_epi32(_mm256_max_epi32(us, uLow), uHigh);
        const __m256i t = _mm256_min_epi32(_mm256_max_epi32(vs, vLow), vHigh);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(t, 16), stride),
                                            _mm256_srai_epi32(s, 16));
        // The index counts pixels, and the scale of 4 turns it into bytes.
        return _mm256_i32gather_epi32(origin, at, 4);
    }
    const __m256i half = _mm256_set1_epi32(kOne / 2);
    const __m256i s = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(us, half), uLow), uHigh);
    const __m256i t = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(vs, half), vLow), vHigh);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(t, 16), stride),
                                        _mm256_srai_epi32(s, 16));
    const __m256i fraction = _mm256_set1_epi32(0xFF);
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(s, 8), fraction);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(t, 8), fraction);
    // At stops early when all four pixels are clear. Here they are mixed regardless, and zeros mix
    // to zero, so the result is the same.
    const __m256i top =
        Lerp8(_mm256_i32gather_epi32(origin, at, 4), _mm256_i32gather_epi32(origin + 1, at, 4), fx);
    const __m256i bottom = Lerp8(_mm256_i32gather_epi32(origin + sampler.stride, at, 4),
                                 _mm256_i32gather_epi32(origin + sampler.stride + 1, at, 4), fx);
    return Lerp8(top, bottom, fy);
}

// SampleRun eight samples at a time, the last few under a mask.
__attribute__((target("avx2"))) void SampleRunAvx2(const Sampler& sampler, int u, int v, int du,
                                                   int dv, int count, uint32_t* out) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i us =
        _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i vs =
        _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    // The starting lanes are 0 to 7 steps along, so each lane moves on by eight steps at a time.
    const __m256i uStep = _mm256_set1_epi32(Stepped(0, du, 8));
    const __m256i vStep = _mm256_set1_epi32(Stepped(0, dv, 8));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Sample8(sampler, us, vs));
        us = _mm256_add_epi32(us, uStep);
        vs = _mm256_add_epi32(vs, vStep);
    }
    if (i < count) {
        // Selects the lanes below the number still wanted, so nothing is written past out's end.
        // All eight are still sampled, which the clamps in Sample8 allow.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, Sample8(sampler, us, vs));
    }
    _mm256_zeroupper();
}
#endif

// Clear pixels laid change nothing under them: a span with clear ones after it runs on over
// them to a whole group of eight, while it stays on the target's row, and spares the slow ends.
int RunOn(int count, bool clearAfter, int column, const PixelTarget& target) {
    // A span of 13 becomes 16 if the row has room for it from this column, and otherwise stays 13.
    const int whole = (count + kGroup - 1) / kGroup * kGroup;
    return clearAfter && column + whole <= target.width ? whole : count;
}

// How spans are laid and sampled: by default the widest this processor has.
struct Spans {
    // The defaults are the versions for this build without AVX2. Any replacement must give the
    // same bits for premultiplied pixels.
    void (*lay)(const uint32_t* from, uint32_t* to, int count, const Weights& w) = LaySpan;
    void (*sample)(const Sampler& sampler, int u, int v, int du, int dv, int count,
                   uint32_t* out) = SampleRun;
};

Spans WidestThereAre() {
    Spans chosen;
#if defined(LAWNKEEP_AVX2)
    // Running AVX2 instructions on a processor without them would stop the program, so this is
    // asked before the pointers are handed out.
    if (__builtin_cpu_supports("avx2")) {
        chosen.lay = LaySpanAvx2;
        chosen.sample = SampleRunAvx2;
    }
#endif
    return chosen;
}

// Chosen at first use and then kept. Blit and Draw hold a reference to it while they run, so it
// must not change during a draw.
Spans& Used() {
    static Spans spans = WidestThereAre();
    return spans;
}

// To 16.16, so 1.5 becomes 98304. Values are held to about 16384 pixels either way, so that the
// rounded number fits an int. NaN has no result here; Shows turns such maps away first.
int Fixed(double value) {
    constexpr double kLimit = std::numeric_limits<int32_t>::max() / 2;
    return static_cast<int>(std::lround(std::clamp(value * kOne, -kLimit, kLimit)));
}

}  // namespace

bool QuadRasterizer::HasWiderSpans() {
    // The pointers differ only when WidestThereAre has put a wider function in place.
    return WidestThereAre().lay != Spans{}.lay;
}

void QuadRasterizer::UseWidestSpans(bool widest) {
    Used() = widest ? WidestThereAre() : Spans{};
}

void PremultipliedPicture::Resize(int newWidth, int newHeight) {
    width = std::max(0, newWidth);
    height = std::max(0, newHeight);
    // The two extra rows are the clear frame above and below, which sampling past an edge reads.
    // Everything is set to 0, so earlier contents are lost.
    pixels.assign(static_cast<size_t>(stride()) * static_cast<size_t>(height + 2), 0u);
    // The spans start out empty, so Blit draws nothing until FindShownSpans has run on the filled
    // pixels.
    firstShown.assign(static_cast<size_t>(height), 0);
    endShown.assign(static_cast<size_t>(height), 0);
}

// Trims the clear pixels at both ends of a row; clear ones in between stay in the span. It must
// run again after the pixels change, or Blit would cut off newly shown ones. Bounds are stored in
// 16 bits, which limits the width to 65535.
void PremultipliedPicture::FindShownSpans() {
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = Row(y);
        int first = 0;
        while (first < width && row[first] == 0) {
            ++first;
        }
        int end = width;
        while (end > first && row[end - 1] == 0) {
            --end;
        }
        // In a row whose pixels 2 to 4 show, this stores 2 and an end of 5; a wholly clear row
        // stores 0 and 0.
        firstShown[static_cast<size_t>(y)] = static_cast<uint16_t>(first < end ? first : 0);
        endShown[static_cast<size_t>(y)] = static_cast<uint16_t>(first < end ? end : 0);
    }
}

PremultipliedPicture QuadRasterizer::FromTexture(const Texture& texture, bool silhouette) {
    PremultipliedPicture picture;
    picture.Resize(texture.width(), texture.height());
    const uint8_t* from = texture.pixels().data();
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = picture.Row(y);
        for (int x = 0; x < picture.width; ++x, from += 4) {
            const uint32_t a = from[3];
            // A silhouette is white at the texture's alpha, and premultiplied white has the alpha
            // in each channel. The tint then gives the shape its colour.
            const uint32_t r = silhouette ? a : Div255(from[0] * a);
            const uint32_t g = silhouette ? a : Div255(from[1] * a);
            const uint32_t b = silhouette ? a : Div255(from[2] * a);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    picture.FindShownSpans();
    return picture;
}

// Gives the map from the target back to the picture: u = ux * x + uy * y + u0, and v likewise.
// Draw can then ask for each target pixel where it lies in the picture. A positive angle turns the
// quad's +x side towards +y.
QuadMap QuadRasterizer::MapQuad(double x, double y, double width, double height, double pivotX,
                                double pivotY, double degrees, bool flipX, bool flipY,
                                int pictureWidth, int pictureHeight) {
    const double cosine = std::cos(degrees * kDegreesToRadians);
    const double sine = std::sin(degrees * kDegreesToRadians);
    const double centreX = x + pivotX;
    const double centreY = y + pivotY;
    // Turned back about the centre into the quad, flipped there, scaled into the picture.
    const double su = (flipX ? -1.0 : 1.0) * pictureWidth / width;
    const double sv = (flipY ? -1.0 : 1.0) * pictureHeight / height;
    QuadMap map;
    map.ux = su * cosine;
    map.uy = su * sine;
    // Without a turn, a picture 40 wide on a quad 20 wide at x = 10 has slope 2 and u0 = -20, so x
    // = 10 to 30 gives 0 to 40. Flipped, the slope is -2 and u0 is 20 + 40 = 60, which gives 40 to
    // 0.
    map.u0 = su * (pivotX - cosine * centreX - sine * centreY) + (flipX ? pictureWidth : 0);
    map.vx = -sv * sine;
    map.vy = sv * cosine;
    map.v0 = sv * (pivotY + sine * centreX - cosine * centreY) + (flipY ? pictureHeight : 0);
    return map;
}

RowSpan QuadRasterizer::BlitRows(const PremultipliedPicture& picture, int y, int targetHeight) {
    const int first = std::clamp(y, 0, targetHeight);
    // Clamped from first on, so a picture wholly off the target gives an empty range. One 10 tall
    // at y = -3 gives rows 0 to 7, the end not included.
    const int end = std::clamp(y + picture.height, first, targetHeight);
    return {first, end};
}

void QuadRasterizer::Blit(const PremultipliedPicture& picture, int x, int y, const Paint& paint,
                          PixelTarget& target, RowSpan rows) {
    const Weights weights = WeightsOf(paint);
    const Spans& spans = Used();
    const int top = std::max(rows.first, 0);
    const int bottom = std::min(rows.end, target.height);
    // Rows from here on count in the picture, so the target's bounds are shifted by y.
    const int firstRow = std::max(0, top - y);
    const int endRow = std::min(picture.height, bottom - y);
    for (int row = firstRow; row < endRow; ++row) {
        const int shownEnd = picture.endShown[static_cast<size_t>(row)];
        // For a picture that starts left of the target, -x is its first column that lies on it.
        const int first = std::max<int>(picture.firstShown[static_cast<size_t>(row)], -x);
        const int end = std::min(shownEnd, target.width - x);
        if (first < end) {
            uint32_t* to =
                target.pixels + static_cast<ptrdiff_t>(y + row) * target.stride + x + first;
            // Only after the row's last shown pixel are the next ones known to be clear, so a span
            // cut short by the target's edge is not run on.
            spans.lay(picture.Row(row) + first, to,
                      RunOn(end - first, end == shownEnd, x + first, target), weights);
        }
    }
}

RowSpan QuadRasterizer::DrawRows(const PremultipliedPicture& picture, const QuadMap& map,
                                 bool nearest, Edges edges, int targetHeight) {
    if (!Shows(picture, map)) {
        return {0, 0};
    }
    const double det = Determinant(map);
    const double margin = MarginOf(nearest, edges);
    // The rows the picture's corners span on the target.
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    for (double u : {-margin, picture.width + margin}) {
        for (double v : {-margin, picture.height + margin}) {
            // The map solved backwards for y at a corner of the picture; Shows has made sure that
            // det is not close to 0.
            const double y = (-map.vx * (u - map.u0) + map.ux * (v - map.v0)) / det;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double rows = targetHeight;
    // Clamped before the conversion, as a far corner can lie beyond what an int holds. The end has
    // a row to spare; Draw finds an empty span on a row the picture misses.
    const int firstRow = static_cast<int>(std::floor(std::clamp(top, 0.0, rows)));
    const int endRow = static_cast<int>(std::ceil(std::clamp(bottom + 1.0, 0.0, rows)));
    return {firstRow, std::max(firstRow, endRow)};
}

void QuadRasterizer::Draw(const PremultipliedPicture& picture, const QuadMap& map, bool nearest,
                          Edges edges, const Paint& paint, PixelTarget& target, RowSpan rows) {
    // Also turns away maps that show nothing, so the sums below work on finite numbers, and keeps
    // the rows within the target whatever range was asked for.
    const RowSpan reached = DrawRows(picture, map, nearest, edges, target.height);
    const int firstRow = std::max(reached.first, rows.first);
    const int endRow = std::min(reached.end, rows.end);
    if (firstRow >= endRow) {
        return;
    }
    // What of the picture reaches the target.
    const double margin = MarginOf(nearest, edges);
    const double uLow = -margin;
    const double vLow = -margin;
    const double uHigh = picture.width + margin;
    const double vHigh = picture.height + margin;
    const Weights weights = WeightsOf(paint);
    const Sampler sampler = SamplerFor(picture, nearest, edges);
    const Spans& spans = Used();
    const int du = Fixed(map.ux);
    const int dv = Fixed(map.vx);
    uint32_t sampled[kSampledRun + kGroup];
    for (int row = firstRow; row < endRow; ++row) {
        // A target pixel is judged by its centre, here and along the row.
        const double centreY = row + 0.5;
        const double uRow = map.uy * centreY + map.u0;
        const double vRow = map.vy * centreY + map.v0;
        // The range is in centre positions: column 0 has its centre at 0.5, and width + 0.5 is the
        // first one past the row.
        double from = 0.5;
        double to = target.width + 0.5;
        Narrow(map.ux, uRow, uLow, uHigh, from, to);
        Narrow(map.vx, vRow, vLow, vHigh, from, to);
        const double columns = target.width;
        // The first column whose centre is not before from: 3.2 gives ceil(2.7) = 3, with its
        // centre at 3.5. The end is found the same way and is itself left out, so a reversed range
        // draws nothing.
        const int first = static_cast<int>(std::ceil(std::clamp(from - 0.5, 0.0, columns)));
        const int end = static_cast<int>(std::ceil(std::clamp(to - 0.5, 0.0, columns)));
        uint32_t* out = target.pixels + static_cast<ptrdiff_t>(row) * target.stride;
        for (int x = first; x < end; x += kSampledRun) {
            const int count = std::min(kSampledRun, end - x);
            // Each run starts from the exact position again. The rounded step is off by at most
            // half of 1/65536 a pixel, so over 255 steps the error stays near 0.002 pixels.
            const int u = Fixed(map.ux * (x + 0.5) + uRow);
            const int v = Fixed(map.vx * (x + 0.5) + vRow);
            spans.sample(sampler, u, v, du, dv, count, sampled);
            const int laid = RunOn(count, true, x, target);
            // The buffer still holds samples of earlier runs; those the longer span would lay must
            // be cleared first.
            std::fill(sampled + count, sampled + laid, 0u);
            spans.lay(sampled, out + x, laid, weights);
        }
    }
}

}  // namespace engine
