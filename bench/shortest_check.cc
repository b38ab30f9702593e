// ShortestText against std::to_chars, at scale (not part of ctest).
//
//   shortest_check [--count N] [--seed S]
//       N doubles (default 10^8) in five equal kinds: uniform bit patterns
//       (every exponent, subnormals, both signs, the non-numbers), the CSV
//       file's magnitudes 1e-3 to 1e3 at full precision, whole numbers
//       below 2^31 (the counts), small levels 1e-9 to 1e-4 at full
//       precision, and numbers of one to eight digits times 10^-8 to 10^0
//       (9999.999, 0.25: shorter than the full precision's digits). Every
//       text compared byte for byte; reports the differences and the time
//       per call of each, by kind. Exit status 1 on any difference.
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/shortest_digits.h"

namespace {

const int kKinds = 5;
const char* const kKindNames[kKinds] = {"bit patterns", "1e-3 to 1e3", "counts", "1e-9 to 1e-4",
                                        "short decimals"};
const std::size_t kChunk = 1 << 20;
const std::size_t kSlot = kShortestTextRoom;  // room per text
const std::size_t kRing = 256;

double Draw(int kind, std::mt19937_64& random) {
  switch (kind) {
    case 0: {
      std::uint64_t bits = random();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1: {
      std::uniform_real_distribution<double> exponent(-3, 3);
      return std::pow(10.0, exponent(random));
    }
    case 2:
      return static_cast<double>(random() >> 33);
    case 3: {
      std::uniform_real_distribution<double> exponent(-9, -4);
      return std::pow(10.0, exponent(random));
    }
    default: {
      std::uniform_int_distribution<int> digits(1, 8);
      std::uniform_int_distribution<int> place(-8, 0);
      std::uint64_t m = random() % 100000000;
      for (int n = digits(random); n < 8; ++n) m /= 10;
      char text[32];
      std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m),
                    place(random));
      return std::strtod(text, nullptr);
    }
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 100000000;
  std::uint64_t seed = 9101;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
      count = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: shortest_check [--count N] [--seed S]\n");
      return 2;
    }
  }
  std::mt19937_64 random(seed);
  std::vector<double> values(kChunk);
  std::vector<char> ring(kRing * kSlot);
  std::size_t checksum = 0;
  std::uint64_t done[kKinds] = {};
  std::uint64_t differ[kKinds] = {};
  double oursTime[kKinds] = {};
  double theirsTime[kKinds] = {};
  int shown = 0;
  for (std::uint64_t start = 0; start < count; start += kChunk) {
    int kind = static_cast<int>(start / kChunk % kKinds);
    std::size_t n = static_cast<std::size_t>(count - start < kChunk ? count - start : kChunk);
    for (std::size_t i = 0; i < n; ++i) values[i] = Draw(kind, random);
    // Timed into a small ring of slots that stays in the cache, so that the
    // time is the formatter's and not the memory's; compared afterwards.
    std::size_t sum = 0;
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) {
      sum += ShortestText(&ring[(i % kRing) * kSlot], values[i]);
    }
    oursTime[kind] += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) {
      char* text = &ring[(i % kRing) * kSlot];
      sum += static_cast<std::size_t>(std::to_chars(text, text + kSlot, values[i]).ptr - text);
    }
    theirsTime[kind] += Seconds(t0);
    checksum += sum;
    for (std::size_t i = 0; i < n; ++i) {
      char ours[kSlot];
      char theirs[kSlot];
      std::size_t oursLen = ShortestText(ours, values[i]);
      std::size_t theirsLen =
          static_cast<std::size_t>(std::to_chars(theirs, theirs + kSlot, values[i]).ptr - theirs);
      if (oursLen == theirsLen && std::memcmp(ours, theirs, oursLen) == 0) continue;
      ++differ[kind];
      if (shown++ < 10) {
        std::printf("%a: \"%.*s\" != \"%.*s\"\n", values[i], static_cast<int>(oursLen), ours,
                    static_cast<int>(theirsLen), theirs);
      }
    }
    done[kind] += n;
  }
  std::uint64_t total = 0;
  std::uint64_t totalDiffer = 0;
  std::printf("%-14s %12s %12s %14s %14s\n", "kind", "doubles", "differences", "ShortestText",
              "std::to_chars");
  for (int kind = 0; kind < kKinds; ++kind) {
    if (done[kind] == 0) continue;
    std::printf("%-14s %12" PRIu64 " %12" PRIu64 " %11.1f ns %11.1f ns\n", kKindNames[kind],
                done[kind], differ[kind], 1e9 * oursTime[kind] / done[kind],
                1e9 * theirsTime[kind] / done[kind]);
    total += done[kind];
    totalDiffer += differ[kind];
  }
  std::printf("%" PRIu64 " doubles, %" PRIu64 " differences (checksum %zu)\n", total, totalDiffer,
              checksum);
  return totalDiffer == 0 ? 0 : 1;
}
