#include <gtest/gtest.h>

#include "support/printers.h"

#include "term/winkeys.h"
#include "wincheck/records.h"
#include "wincheck/sessions.h"

namespace wincheck {
namespace {

using namespace screen;

// decoded gives the events the console device makes of the records.
std::vector<Event> decoded(const std::vector<INPUT_RECORD>& records) {
  term::consoleInput in;
  std::vector<Event> out;
  for (const auto& r : records) {
    if (r.EventType == KEY_EVENT) in.key(out, r.Event.KeyEvent);
    if (r.EventType == MOUSE_EVENT) in.mouse(out, r.Event.MouseEvent, COORD{0, 0});
  }
  return out;
}

// The check stands on the records being the ones a console gives for each event: the device
// must make exactly that event of them again, for every event the sessions use and the kinds
// they do not yet.
TEST(ConsoleRecords, DecodeToTheEventTheyStandFor) {
  std::vector<Event> events = {
      rune('a'),
      rune('Z'),
      ctrl('s'),
      alt('f'),
      rune('x', ModAlt | ModCtrl),
      key(KeyF10),
      key(KeyEnter),
      key(KeyTab),
      key(KeyLeft, ModShift),
      key(KeyDel, ModCtrl),
      rune(U'é'),
      rune(U'中'),
      rune(U'😀'),
      rune(' '),
      key(KeyAltTap),
      mouse(3, 4, MousePress),
      mouse(5, 4, MouseDrag),
      mouse(5, 4, MouseRelease),
      mouse(1, 2, MouseWheelUp),
      mouse(1, 2, MouseWheelDown),
  };
  for (const auto& s : sessions()) {
    for (const auto& st : s.steps) {
      if (!st.windows.empty()) continue;
      for (const auto& e : st.events) {
        if (!e.Resize) events.push_back(e);
      }
    }
  }
  for (const auto& e : events) {
    // A drag or a release follows a press, as the device remembers the button.
    std::vector<INPUT_RECORD> records;
    if (e.Key == KeyMouse && (e.Mouse == MouseDrag || e.Mouse == MouseRelease))
      records = consoleRecords(mouse(static_cast<int>(e.X), static_cast<int>(e.Y), MousePress));
    const std::size_t pressed = records.size();
    for (const auto& r : consoleRecords(e))
      records.push_back(r);
    auto got = decoded(records);
    if (pressed) got.erase(got.begin());
    ASSERT_EQ(got.size(), 1u) << "key " << e.Key << " rune " << e.Rune << " mod " << int(e.Mod);
    EXPECT_EQ(got[0], e) << "key " << e.Key << " rune " << e.Rune << " mod " << int(e.Mod);
  }
}

// A step given as the records Windows sends stands for its events: the device, reading each
// write as one read, makes exactly those of them.
TEST(ConsoleRecords, WritesDecodeToTheEventsOfTheirStep) {
  for (const auto& s : sessions()) {
    term::consoleInput in;
    for (const auto& st : s.steps) {
      if (st.windows.empty()) continue;
      std::vector<Event> got;
      for (const auto& w : st.windows) {
        term::consoleRead read(in);
        for (const auto& r : w.records) {
          if (r.EventType == KEY_EVENT) read.key(r.Event.KeyEvent);
          if (r.EventType == MOUSE_EVENT) read.mouse(r.Event.MouseEvent, COORD{0, 0});
        }
        for (auto& e : read.take())
          got.push_back(std::move(e));
      }
      EXPECT_EQ(got, st.events) << s.name << " / " << st.snap;
    }
  }
}

}  // namespace
}  // namespace wincheck
