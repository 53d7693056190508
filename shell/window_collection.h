#pragma once

// The saved placement of the main window (screen points, origin top left).
struct WindowCollection {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // 0 all-screen, 1 and 3 position and size, 2 maximized (the default);
  // any other value keeps the default size and place.
  int state = 2;
};
