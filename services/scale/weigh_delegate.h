// What the scale's port delegate tells the weigh manager.
#pragma once

#include <optional>
#include <string>

class WeighDelegate {
 public:
  virtual ~WeighDelegate() = default;

  // Main queue: the port opened.
  virtual void WeighOpened(const std::string& port_name) = 0;
  // Main queue: bytes arrived; no text when they are not valid UTF-8.
  virtual void WeighSuccess(const std::optional<std::string>& text) = 0;
  // Any thread: the port reported an error.
  virtual void WeighFailed() = 0;
  // Main queue: the device was removed from the system.
  virtual void WeighDimissOpen(const std::string& port_name) = 0;
  // Poll thread: the poll waited in vain and closed the port.
  virtual void WeighNothing(const std::string& port_name) = 0;
};
