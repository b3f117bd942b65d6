#pragma once

#include <cmath>

// Small signal helpers shared by the kick voice and its output chain.
namespace VoiceDsp
{
    // 1 - e^(-2 pi f / sr) in float: the coefficient of a one-pole smoother with corner f.
    inline float onePoleCoefficient (float hertz, float sampleRate) noexcept
    {
        return 1.0f - std::exp (-6.2831855f * hertz / sampleRate);
    }

    inline float softClip (float x) noexcept { return x / (1.0f + std::abs (x)); }

    // Leaves |v| <= threshold alone and bends what lies beyond it with a soft clip.
    inline float clipAbove (float v, float threshold) noexcept
    {
        if (v > threshold)
        {
            const float d = v - threshold;
            return d / (std::abs (d) + 1.0f) + threshold;
        }
        if (v < -threshold)
        {
            const float d = v + threshold;
            return d / (std::abs (d) + 1.0f) - threshold;
        }
        return v;
    }

    // sin x for |x| <= pi/2: the Taylor series summed up to x^21, whose remainder at pi/2 is
    // below 3e-17, so the result is within an ulp or two of std::sin. Written for a double and for
    // a pair of them, with the same operations in the same order, so both give the same bits.
    template <typename Value>
    Value sinOfQuarterTurn (Value x) noexcept
    {
        // sin x = x - x^3 (1/3! - x^2/5! + x^4/7! - ... - x^18/21!), the bracket by Horner's rule.
        const Value x2 = x * x;
        Value p = x2 * -1.9572941063391263e-20 + 8.22063524662433e-18;
        p = p * x2 - 2.8114572543455206e-15;
        p = p * x2 + 7.647163731819816e-13;
        p = p * x2 - 1.6059043836821613e-10;
        p = p * x2 + 2.505210838544172e-08;
        p = p * x2 - 2.7557319223985893e-06;
        p = p * x2 + 0.0001984126984126984;
        p = p * x2 - 0.008333333333333333;
        p = p * x2 + 0.16666666666666666;
        return x - x * x2 * p;
    }

    // sin (2 pi cycles) for 0 <= cycles < 1, several times faster than std::sin: the phase is
    // folded onto a quarter turn exactly (every step is exact in double for a phase with a float's
    // precision).
    template <typename Value>
    Value sinOfCyclesGeneric (Value cycles) noexcept
    {
        // sin (2 pi c) = -sin (2 pi t) with t = c - 1/2 in [-1/2, 1/2); fold t into [-1/4, 1/4]
        // with a min and a max (so that loops of it vectorise): t above 1/4 becomes 1/2 - t, t
        // below -1/4 becomes -1/2 - t.
        const Value a = cycles - 0.5, b = 1.0 - cycles;
        const Value upper = a < b ? a : b;
        const Value lower = -0.5 - upper;
        const Value t = upper < lower ? lower : upper;
        return -sinOfQuarterTurn (6.283185307179586476925 * t);
    }

    // cos x for 0 <= x <= pi (a float's pi, a little above, is fine), as sin (pi/2 - x).
    inline double cosOfHalfTurn (double x) noexcept
    {
        return sinOfQuarterTurn (1.5707963267948966192313 - x);
    }

    inline double sinOfCycles (double cycles) noexcept { return sinOfCyclesGeneric (cycles); }

    // sines[k] = sinOfCycles (cycles[k]) for k < n, two at a time.
    inline void sinOfCyclesRow (const float* cycles, double* sines, int n) noexcept
    {
        using Pair = double __attribute__ ((vector_size (16)));
        int k = 0;
        for (; k + 1 < n; k += 2)
        {
            const Pair s = sinOfCyclesGeneric (Pair { cycles[k], cycles[k + 1] });
            sines[k] = s[0];
            sines[k + 1] = s[1];
        }
        for (; k < n; ++k)
            sines[k] = sinOfCycles (cycles[k]);
    }
} // namespace VoiceDsp
