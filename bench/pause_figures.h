#pragma once
// What the pause benchmarks print of the gaps between hand-offs: for each fixed length, how far
// the gaps ran past it (shortest, median, p99, longest) and how many fell short of it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_figures {

/// One pause: its fixed length and the time from its key's hand-off to the next one's, in s.
struct Gap {
    double nominal;
    double gap;
};

inline double at_fraction(const std::vector<double>& sorted, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()));
    return sorted[std::min(index, sorted.size() - 1)];
}

/// One line per fixed length, `note` (if any) beside each.
inline void print_gaps(const std::vector<Gap>& gaps, const std::string& note) {
    std::map<double, std::vector<double>> past;
    for (const Gap& gap : gaps) past[gap.nominal].push_back(gap.gap - gap.nominal);
    std::size_t short_ones = 0;
    for (auto& [nominal, values] : past) {
        std::sort(values.begin(), values.end());
        short_ones += static_cast<std::size_t>(
            std::count_if(values.begin(), values.end(), [](double v) { return v < 0; }));
        std::printf(
            "gap - nominal at %.3f s (%zu): shortest %+.1f, median %+.1f, p99 %+.1f, longest %+.1f us%s\n",
            nominal, values.size(), values.front() * 1e6, at_fraction(values, 0.5) * 1e6,
            at_fraction(values, 0.99) * 1e6, values.back() * 1e6, note.c_str());
    }
    std::printf("pauses shorter than nominal:   %zu of %zu%s\n", short_ones, gaps.size(), note.c_str());
}

}  // namespace bench_figures
