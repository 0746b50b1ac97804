// The viewer's moves: which topic is up, which link is selected, what goes back, and how far it
// scrolls, for the 21 topic rows of an 80x25 screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/commands/keys.h"
#include "editor/ui/topics.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::click;
using testsupport::key;

constexpr int rows25 = 21;

screen::Event wheel(screen::MouseKind kind) {
  return click(10, 10, kind);
}

helpView open(std::string_view name, KeyMode scheme = KeysModern) {
  helpView v;
  v.scheme = scheme;
  v.show(name);
  return v;
}

std::string selected(const helpView& v) {
  return v.sel < 0 ? "" : v.links()[v.sel].name;
}

TEST(HelpView, OpensAtTheTopWithTheFirstLinkSelected) {
  helpView v = open("Help menu");
  EXPECT_EQ(v.first, 0);
  EXPECT_EQ(selected(v), "Getting Started");
  EXPECT_TRUE(v.key(key(screen::KeyTab, screen::ModShift), rows25));
  EXPECT_EQ(selected(v), "About");
  v.key(key(screen::KeyTab), rows25);
  EXPECT_EQ(selected(v), "Getting Started");
  v.key(key(screen::KeyTab), rows25);
  EXPECT_EQ(selected(v), "Keyboard");
}

TEST(HelpView, UnknownNamesAndAliases) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Getting Started"},
      {"Find...", "Find"},
      {"Save &As...", "Save As"},
      {"&About...", "About"},
      {"No such topic", "Getting Started"},
  };
  for (const auto& [name, title] : cases) {
    const helpView v = open(name);
    EXPECT_EQ(v.title, title) << name;
    EXPECT_EQ(v.lines, open(title).lines) << name;
  }
}

TEST(HelpView, FollowingAndGoingBack) {
  for (const screen::Event& back :
       {key(screen::KeyBackspace), key(screen::KeyF1, screen::ModAlt)}) {
    helpView v = open("Getting Started");
    EXPECT_EQ(selected(v), "Keyboard");
    v.key(key(screen::KeyEnter), rows25);
    EXPECT_EQ(v.title, "Keyboard");
    EXPECT_EQ(v.back, std::vector<std::string>{"Getting Started"});
    v.key(key(screen::KeyDown), rows25);
    v.key(key(screen::KeyTab), rows25);
    EXPECT_EQ(selected(v), "Terminals");
    v.key(back, rows25);
    EXPECT_EQ(v.title, "Getting Started");
    EXPECT_EQ(v.first, 0);
    EXPECT_EQ(selected(v), "Keyboard");
    EXPECT_TRUE(v.back.empty());
    v.key(back, rows25);  // nothing left to go back to
    EXPECT_EQ(v.title, "Getting Started");
  }
  // F1 follows the selected link as Enter does; Esc closes.
  helpView v = open("Open");
  EXPECT_TRUE(v.key(key(screen::KeyF1), rows25));
  EXPECT_EQ(v.title, "File menu");
  EXPECT_FALSE(v.key(key(screen::KeyEsc), rows25));
}

