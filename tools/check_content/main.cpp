// check-content [ASSETS]: checks the scene files and asset sources; prints each problem and exits 1 if any.
#include <iostream>

#include "content_check.hpp"

int main(int argc, char** argv) {
  const std::string assets = argc > 1 ? argv[1] : "assets";
  const auto problems = content::check_content(assets);
  for (const auto& p : problems) std::cerr << p.line() << "\n";
  if (!problems.empty()) {
    std::cerr << problems.size() << " problem(s) in " << assets << "\n";
    return 1;
  }
  std::cout << "content of " << assets << " is complete\n";
  return 0;
}
