// lanes: sixteen signed bytes side by side, compared and combined at once, and their helpers.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

// The one switch between SSE2 and the plain loops that stand in for it: SSE2 where the machine
// has it, unless RETANGULOS_PORTABLE_LANES asks for the plain loops.
#if defined(__SSE2__) && !defined(RETANGULOS_PORTABLE_LANES)
#define RETANGULOS_SSE2_LANES 1
#include <emmintrin.h>
#endif

using Lane = std::int8_t __attribute__((vector_size(16)));
constexpr int LANE_COUNT = 16;

// Each lane's own index, 0 to LANE_COUNT-1.
constexpr Lane LANE_INDEX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Bit k is set for every lane k of mask that is all ones; mask holds only all-ones and zero
// lanes, as comparisons make them.
inline unsigned laneBits(Lane mask)
{
#if defined(RETANGULOS_SSE2_LANES)
    return static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(mask)));
#else
    unsigned bits = 0;
    for (int k = 0; k < LANE_COUNT; ++k) {
        bits |= static_cast<unsigned>(mask[k] & 1) << k;
    }
    return bits;
#endif
}

// The index of the lowest bit set, or -1 when none is.
inline int firstBit(unsigned bits)
{
    return bits == 0 ? -1 : std::countr_zero(bits);
}

// Lane k of the result is lane k+Count of values, and the last Count lanes are 0.
template <int Count>
Lane laneShift(Lane values)
{
#if defined(RETANGULOS_SSE2_LANES)
    return std::bit_cast<Lane>(_mm_srli_si128(std::bit_cast<__m128i>(values), Count));
#else
    Lane shifted{};
    for (int k = 0; k + Count < LANE_COUNT; ++k) {
        shifted[k] = values[k + Count];
    }
    return shifted;
#endif
}

// The largest of the lanes, all of which are 0 or more.
inline int laneMax(Lane values)
{
#if defined(RETANGULOS_SSE2_LANES)
    // Halves folded onto each other: the values are not negative, so unsigned bytes order alike.
    __m128i v = std::bit_cast<__m128i>(values);
    v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
    return _mm_cvtsi128_si32(v) & 0xff;
#else
    int most = 0;
    for (int k = 0; k < LANE_COUNT; ++k) {
        most = std::max(most, static_cast<int>(static_cast<std::uint8_t>(values[k])));
    }
    return most;
#endif
}
