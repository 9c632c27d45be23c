#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Keeps the compiler from dropping or moving the work that wrote *p.
inline void consume(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

// Runs the contenders in turn, rounds times, and gives each one's median seconds per round.
inline std::vector<double> medians(const std::vector<std::function<void()>>& contenders,
                                   int rounds) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> times(contenders.size());
    for (auto& c : contenders) c(); // warm up
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const auto t0 = Clock::now();
            contenders[i]();
            times[i].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    std::vector<double> out;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        out.push_back(t[t.size() / 2]);
    }
    return out;
}
