#pragma once

/** The soft clipper that ends both gain stages: clamp to -1..1, then 1.5 v - 0.5 v^3 evaluated in
    double precision, then clamp again. It has slope 1.5 at zero and flattens out at the rails, so a
    quiet signal leaves each stage 1.5 times as loud. Infinities end at the rails; a NaN stays NaN. */
[[nodiscard]] inline float softClip (float v) noexcept
{
    v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    const auto d = static_cast<double> (v);
    const auto y = static_cast<float> ((1.5 * d) - (((0.5 * d) * d) * d));
    return y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
}
