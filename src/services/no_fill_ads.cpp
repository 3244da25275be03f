/*
 * Settles a load within the call, leaving the slot untouched and unfilled.
 */
#include "services/no_fill_ads.hpp"

namespace ads {

void NoFill::load(AdKind kind, const std::string&, const Slot&) {
  if (!host_.report) return;
  host_.report(kind, "request");
  host_.report(kind, "failed");
}

}  // namespace ads
