// The help viewer on a screen: what it draws, where its keys lead, and that every topic reads
// whole on the smallest screen it is made for.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/release.h"
#include "editor/ui/dialog.h"
#include "editor/ui/keycodes.h"
#include "editor/ui/menu.h"
#include "editor/ui/topics.h"
#include "support/lines.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::click;
using testsupport::ctrl;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

constexpr std::string_view helpRef =
    "F1=Help  Enter=Display  Esc=Cancel  Tab=Next Topic  Alt+F1=Back";

using testsupport::splitLines;

std::string trimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string trim(std::string s) {
  s = trimRight(std::move(s));
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// The cells [x0, x1) of a row as text.
std::string cells(const ScriptedScreen& scr, int x0, int x1, int y) {
  std::string out;
  for (int x = x0; x < x1; ++x)
    base::utf8::append(out, char32_t(scr.cell(x, y).R));
  return out;
}

bool styledAs(const Editor& e, screen::Cell c, role r) {
  const screen::Cell want = e.styled(c.R == 0 ? U' ' : char32_t(c.R), r);
  return c.Fg == want.Fg && c.Bg == want.Bg && c.Attr == want.Attr;
}

struct HelpScreen : ::testing::Test {
  ScriptedScreen scr{80, 25};
  std::unique_ptr<Editor> e = Editor::New(&scr, nullptr, {});

  // Runs the viewer over the given keys; the screen then shows the last frame drawn.
  void help(const std::string& topic, std::vector<screen::Event> keys) {
    scr.script(std::move(keys));
    e->helpFor(topic);
  }
};

TEST_F(HelpScreen, F1InTheWindowShowsGettingStarted) {
  e->SetText("hello");
  e->prefix = 'k';  // F1 while Ctrl+K waits leaves the prefix waiting
  ASSERT_TRUE(e->dispatch(key(screen::KeyF1)));
  EXPECT_EQ(e->prefix, U'k');

  const std::string title = scr.row(1);
  EXPECT_NE(title.find(" HELP: Getting Started "), std::string::npos) << title;
  EXPECT_TRUE(title.starts_with("┌─")) << title;
  EXPECT_TRUE(title.ends_with("─┐")) << title;
  EXPECT_EQ(scr.row(2),
            "│ Scribbly is a text editor, made to work as the Kestrel Editor did.           │");
  EXPECT_EQ(scr.row(23).find("└"), 0u);
  EXPECT_EQ(trim(scr.row(24)), helpRef);
  EXPECT_EQ(scr.cursor().shape, screen::CursorHidden);
  EXPECT_EQ(e->Text(), "hello");

  // The links are drawn as links, the selected one apart; the text around them is help text.
  const auto v = [] {
    helpView v;
    v.show("Getting Started");
    return v;
  }();
  const helpLink& keyboard = v.links()[0];
  const helpLink& fileMenu = v.links()[1];
  const int y = keyboard.y + 2;
  EXPECT_EQ(cells(scr, keyboard.x0 + 2, keyboard.x1 + 2, y), "<Keyboard>");
  for (int x = keyboard.x0 + 2; x < keyboard.x1 + 2; ++x)
    EXPECT_TRUE(styledAs(*e, scr.cell(x, y), roleLinkSel)) << x;
  EXPECT_TRUE(styledAs(*e, scr.cell(fileMenu.x0 + 2, fileMenu.y + 2), roleLink));
  EXPECT_TRUE(styledAs(*e, scr.cell(keyboard.x1 + 3, y), roleHelp));
  EXPECT_TRUE(styledAs(*e, scr.cell(2, 2), roleHelp));
  EXPECT_TRUE(styledAs(*e, scr.cell(1, 1), roleHelp));  // the frame
}

TEST_F(HelpScreen, KeysLeadFromTopicToTopic) {
  help("Help menu", {key(screen::KeyTab, screen::ModShift), key(screen::KeyEnter)});
  EXPECT_NE(scr.row(1).find(" HELP: About "), std::string::npos);

  help("Getting Started", {key(screen::KeyEnter), key(screen::KeyBackspace)});
  EXPECT_NE(scr.row(1).find(" HELP: Getting Started "), std::string::npos);
  EXPECT_TRUE(styledAs(*e, scr.cell(6, 2 + 17), roleLinkSel));  // "<Keyboard>" selected again

  // A click on a link follows it, the brackets included.
  help("Exit", {click(4 + 2, 2 + 3)});
  EXPECT_NE(scr.row(1).find(" HELP: File menu "), std::string::npos);

  // Esc closes: nothing is read after it.
  help("About", {key(screen::KeyEsc), rune('x')});
  EXPECT_EQ(scr.pending(), 1u);
}

TEST_F(HelpScreen, TheKeyboardTopicIsThatOfTheKeysInForce) {
  e->settings.keys = KeysWordStar;
  help("Keyboard", {});
  EXPECT_TRUE(scr.row(2).starts_with("│ WordStar keys")) << scr.row(2);
  e->settings.keys = KeysModern;
  help("Getting Started", {key(screen::KeyEnter)});
  EXPECT_TRUE(scr.row(2).starts_with("│ The modern keys")) << scr.row(2);
}

TEST_F(HelpScreen, AResizeRedrawsAndAFailedReadCloses) {
  scr.resizeTo(100, 30);
  scr.failInput({base::ErrorKind::Other, "read failed"});
  e->helpFor("Open");
  EXPECT_TRUE(scr.row(1).ends_with("┐"));
  EXPECT_EQ(base::utf8::decode(scr.row(1)).size(), 100u);
  EXPECT_TRUE(scr.row(28).starts_with("└"));
  EXPECT_EQ(trim(scr.row(29)), helpRef);
}

// Page through every topic at 80x25: each line shows whole between the frame's sides, nothing
// runs over the right-hand side, and the frame stands on every row.
TEST_F(HelpScreen, EveryTopicReadsWholeAt80x25) {
  std::vector<std::pair<std::string, KeyMode>> topics;
  for (const helpTopic& t : helpTopics())
    topics.push_back({std::string(t.name), KeysModern});
  topics.push_back({"Keyboard", KeysModern});
  topics.push_back({"Keyboard", KeysWordStar});
  topics.push_back({"Key Codes", KeysModern});
  for (const auto& [name, scheme] : topics) {
    SCOPED_TRACE(name);
    e->settings.keys = scheme;
    const auto lines = splitLines(topicText(name, scheme, false).second);
    const int pages = (int(lines.size()) + 20) / 21;
    for (int page = 0; page < pages; ++page) {
      std::vector<screen::Event> keys(page, key(screen::KeyPgDn));
      help(name, keys);
      const int first = std::min(page * 21, std::max(int(lines.size()) - 21, 0));
      for (int row = 0; row < 21; ++row) {
        const int i = first + row;
        const std::string want = i < int(lines.size()) ? lines[i] : "";
        EXPECT_EQ(trimRight(cells(scr, 2, 79, row + 2)), want) << "line " << i;
        EXPECT_EQ(scr.cell(79, row + 2).R, U'│') << "line " << i;
        EXPECT_EQ(scr.cell(0, row + 2).R, U'│') << "line " << i;
      }
    }
  }
}

// F1 in the menus asks for the topic of the highlighted item or of the menu; each has one.
TEST(HelpTopics, EveryMenuEntryHasATopic) {
  for (const menu& m : menus()) {
    std::vector<std::string> names = {menuTopic(m, 0, false)};
    for (int i = 0; i < int(m.items.size()); ++i) {
      if (!m.items[i].sep) names.push_back(menuTopic(m, i, true));
    }
    for (const std::string& name : names) {
      const std::string topic = topicName(name);
      EXPECT_EQ(topicText(topic, KeysModern, false).first, topic) << name;
    }
  }
}

// Remembers the top row of every frame, so a test sees the layers that came and went.
class FrameTitles : public ScriptedScreen {
 public:
  std::vector<std::string> titles;
  base::Status Flush() override {
    titles.push_back(row(1));
    return ScriptedScreen::Flush();
  }
};

TEST(About, ShowsTheVersionAndItsHelp) {
  FrameTitles scr;
  auto e = Editor::New(&scr, nullptr, {});
  scr.script({key(screen::KeyF1), key(screen::KeyEsc), key(screen::KeyEnter)});
  e->cmdAbout();
  EXPECT_EQ(scr.pending(), 0u);
  const std::string shown = scr.text();
  // The five lines exactly, one under the other; the build line is for --version.
  int top = -1;
  for (int y = 2; y < 23 && top < 0; ++y)
    if (scr.row(y).find("│") != std::string::npos &&
        scr.row(y).find(" Scribbly ") != std::string::npos)
      top = y;
  ASSERT_GE(top, 0) << shown;
  const std::string lines[] = {"Scribbly", "Version " + std::string(appRelease), "",
                               "A clone of the Kestrel Editor",
                               "Copyright 2026 the Scribbly authors"};
  for (int i = 0; i < 5; ++i) {
    const std::string row = scr.row(top + i);
    const auto l = row.find("│", row.find("│") == 0 ? 3 : 0), r = row.rfind("│");
    std::string inner = row.substr(l + 3, r - l - 3);
    inner.erase(0, inner.find_first_not_of(' '));
    inner.erase(inner.find_last_not_of(' ') + 1);
    EXPECT_EQ(inner, lines[i]) << row;
  }
  EXPECT_EQ(shown.find(appVersion), std::string::npos) << shown;
  EXPECT_TRUE(std::any_of(scr.titles.begin(), scr.titles.end(), [](const std::string& t) {
    return t.find(" HELP: About ") != std::string::npos;
  }));
}

}  // namespace
}  // namespace editor
