// Prints the best time, in nanoseconds for a pixel, in which the platform draws the quad of raster.cpp.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>

#include "bench/grid.h"

int main() {
  using namespace Sarnel::Testing;
  using Clock = std::chrono::steady_clock;
  constexpr int Repetitions = 5, Draws = 50;
  Grid quad;

  // Reading the picture waits for the drawing. What the reading itself costs is timed alone, and taken off.
  const auto bestTime = [&](int draws) {
    std::chrono::duration<double, std::nano> best(std::numeric_limits<double>::infinity());
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < draws; ++i) quad.DrawAll();
      quad.Picture();
      best = std::min<decltype(best)>(best, Clock::now() - start);
    }
    return best.count();
  };
  std::cout << (bestTime(1 + Draws) - bestTime(1)) / Draws / (Grid::TargetSide * Grid::TargetSide) << "\n";
}
