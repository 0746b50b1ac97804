// Tab types a tab character where the file wants one: a document indented with tabs, a makefile.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::ctrl;
using testsupport::key;
using testsupport::ScriptedScreen;
using testsupport::typed;

// No document here has a file name, so SetText settles doc.tabIndent from the text alone. The
// indented lines are weighed against each other: one tab line against two lines of four spaces
// gives false. Lines opening with a single space, like those inside a block comment, do not
// outvote a tab line, and text without indentation gives false.
TEST(Tabs, TheFirstIndentedLinesDecide) {
  struct Case {
    const char* text;
    bool tabs;
  };
  const Case cases[] = {
      {"", false},
      {"all:\n\tcc -o x x.c\n", true},
      {"def f():\n    return 1\n", false},
      {"int f() {\n\treturn 1;\n}\n/*\n * a comment\n */\n", true},
      {"a\n\tb\n    c\n    d\n", false},
      {"no indentation\nat all\n", false},
  };
  for (const auto& c : cases) {
    auto e = Editor::New(nullptr, nullptr, {});
    e->SetText(c.text);
    EXPECT_EQ(e->doc.tabIndent, c.tabs) << c.text;
  }
}

TEST(Tabs, KeysTypeWhatTheFileWants) {
  struct Case {
    const char* name;
    const char* file;  // the document's file name
    const char* text;
    KeyMode keys;
    std::vector<Event> events;
    const char* want;
  };
  const std::vector<Event> tab = {key(screen::KeyTab)};
  const Case cases[] = {
      {"spaces in an untitled document", "", "", KeysModern, tab + typed("x"), "        x"},
      {"a tab in a makefile", "/src/Makefile", "", KeysModern,
       typed("all:") + std::vector<Event>{key(screen::KeyEnter)} + tab + typed("cc"), "all:\n\tcc"},
      {"a tab in GNUmakefile", "/src/GNUmakefile", "", KeysModern, tab, "\t"},
      {"a tab in a .mk file", "/src/rules.mk", "", KeysModern, tab, "\t"},
      {"a tab in a file indented with tabs", "/src/a.c", "{\n\tx;\n}", KeysModern,
       std::vector<Event>{key(screen::KeyEnd, screen::ModCtrl)} + tab, "{\n\tx;\n}\t"},
      {"Alt+I types a tab in the modern keys", "", "", KeysModern, {alt('i')}, "\t"},
      {"Ctrl+P then Tab types a tab in WordStar's", "", "", KeysWordStar,
       std::vector<Event>{ctrl('p')} + tab, "\t"},
      {"Ctrl+P then Ctrl+I types a tab in WordStar's",
       "",
       "",
       KeysWordStar,
       {ctrl('p'), ctrl('i')},
       "\t"},
      {"Shift+Tab removes a tab",
       "",
       "\t\tx",
       KeysModern,
       {key(screen::KeyTab, screen::ModShift)},
       "\tx"},
      {"Shift+Tab removes spaces of a tab stop",
       "/src/Makefile",
       "          x",
       KeysModern,
       {key(screen::KeyTab, screen::ModShift)},
       "  x"},
      {"lines selected in a makefile are indented with a tab", "/src/Makefile", "a\nb\nc",
       KeysModern,
       std::vector<Event>{key(screen::KeyDown, screen::ModShift),
                          key(screen::KeyDown, screen::ModShift)} +
           tab,
       "\ta\n\tb\nc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedScreen scr;
    auto e = Editor::New(&scr, nullptr, {});
    e->SetText(c.text);
    // The name is assigned straight to the document after SetText and no file is loaded, so the
    // makefile cases hold only if the name counts when the keys are handled.
    e->doc.file.name = c.file;
    e->settings.keys = c.keys;
    scr.script(c.events);
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(e->Text(), c.want);
  }
}

}  // namespace
}  // namespace editor