TEST(HelpView, TheBackListKeepsTwenty) {
  helpView v = open("Save");
  for (int i = 0; i < 21; ++i) {
    // Save -> File menu -> New -> File menu -> New ...
    v.key(key(screen::KeyEnter), rows25);
  }
  EXPECT_EQ(v.back.size(), 20u);
  int steps = 0;
  while (!v.back.empty()) {
    v.key(key(screen::KeyBackspace), rows25);
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(v.title, "File menu");  // the oldest, Save, was dropped
}

TEST(HelpView, ATopicWithoutLinks) {
  helpView v;
  v.lines = {U"plain", U"text"};
  ASSERT_TRUE(v.links().empty());
  EXPECT_EQ(v.sel, -1);
  v.title = "Plain";
  v.key(key(screen::KeyTab), rows25);
  v.key(key(screen::KeyEnter), rows25);
  v.key(key(screen::KeyF1), rows25);
  EXPECT_EQ(v.sel, -1);
  EXPECT_EQ(v.title, "Plain");
  EXPECT_TRUE(v.back.empty());
}

TEST(HelpView, ScrollingStopsWithTheLastLineOnTheLastRow) {
  helpView v = open("Key Codes");
  const int last = int(v.lines.size()) - rows25;  // M = L - 21
  ASSERT_GT(last, rows25);
  struct Step {
    screen::Event ev;
    int want;
  };
  const Step steps[] = {
      {key(screen::KeyUp), 0},
      {key(screen::KeyDown), 1},
      {key(screen::KeyPgDn), 1 + rows25},
      {key(screen::KeyPgDn), std::min(1 + 2 * rows25, last)},
      {key(screen::KeyPgDn), last},
      {key(screen::KeyDown), last},
      {wheel(screen::MouseWheelDown), last},
      {key(screen::KeyUp), last - 1},
      {wheel(screen::MouseWheelUp), last - 4},
      {key(screen::KeyPgUp), last - 4 - rows25},
      {key(screen::KeyPgUp), std::max(last - 4 - 2 * rows25, 0)},
      {key(screen::KeyPgUp), 0},
      {wheel(screen::MouseWheelUp), 0},
      {wheel(screen::MouseWheelDown), 3},
      {key(screen::KeyHome), 3},  // not a key of the viewer
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(v.key(s.ev, rows25));
    EXPECT_EQ(v.first, s.want) << "after key " << s.ev.Key << " mouse " << int(s.ev.Mouse);
  }

  // A topic shorter than the window does not scroll.
  v = open("About");
  v.key(key(screen::KeyPgDn), rows25);
  v.key(key(screen::KeyDown), rows25);
  EXPECT_EQ(v.first, 0);
}

TEST(HelpView, TabBringsTheLinkIntoView) {
  // The keyboard topic's links are on its last line; the key codes topic's link too.
  helpView v = open("Keyboard");
  const int lastLine = int(v.lines.size()) - 1;
  ASSERT_EQ(v.links().front().y, lastLine);
  EXPECT_EQ(v.first, 0);  // selected, but not scrolled to on opening
  v.key(key(screen::KeyTab), rows25);
  EXPECT_EQ(selected(v), "Terminals");
  // Centred, but never past the point where the last line is on the last row.
  EXPECT_EQ(v.first, lastLine + 1 - rows25);
  v.key(key(screen::KeyPgUp), rows25);
  v.key(key(screen::KeyPgUp), rows25);
  const int before = v.first;
  v.key(key(screen::KeyTab, screen::ModShift), rows25);
  EXPECT_EQ(selected(v), "Key Codes");
  EXPECT_NE(v.first, before);
  EXPECT_EQ(v.first, lastLine + 1 - rows25);

  // A link already in view does not scroll; one outside it comes to the middle of the window.
  v = open("File menu");  // its links on line 3, the paragraph on encodings below them
  const int linkLine = v.links()[1].y;
  v.key(key(screen::KeyTab), rows25);
  EXPECT_EQ(v.first, 0);
  for (int i = 0; i < 3; ++i)
    v.key(key(screen::KeyPgDn), 2);  // a window of two rows
  ASSERT_EQ(v.first, int(v.lines.size()) - 2);
  ASSERT_LT(linkLine, v.first);
  v.key(key(screen::KeyTab), 2);
  EXPECT_EQ(v.first, linkLine - 1);
}

TEST(HelpView, ClickingALink) {
  // "    <New>    <Open>    <Save>..." on line 3 of the File menu topic, drawn on screen row 5
  // from column 2.
  helpView v = open("File menu");
  const helpLink link = v.links()[1];
  ASSERT_EQ(link.name, "Open");
  const int row = link.y + 2;
  struct Case {
    int x, y;
    screen::MouseKind kind;
    std::string title;
  };
  const Case cases[] = {
      {link.x0 + 2, row, screen::MousePress, "Open"},  // on the "<"
      {link.x1 + 1, row, screen::MousePress, "Open"},  // on the ">"
      {link.x1 + 2, row, screen::MousePress, ""},      // just after it
      {link.x0 + 1, row, screen::MousePress, ""},      // just before it
      {link.x0 + 3, row + 1, screen::MousePress, ""},  // the line below
      {link.x0 + 3, row, screen::MouseRelease, ""},    // not a press
      {link.x0 + 3, row, screen::MouseDrag, ""},
  };
  for (const auto& c : cases) {
    helpView w = open("File menu");
    EXPECT_TRUE(w.key(click(c.x, c.y, c.kind), rows25));
    if (c.title.empty()) {
      EXPECT_EQ(w.title, "File menu") << c.x << "," << c.y;
      EXPECT_TRUE(w.back.empty());
    } else {
      EXPECT_EQ(w.title, c.title) << c.x << "," << c.y;
      EXPECT_EQ(w.back, std::vector<std::string>{"File menu"});
    }
  }

  // Scrolled, the rows move with the text; a link scrolled out of view cannot be clicked.
  helpView k = open("Keyboard");
  const helpLink codes = k.links().front();
  for (int i = 0; i < 5; ++i)
    k.key(key(screen::KeyPgDn), rows25);
  ASSERT_EQ(k.first, int(k.lines.size()) - rows25);
  k.key(click(codes.x0 + 2, codes.y - k.first + 2), rows25);
  EXPECT_EQ(k.title, "Key Codes");

  k = open("Keyboard");
  k.key(click(codes.x0 + 2, codes.y + 2), rows25);  // off the window: the status line or below
  EXPECT_EQ(k.title, "Keyboard");
}

TEST(HelpView, TheKeyboardTopicFollowsTheSchemeTheViewerOpenedWith) {
  helpView v = open("Keyboard", KeysWordStar);
  EXPECT_EQ(v.lines.front().substr(0, 8), U"WordStar");
  v = open("Keyboard", KeysModern);
  EXPECT_EQ(v.lines.front().substr(0, 10), U"The modern");
}

}  // namespace
}  // namespace editor
