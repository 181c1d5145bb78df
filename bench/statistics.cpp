/*
 * Computes order statistics on sorted copies, so the caller's samples keep their order.
 */
#include "bench/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bench {

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double percentile(std::vector<double> samples, double percent) {
    std::sort(samples.begin(), samples.end());
    // With 10 samples and 25 percent, 2.5 rounds up to rank 3, which is index 2. The clamp keeps
    // the rank within the samples.
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100 * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

} // namespace bench
