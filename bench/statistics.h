#pragma once

#include <vector>

namespace bench {

// The median of `samples`: the mean of the two middle ones for an even count. Not empty.
double median(std::vector<double> samples);

// The nearest-rank percentile: the smallest sample that at least `percent` % of the samples
// do not exceed. Not empty; 0 < percent <= 100.
double percentile(std::vector<double> samples, double percent);

} // namespace bench
