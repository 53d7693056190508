// The key events a web view has handed its page, until WebKit hands back
// those the page left alone: it delivers such an event to the widget again,
// and this time the widget lets it go on to its window.
#pragma once

#include <cstdint>
#include <deque>

typedef struct _GdkEventKey GdkEventKey;

namespace cef_engine {

class KeysSentToPage {
 public:
  void Sent(const GdkEventKey& event);
  // True when `event` is one the page has handed back.
  bool IsReturned(const GdkEventKey& event) const;
  // Forgets `event` and every one sent before it, which the page kept;
  // false when `event` was never sent.
  bool TakeReturned(const GdkEventKey& event);

 private:
  struct Stamp {
    int type;
    uint32_t time;
    uint16_t keycode;
    unsigned keyval;
    unsigned state;
    bool operator==(const Stamp& other) const {
      return type == other.type && time == other.time && keycode == other.keycode && keyval == other.keyval &&
             state == other.state;
    }
  };
  static Stamp StampOf(const GdkEventKey& event);

  std::deque<Stamp> sent_;
};

}  // namespace cef_engine
