#include "shell/printer_state_hook.h"

#include <algorithm>
#include <vector>

#include "services/usb/print_manger.h"
#include "shell/root_window_mac.h"

namespace client {
namespace {

using Print::PrintManger;

// Every root window that took the hook and has not handed it back, oldest
// first; the last one holds it.
std::vector<RootWindowMac*>& Holders() {
  static auto* holders = new std::vector<RootWindowMac*>();
  return *holders;
}

// Replaces the manager's hook under its lock, so no callback still runs
// with the previous user data when this returns.
void PointHookAt(RootWindowMac* root_window) {
  if (!root_window) {
    PrintManger::GetInstance()->SetPrintHook(nullptr, nullptr, nullptr);
    return;
  }
  PrintManger::GetInstance()->SetPrintHook(
      root_window, print_state_Delegate<RootWindowMac, &RootWindowMac::PrintStateDelegate>,
      print_list_Delegate<RootWindowMac, &RootWindowMac::PrintListDelegate>);
}

}  // namespace

void TakePrinterStateHook(RootWindowMac* root_window) {
  std::vector<RootWindowMac*>& holders = Holders();
  holders.erase(std::remove(holders.begin(), holders.end(), root_window), holders.end());
  holders.push_back(root_window);
  PointHookAt(root_window);
}

void HandBackPrinterStateHook(RootWindowMac* root_window) {
  std::vector<RootWindowMac*>& holders = Holders();
  auto it = std::find(holders.begin(), holders.end(), root_window);
  if (it == holders.end())
    return;
  const bool held = it + 1 == holders.end();
  holders.erase(it);
  if (held)
    PointHookAt(holders.empty() ? nullptr : holders.back());
}

RootWindowMac* PrinterStateHookHolder() { return Holders().empty() ? nullptr : Holders().back(); }

}  // namespace client
