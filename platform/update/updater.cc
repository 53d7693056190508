/*
 * Creates one updater on first use, never freed, and counts requests atomically.
 */
#include "platform/update/updater.h"

namespace platform::update {

Updater* Updater::sharedUpdater() {
  static auto* updater = new Updater();
  return updater;
}

void Updater::checkForUpdates(void* sender) {
  (void)sender;
  ++update_checks_;
}

}  // namespace platform::update
