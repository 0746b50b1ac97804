#include "editor/ui/topics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/utf8.h"
#include "editor/commands/keys.h"
#include "editor/ui/keycodes.h"
#include "support/lines.h"

namespace editor {
namespace {

using testsupport::splitLines;

std::vector<std::u32string> decoded(std::string_view text) {
  std::vector<std::u32string> out;
  for (const auto& l : splitLines(text))
    out.push_back(base::utf8::decode(l));
  return out;
}

std::vector<std::string> linkNames(std::string_view text) {
  std::vector<std::string> names;
  for (const helpLink& l : findLinks(decoded(text)))
    names.push_back(l.name);
  return names;
}

// Every topic the viewer can show, under the name that shows it: the fixed ones and the
// generated ones, the keyboard topic once per scheme.
struct shownTopic {
  std::string name;
  std::string text;
};

std::vector<shownTopic> everyTopic() {
  std::vector<shownTopic> all;
  for (const helpTopic& t : helpTopics())
    all.push_back({std::string(t.name), std::string(t.text)});
  for (const bool exact : {false, true}) {
    const std::string keys = exact ? ", exact keys)" : ")";
    all.push_back({"Keyboard (modern" + keys, keyboardTopic(KeysModern, exact)});
    all.push_back({"Keyboard (WordStar" + keys, keyboardTopic(KeysWordStar, exact)});
  }
  all.push_back({"Key Codes", keyCodesTopic()});
  return all;
}

bool known(const std::string& name) {
  if (name == "Keyboard" || name == "Key Codes") return true;
  for (const helpTopic& t : helpTopics()) {
    if (t.name == name) return true;
  }
  return false;
}

TEST(HelpTopics, TheFixedTopicsAndTheirLinks) {
  // The links of each topic, in the order the topic lists them.
  const std::vector<std::pair<std::string, std::vector<std::string>>> want = {
      {"Getting Started", {"Keyboard", "File menu", "Search menu", "Terminals"}},
      {"File menu", {"New", "Open", "Save", "Save As", "Print", "Exit"}},
      {"Edit menu", {"Undo", "Redo", "Cut", "Copy", "Paste", "Clear", "Select All", "Go To Line"}},
      {"Search menu", {"Find", "Find Next", "Find Previous", "Replace"}},
      {"Options menu", {"Display", "Keys"}},
      {"Help menu", {"Getting Started", "Keyboard", "Key Codes", "About"}},
      {"New", {"File menu"}},
      {"Open", {"File menu"}},
      {"Save", {"File menu"}},
      {"Save As", {"File menu"}},
      {"Print", {"File menu"}},
      {"Exit", {"File menu"}},
      {"Cut", {"Edit menu", "Clipboard"}},
      {"Copy", {"Edit menu", "Clipboard"}},
      {"Paste", {"Edit menu"}},
      {"Clear", {"Edit menu"}},
      {"Find", {"Search menu", "Replace"}},
      {"Find Next", {"Search menu"}},
      {"Find Previous", {"Search menu"}},
      {"Undo", {"Edit menu"}},
      {"Redo", {"Edit menu"}},
      {"Select All", {"Edit menu"}},
      {"Go To Line", {"Edit menu"}},
      {"Keys", {"Options menu", "Keyboard"}},
      {"Replace", {"Search menu", "Find"}},
      {"Display", {"Options menu"}},
      {"About", {"Help menu"}},
      {"Terminals", {"Terminal keys", "Alt and pastes", "Clipboard", "Keyboard", "Key Codes"}},
      {"Terminal keys", {"Terminals"}},
      {"Alt and pastes", {"Terminals"}},
      {"Clipboard", {"Cut", "Copy", "Paste", "Terminals"}},
      {"Recovery", {"Save", "File menu"}},
  };
  const auto topics = helpTopics();
  ASSERT_EQ(topics.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(topics[i].name, want[i].first);
    EXPECT_EQ(linkNames(topics[i].text), want[i].second) << topics[i].name;
  }
  EXPECT_TRUE(topics[0].text.starts_with(
      "Scribbly is a text editor, made to work as the Kestrel Editor did.\n"));
}

// The links stand after a blank line, on lines of their own, four spaces in and four apart, and
// close the topic; only the File menu goes on with a paragraph after them, and Getting Started
// gives each link a line with a few words on it.
TEST(HelpTopics, LinksArePlacedAsTheViewerExpects) {
  for (const helpTopic& t : helpTopics()) {
    SCOPED_TRACE(std::string(t.name));
    const auto lines = splitLines(t.text);
    const auto links = findLinks(decoded(t.text));
    ASSERT_FALSE(links.empty());
    const int from = links.front().y, to = links.back().y;
    ASSERT_GT(from, 0);
    EXPECT_EQ(lines[from - 1], "");
    for (int y = from; y <= to; ++y) {
      const std::string& line = lines[y];
      if (t.name == "Getting Started") {
        EXPECT_TRUE(line.starts_with("    <")) << line;
        EXPECT_GT(line.size(), line.find('>') + 2) << "no description: " << line;
        continue;
      }
      std::string rebuilt;
      for (const helpLink& l : links) {
        if (l.y == y) rebuilt += "    <" + l.name + ">";
      }
      EXPECT_EQ(line, rebuilt);
    }
    if (t.name == "File menu") {
      EXPECT_EQ(lines[to + 1], "");
      EXPECT_NE(lines[to + 2].find("UTF-8"), std::string::npos);
    } else {
      EXPECT_EQ(to, int(lines.size()) - 1);
    }
    if (t.name == "Edit menu" || t.name == "Terminals") {
      EXPECT_EQ(to - from, 1);
    }
  }
}

TEST(HelpTopics, EveryLinkLeadsToATopic) {
  for (const auto& t : everyTopic()) {
    for (const auto& name : linkNames(t.text))
      EXPECT_TRUE(known(name)) << t.name << " links to " << name;
  }
}

// The help window is 80 columns wide at the least and shows text from its third column: a topic
// line of 71 code points leaves room to spare, and the fixed topics fit its 21 rows whole.
TEST(HelpTopics, EveryLineFitsTheWindow) {
  // The key codes reference opens with the reference's own words, line breaks included; two of
  // its lines are longer, and still end inside the window's frame.
  const std::set<std::string> wordForWord = {
      "What each key is on a terminal (bytes), in the Windows console (virtual-",
      "key code, in hex) and in a browser. KEYCODES.md has the notes. A dash: the",
  };
  for (const auto& t : everyTopic()) {
    for (const auto& line : splitLines(t.text)) {
      const std::size_t n = base::utf8::decode(line).size();
      if (wordForWord.contains(line)) {
        EXPECT_LE(n, 76u) << t.name;
        continue;
      }
      EXPECT_LE(n, 71u) << t.name << ": " << line;
      EXPECT_FALSE(line.ends_with(' ')) << t.name << ": " << line;
    }
  }
  for (const helpTopic& t : helpTopics())
    EXPECT_LE(splitLines(t.text).size(), 21u) << t.name;
}

TEST(HelpTopics, TopicName) {
  const std::pair<std::string, std::string> cases[] = {
      {"Save &As...", "Save As"},
      {"&About...", "About"},
      {"Find...", "Find"},
      {"&File", "File"},
      {"", "Getting Started"},
      {"&", "Getting Started"},
      {"Cut && Paste", "Cut & Paste"},
      {"Go To Line", "Go To Line"},
      {"...", "Getting Started"},
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(topicName(in), want) << '"' << in << '"';
}

TEST(HelpTopics, TopicText) {
  EXPECT_EQ(topicText("Keyboard", KeysWordStar, false),
            std::make_pair(std::string("Keyboard"), keyboardTopic(KeysWordStar, false)));
  EXPECT_EQ(topicText("Keyboard", KeysModern, true).second, keyboardTopic(KeysModern, true));
  EXPECT_NE(keyboardTopic(KeysModern, true), keyboardTopic(KeysModern, false));
  EXPECT_EQ(topicText("Key Codes", KeysModern, false).second, keyCodesTopic());
  EXPECT_EQ(topicText("Paste", KeysModern, false).first, "Paste");
  const auto gettingStarted = topicText("Getting Started", KeysModern, false);
  for (const char* unknown : {"Nothing such", "paste", "Keyboard "}) {
    EXPECT_EQ(topicText(unknown, KeysModern, false), gettingStarted) << unknown;
  }
}

TEST(HelpTopics, FindLinks) {
  struct Case {
    std::string text;
    std::vector<helpLink> want;
  };
  const Case cases[] = {
      {"no links", {}},
      {"    <New>    <Open>", {{0, 4, 9, "New"}, {0, 13, 19, "Open"}}},
      {"a\n<b>", {{1, 0, 3, "b"}}},
      {"x < y", {}},
      {"<a<b> c>", {{0, 0, 5, "a<b"}}},
      {"<> <é>", {{0, 0, 2, ""}, {0, 3, 6, "é"}}},
      {"a > b <c", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findLinks(decoded(c.text)), c.want) << c.text;
}

// Read the keyboard topic back into rows: the layout must keep every heading, every key and every
// word of every description, whatever lines a long description was broken into.
TEST(KeyboardTopic, ShowsEveryRowOfItsScheme) {
  for (const auto& [scheme, exact] : {std::pair{KeysModern, false},
                                      {KeysModern, true},
                                      {KeysWordStar, false},
                                      {KeysWordStar, true}}) {
    SCOPED_TRACE(std::string(String(scheme)) + (exact ? ", exact keys" : ""));
    const auto lines = splitLines(keyboardTopic(scheme, exact));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].starts_with("WordStar keys"), scheme == KeysWordStar);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "    <Key Codes>    <Terminals>    <Getting Started>");
    // The rows follow the paragraphs on the scheme and on this terminal.
    const auto first = std::ranges::find(lines, "Moving the cursor");
    ASSERT_NE(first, lines.end());

    struct readRow {
      std::string heading, keys, what;
    };
    std::vector<readRow> read;
    std::string heading;
    for (std::size_t i = first - lines.begin() - 1; i + 2 < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.empty()) {
        heading = lines[++i];
        continue;
      }
      ASSERT_TRUE(l.starts_with("  ")) << l;
      ASSERT_GT(l.size(), 27u) << l;
      std::string keys = l.substr(2, 24);
      keys.erase(keys.find_last_not_of(' ') + 1);
      std::string what = l.substr(27);
      while (i + 1 < lines.size() && lines[i + 1].starts_with(std::string(27, ' '))) {
        what += " " + lines[++i].substr(27);
      }
      read.push_back({std::exchange(heading, {}), keys, what});
    }
    const auto want = keyTable(scheme, exact);
    ASSERT_EQ(read.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(read[i].heading, want[i].heading) << i;
      EXPECT_EQ(read[i].keys, want[i].keys) << i;
      EXPECT_EQ(read[i].what, want[i].what) << i;
    }
  }
  EXPECT_EQ(keyTable(KeysWordStar, false).size(), 40u);
  EXPECT_EQ(keyTable(KeysModern, true).size(), 43u);
}

