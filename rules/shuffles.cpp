// The shuffles of the exercises, as orders of positions.
#include <numeric>
#include <utility>

#include "rules/task_rules.h"

namespace task_rules {

namespace {
std::vector<int> Identity(int n) {
  std::vector<int> order(static_cast<size_t>(n > 0 ? n : 0));
  std::iota(order.begin(), order.end(), 0);
  return order;
}
}  // namespace

std::vector<int> ShuffleChoiceOrder(const std::vector<int>& heights, Draw draw) {
  const int n = static_cast<int>(heights.size());
  std::vector<int> order = Identity(n);
  if (n < 2) return order;
  const int k = draw(n * n);
  for (int i = 0; i < k; ++i) {
    const int a = 1 + draw(n);
    int b;
    do b = 1 + draw(n);
    while (b == a);
    // The rows stay where they are, so an answer moves only into a place of its height.
    if (heights[static_cast<size_t>(a - 1)] == heights[static_cast<size_t>(b - 1)])
      std::swap(order[static_cast<size_t>(a - 1)], order[static_cast<size_t>(b - 1)]);
  }
  return order;
}

std::vector<int> ShuffleLetterLines(int n, Draw draw) {
  std::vector<int> order = Identity(n);
  // Even a single line draws its count of swaps (none).
  const int k = draw(n);
  for (int e = 0; e < k; ++e) {
    const int a = draw(n);
    int b;
    do b = draw(n);
    while (b == a);
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
  }
  return order;
}

std::vector<int> ShuffleSyllableLines(int n, Draw draw) {
  std::vector<int> order = Identity(n);
  if (n < 2) return order;
  const int k = draw(n);
  for (int i = 0; i < k; ++i) {
    const int a = 1 + draw(n);
    int b;
    do b = 1 + draw(n);
    while (b == a);
    std::swap(order[static_cast<size_t>(a - 1)], order[static_cast<size_t>(b - 1)]);
  }
  return order;
}

}  // namespace task_rules
