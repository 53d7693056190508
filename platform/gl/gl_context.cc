/*
 * Creates OpenGL contexts through GLX for GDK windows on an X11 display. ChooseVisual and
 * Context::ForWindow pick the visual from the same attribute list, so a window given the former's
 * result fits the context made by the latter. Drawing goes between MakeCurrent and FlushBuffer,
 * which swaps the buffers.
 */
#include "platform/gl/gl_context.h"

#include <GL/glx.h>
#include <gdk/gdkx.h>

namespace platform::gl {
namespace {

int kAttributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
                     8,        GLX_DEPTH_SIZE,   24,           None};

Display* XDisplayOf(GdkScreen* screen) {
  GdkDisplay* display = gdk_screen_get_display(screen);
  // On another backend, such as Wayland, the null display makes ChooseX return null before any GLX
  // call.
  return GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

XVisualInfo* ChooseX(GdkScreen* screen) {
  Display* display = XDisplayOf(screen);
  return display ? glXChooseVisual(display, gdk_x11_screen_get_screen_number(screen), kAttributes) : nullptr;
}

}  // namespace

// The window is held by its X id without a reference, so it must outlive the context.
struct Context::Native {
  Display* display;
  Window window;
  GLXContext context;
};

GdkVisual* ChooseVisual(GdkScreen* screen) {
  XVisualInfo* info = ChooseX(screen);
  if (!info)
    return nullptr;
  GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, info->visualid);
  // Frees just the description from GLX; the visual returned belongs to GDK.
  XFree(info);
  return visual;
}

std::unique_ptr<Context> Context::ForWindow(GdkWindow* window) {
  GdkScreen* screen = gdk_window_get_screen(window);
  XVisualInfo* info = ChooseX(screen);
  if (!info)
    return nullptr;
  Display* display = XDisplayOf(screen);
  GLXContext context = glXCreateContext(display, info, nullptr, True);
  XFree(info);
  if (!context)
    return nullptr;
  return std::unique_ptr<Context>(
      new Context(std::make_unique<Native>(Native{display, gdk_x11_window_get_xid(window), context})));
}

Context::Context(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Context::~Context() {
  // GLX puts off destroying a context that is still current, so it is released first.
  if (glXGetCurrentContext() == native_->context)
    ClearCurrent();
  glXDestroyContext(native_->display, native_->context);
}

void Context::MakeCurrent() { glXMakeCurrent(native_->display, native_->window, native_->context); }

void Context::FlushBuffer() { glXSwapBuffers(native_->display, native_->window); }

void Context::ClearCurrent() {
  if (Display* display = glXGetCurrentDisplay())
    glXMakeCurrent(display, None, nullptr);
}

}  // namespace platform::gl