// Without exact keys a row leaves out what arrives as another key and says so; a key sent as one
// that does the row's work stays; brackets stand in for keys that are all gone.
TEST(KeyboardTopic, RowsShowTheKeysThatArrive) {
  struct Case {
    KeyMode scheme;
    bool exact;
    const char* keys;
    const char* what;
  };
  const Case cases[] = {
      {KeysModern, false, "Ctrl+J",
       "The start of the next line (this terminal sends Ctrl+Enter as Enter)"},
      {KeysModern, true, "Ctrl+Enter", "The start of the next line (Ctrl+J)"},
      {KeysModern, false, "Ctrl+Y", "Put back what Undo took"},
      {KeysModern, true, "Ctrl+Y", "Put back what Undo took (Ctrl+Shift+Z, Shift+Alt+Backspace)"},
      {KeysWordStar, false, "Backspace", "The character left of the cursor (Ctrl+H)"},
      {KeysWordStar, false, "Shift+Alt+Backspace",
       "Put back what Undo took (this terminal sends Shift+Alt+Backspace as Alt+Backspace)"},
      {KeysWordStar, true, "Shift+Alt+Backspace", "Put back what Undo took"},
      {KeysModern, false, "Ctrl+S, Ctrl+K,D",
       "Save (the serial console of Plan 9 sends no Ctrl+S: use Ctrl+K,D)"},
  };
  for (const Case& c : cases) {
    const auto rows = keyTable(c.scheme, c.exact);
    EXPECT_TRUE(std::ranges::any_of(
        rows, [&](const keyRow& r) { return r.keys == c.keys && r.what == c.what; }))
        << String(c.scheme) << (c.exact ? " exact: " : ": ") << c.keys << "  " << c.what;
  }
}

}  // namespace
}  // namespace editor
