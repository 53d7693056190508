// An assistive application for the tests: over AT-SPI it finds the
// application with the process id it is given, and prints every object
// below it as "role: name", one a line, depth first, indented two spaces a
// level. With "press PARENT_ROLE ROLE NAME" it also does the first action of
// the first object of that role and name whose parent has that role. It
// gives up after a while when the application never shows on the bus.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Depth first; a page's tree is shallow, the bound only guards a cycle.
constexpr int kMaxDepth = 64;

AtspiAccessible* FindApplication(int pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  const gint count = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < count && !found; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (application && static_cast<int>(atspi_accessible_get_process_id(application, nullptr)) == pid)
      found = application;
    else if (application)
      g_object_unref(application);
  }
  g_object_unref(desktop);
  return found;
}

struct Press {
  std::string parent_role, role, name;
  bool done = false;
};

void Print(AtspiAccessible* object, int depth, const std::string& parent_role, Press& press) {
  gchar* role = atspi_accessible_get_role_name(object, nullptr);
  gchar* name = atspi_accessible_get_name(object, nullptr);
  std::printf("%*s%s: %s\n", depth * 2, "", role ? role : "", name ? name : "");
  const std::string own_role = role ? role : "";
  if (!press.done && !press.role.empty() && role && name && press.parent_role == parent_role &&
      press.role == role && press.name == name) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (action) {
      press.done = atspi_action_do_action(action, 0, nullptr);
      g_object_unref(action);
    }
  }
  g_free(role);
  g_free(name);
  if (depth >= kMaxDepth)
    return;
  const gint count = atspi_accessible_get_child_count(object, nullptr);
  for (gint i = 0; i < count; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
      Print(child, depth + 1, own_role, press);
      g_object_unref(child);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: atspi_reader PID [press PARENT_ROLE ROLE NAME]\n");
    return 2;
  }
  const int pid = std::atoi(argv[1]);
  Press press;
  if (argc == 6)
    press = {argv[3], argv[4], argv[5]};
  atspi_init();
  AtspiAccessible* application = nullptr;
  for (int attempt = 0; attempt < 200 && !application; ++attempt) {
    application = FindApplication(pid);
    if (!application)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!application) {
    std::fprintf(stderr, "atspi_reader: no application with process id %d\n", pid);
    return 1;
  }
  Print(application, 0, "", press);
  g_object_unref(application);
  atspi_exit();
  return press.role.empty() || press.done ? 0 : 1;
}
