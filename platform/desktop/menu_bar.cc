/*
 * Turns a Menu tree into GTK widgets and measures the resulting bar. NewMenuShell and NewItem call
 * each other, going one submenu deeper each time; an item without a submenu gets the activate
 * handler and perhaps an accelerator. The height is cached for one menu at a time and by its
 * identity, so items added to that menu later don't cause a new measurement.
 */
#include "platform/desktop/menu_bar.h"

#include "platform/desktop/display.h"

namespace platform::desktop {
namespace {

void Perform(GtkMenuItem*, gpointer item) { static_cast<MenuItem*>(item)->perform(); }

void ReleaseItem(gpointer item, GClosure*) { static_cast<MenuItem*>(item)->Release(); }

GtkWidget* NewItem(MenuItem* item, GtkAccelGroup* accelerators);

GtkWidget* NewMenuShell(GtkWidget* shell, Menu* menu, GtkAccelGroup* accelerators) {
  for (const auto& item : menu->items())
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), NewItem(item.get(), accelerators));
  return shell;
}

GtkWidget* NewItem(MenuItem* item, GtkAccelGroup* accelerators) {
  GtkWidget* widget = gtk_menu_item_new_with_label(item->title().c_str());
  if (Menu* submenu = item->submenu()) {
    GtkWidget* menu = NewMenuShell(gtk_menu_new(), submenu, accelerators);
    gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
    return widget;
  }
  // The widget holds the item for as long as it can be chosen.
  item->AddRef();
  // GLib calls ReleaseItem when the handler's closure goes away with the widget, which balances
  // the AddRef.
  g_signal_connect_data(widget, "activate", G_CALLBACK(Perform), item, ReleaseItem, GConnectFlags(0));
  const std::string& key = item->keyEquivalent();
  // One byte such as "q" becomes Control+q; an empty or longer string gets no accelerator.
  if (key.size() == 1) {
    gtk_widget_add_accelerator(widget, "activate", accelerators, gdk_unicode_to_keyval(key[0]), GDK_CONTROL_MASK,
                               GTK_ACCEL_VISIBLE);
  }
  return widget;
}

}  // namespace

GtkWidget* NewMenuBar(Menu* menu, GtkAccelGroup* accelerators) {
  return NewMenuShell(gtk_menu_bar_new(), menu, accelerators);
}

double MenuBarHeight(Menu* menu) {
  if (!menu || !HasDisplay())
    return 0;
  // Measured once per menu: a bar of it, as a window would show it.
  static auto* measured = new CefRefPtr<Menu>();
  static double height = 0;
  // The cached reference keeps the old menu alive, so a new one can't reuse its address and be
  // taken for it.
  if (menu != measured->get()) {
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    GtkWidget* bar = g_object_ref_sink(NewMenuBar(menu, accelerators));
    // Hidden widgets ask for no height, so the bar is shown before it is measured, though it is in
    // no window.
    gtk_widget_show_all(bar);
    int natural = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &natural);
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    g_object_unref(accelerators);
    *measured = menu;
    height = natural;
  }
  return height;
}

}  // namespace platform::desktop
