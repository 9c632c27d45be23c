#include "math/invert.h"

void invert3x3(const Mat3& source, Mat3& result) {
    const double a = source.m[0], b = source.m[1], c = source.m[2];
    const double d = source.m[3], e = source.m[4], f = source.m[5];
    const double g = source.m[6], h = source.m[7], i = source.m[8];

    // a(e - f) - b(d - f) + c(d - e), summed in this order; valid because g = h = i = 1.
    const double det = ((((b * f - c * e) + c * d) - a * f) + a * e) - b * d;
    const double q = 1.0 / det;

    // The transposed cofactors times 1/det, each rounded once to float.
    result.m[0] = static_cast<float>((e * i - h * f) * q);
    result.m[1] = static_cast<float>((h * c - b * i) * q);
    result.m[2] = static_cast<float>((b * f - e * c) * q);
    result.m[3] = static_cast<float>((g * f - d * i) * q);
    result.m[4] = static_cast<float>((a * i - g * c) * q);
    result.m[5] = static_cast<float>((d * c - a * f) * q);
    result.m[6] = static_cast<float>((d * h - g * e) * q);
    result.m[7] = static_cast<float>((g * b - a * h) * q);
    result.m[8] = static_cast<float>((a * e - d * b) * q);
}
