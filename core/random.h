// The program's random choices. gf_randomIndex and gf_shuffleStrings obey RANDOM (off: always
// the same choice); gf_randomizePercent is always random. Every thread has its own engine.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace apx {

// The calling thread's Mersenne Twister, seeded once from the system's random source.
std::mt19937& gf_randomEngine();

// An index in [0, n); 0 when RANDOM is off or n < 2.
uint64_t gf_randomIndex(int64_t n);
void gf_shuffleStrings(std::vector<std::string>& items);
// value plus or minus percent of it; the sign is random.
double gf_randomizePercent(double value, double percent);

} // namespace apx
