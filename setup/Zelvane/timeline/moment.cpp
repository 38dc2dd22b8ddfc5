// Exact signed times.
#include "moment.h"

namespace zelvane {
namespace {

// Euclid's algorithm on magnitudes: `a` is made non-negative first and each remainder is folded to
// non-negative, so the result is never negative whatever the signs. When `b` is 0 the result is
// |a|.
WideInt gcd(WideInt a, WideInt b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const WideInt rest = a % b;
        a = b;
        b = rest < 0 ? -rest : rest;
    }
    return a;
}

// The bound is symmetric, so INT64_MIN is never stored as a numerator, and negating any numerator
// (as operator- does) stays in range.
constexpr WideInt int64_limit = static_cast<WideInt>(INT64_MAX);

}  // namespace

Moment Moment::of(RationalTime time) {
    return of(time.num, time.den);
}

// Example: of(-6, -4) moves the sign up to give 6/4, divides by gcd 2, and returns 3/2.
Moment Moment::of(WideInt num, WideInt den) {
    if (den == 0) throw TimeValueError("a time with a zero denominator");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // A zero numerator reduces to 0/1 by dividing by `den` itself.
    const WideInt divisor = num == 0 ? den : gcd(num, den);
    num /= divisor;
    den /= divisor;
    if (num > int64_limit || num < -int64_limit || den > int64_limit)
        throw TimeValueError("a time beyond the range of 64 bits");
    return {static_cast<std::int64_t>(num), static_cast<std::int64_t>(den)};
}

std::int64_t Moment::frame(FrameDuration frame) const {
    if (num < 0) throw TimeValueError("a negative time has no frame");
    return frame.frame_index(RationalTime{num, den});
}

// Cross-multiplies in 128 bits so no product overflows; of() then reduces the sum and throws if it
// still exceeds 64 bits.
Moment operator+(Moment a, Moment b) {
    return Moment::of(static_cast<WideInt>(a.num) * b.den + static_cast<WideInt>(b.num) * a.den,
                      static_cast<WideInt>(a.den) * b.den);
}

Moment operator-(Moment a, Moment b) {
    return a + Moment{-b.num, b.den};
}

// Comparing cross products is exact because both denominators are positive.
std::strong_ordering operator<=>(Moment a, Moment b) {
    return static_cast<WideInt>(a.num) * b.den <=> static_cast<WideInt>(b.num) * a.den;
}

}  // namespace zelvane
