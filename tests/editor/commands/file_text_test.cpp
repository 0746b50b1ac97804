// Files as they were written: a UTF-8 file with stray bytes, a code page 437 file and a file whose
// lines end in both ways are edited and saved, and every byte that was not edited is saved as the
// byte that was read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "editor/core/search.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "support/fake_clipboard.h"
#include "support/find_fixture.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"
#include "support/session.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::key;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::ScriptedScreen;

std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Where the characters of a file's lines lie among its bytes, worked out from the bytes alone: a
// line is what comes before its LF, or before its CR LF; a character of UTF-8 is a well-formed
// sequence or a single stray byte, and in code page 437 every byte is one.
struct byteMap {
  struct line {
    std::vector<std::size_t> at;  // where each character starts, and where the text ends
    std::size_t ending = 0;       // bytes of its line end: 0, 1 (LF) or 2 (CR LF)
  };
  std::vector<line> lines;

  byteMap(const std::string& bytes, const format& fmt) {
    std::size_t i = fmt.bom ? 3 : 0;
    for (;;) {
      const std::size_t lf = std::min(bytes.find('\n', i), bytes.size());
      line l;
      std::size_t end = lf;
      if (lf < bytes.size()) {
        l.ending = lf > i && bytes[lf - 1] == '\r' ? 2 : 1;
        end = lf + 1 - l.ending;
      }
      while (i < end) {
        l.at.push_back(i);
        i += fmt.enc == encoding::cp437 ? 1 : base::utf8::decodeOne(bytes, i).len;
      }
      l.at.push_back(end);
      lines.push_back(std::move(l));
      if (lf == bytes.size()) break;
      i = lf + 1;
    }
    // The file's last line end is no line of its own.
    if (fmt.finalNL && lines.size() > 1 && lines.back().at.size() == 1) lines.pop_back();
  }
};

// The line end that Enter makes.
std::string newEnding(const format& fmt) {
  return fmt.crlf || (fmt.mixed && fmt.mostCRLF) ? "\r\n" : "\n";
}

class FileText : public ::testing::Test {
 protected:
  void open(const std::string& bytes) {
    fs.put(path, bytes);
    e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open(path));
  }
  // The cursor on code point i of line row.
  void at(int row, std::size_t i) {
    e->view.place(indexCol(e->doc.line(row), static_cast<int>(i), e->view.tabStop), row);
  }
  std::string saved() {
    EXPECT_TRUE(e->saveTo(path));
    return fs.get(path);
  }

  const std::string path = "/home/user/file.txt";
  ScriptedScreen scr{80, 25};
  MemFiles fs;
  std::unique_ptr<Editor> e;
};

// Random files of every kind, each edited once at a random place: what is saved is what was read,
// with the edit's bytes in the place of the edit and no other byte changed.
TEST_F(FileText, OnlyTheEditedBytesChange) {
  const std::string pieces[] = {
      "a",
      "xyz",
      "\t",
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",  // é € 😀
      "\xE9",
      "\xFF",
      "\x80",
      "\xC3",          // stray in UTF-8
      "\xC4\xC4\xBF",  // ──┐ in code page 437
      "\n",
      "\r\n",
      "\n",
      "\r\n",
  };
  // What is typed: in UTF-8 anything, in code page 437 what it holds (its bytes beside).
  const std::pair<char32_t, std::string> utf8Typed[] = {
      {U'q', "q"}, {U'ü', "\xC3\xBC"}, {U'€', "\xE2\x82\xAC"}, {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  const std::pair<char32_t, std::string> cp437Typed[] = {
      {U'q', "q"}, {U'ü', "\x81"}, {U'é', "\x82"}, {U'─', "\xC4"}};
  std::mt19937 rng(26);
  int strays = 0, cp437s = 0, mixeds = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = rng() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    // Mostly of one kind, so that there are files of each encoding and ending.
    const int kind = static_cast<int>(rng() % 3);
    for (int n = static_cast<int>(rng() % 14); n > 0; --n) {
      std::size_t k = rng() % std::size(pieces);
      if (kind == 0 && k >= 6 && k <= 10) k = 3;             // all but valid
      if (kind == 1 && k >= 3 && k <= 5) k = 6 + rng() % 5;  // little valid
      bytes += pieces[k];
    }
    open(bytes);
    const format fmt = e->doc.file.fmt;
    const bool stray = fmt.enc == encoding::utf8 && !base::utf8::valid(bytes);
    strays += stray;
    cp437s += fmt.enc == encoding::cp437;
    mixeds += fmt.mixed;
    const byteMap map(bytes, fmt);
    ASSERT_EQ(static_cast<int>(map.lines.size()), e->doc.lines()) << printable(bytes);
    for (int r = 0; r < e->doc.lines(); ++r) {
      ASSERT_EQ(e->doc.line(r).size() + 1, map.lines[r].at.size()) << printable(bytes);
    }
    const int row = static_cast<int>(rng() % map.lines.size());
    const byteMap::line& l = map.lines[row];
    const std::size_t i = rng() % l.at.size();
    const bool atEnd = i + 1 == l.at.size();
    const bool lastRow = row + 1 == e->doc.lines();
    std::string want = bytes;
    std::string edit;
    switch (rng() % 4) {
      case 0: {
        const auto& [r, b] =
            fmt.enc == encoding::utf8 ? utf8Typed[rng() % 4] : cp437Typed[rng() % 4];
        at(row, i);
        ASSERT_TRUE(e->handle(rune(r)));
        want.insert(l.at[i], b);
        edit = "type " + printable(b);
        break;
      }
      case 1:
        if (atEnd && lastRow) continue;
        at(row, i);
        ASSERT_TRUE(e->handle(key(screen::KeyDel)));
        want.erase(l.at[i], atEnd ? l.ending : l.at[i + 1] - l.at[i]);
        edit = "Delete";
        break;
      case 2:
        if (row == 0) continue;
        at(row, 0);
        ASSERT_TRUE(e->handle(key(screen::KeyBackspace)));
        want.erase(map.lines[row - 1].at.back(), map.lines[row - 1].ending);
        edit = "Backspace at a line's start";
        break;
      default: {
        // The new line takes the blanks that begin the line, up to the cursor, byte for byte; a
        // line of nothing but blanks keeps none of them and goes on below.
        const Line text = e->doc.line(row);
        std::size_t blanks = 0;
        while (blanks < text.size() && (text[blanks] == U' ' || text[blanks] == U'\t'))
          ++blanks;
        at(row, i);
        ASSERT_TRUE(e->handle(key(screen::KeyEnter)));
        if (blanks == text.size()) {
          want.insert(l.at[0], newEnding(fmt));
        } else {
          want.insert(l.at[i], newEnding(fmt) + bytes.substr(l.at[0], std::min(i, blanks)));
        }
        edit = "Enter";
      }
    }
    ASSERT_EQ(printable(saved()), printable(want))
        << edit << " at line " << row << ", character " << i << " of " << printable(bytes);
  }
  // Each kind of file came up often enough to count.
  EXPECT_GT(strays, 300);
  EXPECT_GT(cp437s, 300);
  EXPECT_GT(mixeds, 300);
}

// The issue's own file: a UTF-8 é and a Latin-1 é. It reads as UTF-8, typed text is written as
// UTF-8 without a question, and the Latin-1 byte stays what it was.
TEST_F(FileText, TypedTextInAFileWithAStrayByteIsUTF8) {
  open("caf\xC3\xA9 cr\xE9me\n");
  EXPECT_EQ(e->doc.file.fmt.enc, encoding::utf8);
  EXPECT_EQ(e->doc.line(0).runes(), U"café cr\xDCE9me");
  at(0, 10);
  scr.script({rune(U'ü'), rune(U'€'), testsupport::ctrl('s')});
  ASSERT_TRUE(e->Run());
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(printable(fs.get(path)), printable("caf\xC3\xA9 cr\xE9me\xC3\xBC\xE2\x82\xAC\n"));
  EXPECT_EQ(scr.text().find("UTF-8?"), std::string::npos) << "no question";
  EXPECT_EQ(scr.text().find("CP437"), std::string::npos);
}

// A stray byte shows as U+FFFD in one column; a file read as code page 437 says so on the status
// line.
TEST_F(FileText, StrayBytesAndCodePage437AreShown) {
  open(
      "a\xE9"
      "b \xC3\xA9\n");
  e->draw();
  EXPECT_EQ(scr.cell(1, 2).R, U'a');
  EXPECT_EQ(scr.cell(2, 2).R, 0xFFFD);
  EXPECT_EQ(scr.cell(3, 2).R, U'b');
  EXPECT_EQ(lineWidth(e->doc.line(0), 8), 5);
  // So it does in a dialog's field, where Find offers it.
  e->put(0, 0, U"\xDCE9", roleText);
  EXPECT_EQ(scr.cell(0, 0).R, 0xFFFD);
  EXPECT_EQ(scr.text().find("CP437"), std::string::npos);

  open("caf\xE9\n");
  ASSERT_EQ(e->doc.file.fmt.enc, encoding::cp437);
  e->draw();
  const std::string status = scr.row(24);
  EXPECT_NE(status.find("│ CP437 │ 00001:001 "), std::string::npos) << status;
}

// Copied inside the editor a stray byte stays itself, and Find looks for it; the computer's
// clipboard, which takes UTF-8, gets U+FFFD in its place.
TEST_F(FileText, AStrayByteIsCopiedAndFoundAsItself) {
  testsupport::FakeClipboard board;
  Options o;
  o.Clipboard = &board;
  fs.put(path, "x\xE9y \xC3\xA9\xE2\x82\xAC \xE9z\n");
  e = Editor::New(&scr, &fs, o);
  ASSERT_TRUE(e->Open(path));
  at(0, 1);
  scr.script({key(screen::KeyRight, screen::ModShift), key(screen::KeyIns, screen::ModCtrl),
              key(screen::KeyEnd), key(screen::KeyIns, screen::ModShift), testsupport::ctrl('s')});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(e->clip, U"\xDCE9");
  EXPECT_EQ(board.text, "\xEF\xBF\xBD");
  EXPECT_EQ(printable(fs.get(path)), printable("x\xE9y \xC3\xA9\xE2\x82\xAC \xE9z\xE9\n"));

  // Find, offered the selected stray byte, passes over the é (E9 is its last byte) and stops at
  // the next stray byte.
  at(0, 1);
  e->view.select(1, 0, 2, 0);
  findState f;
  f.what = wordAt(e->doc, e->view);
  EXPECT_EQ(f.what, "\xE9");
  const matchPos m = search(e->doc, e->view, f, true).value();
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.index, 7);
  f.what = "\xEF\xBF\xBD";  // a U+FFFD typed into Find is no stray byte
  EXPECT_FALSE(search(e->doc, e->view, f, false)->found);
}

// The same through the Find dialog: the offered text keeps the byte, and Enter finds the next one.
TEST(FindStrayByte, TheDialogOffersAndFindsIt) {
  findtest::Doc d("a\xE9 b \xE9", 1);
  d.e->view.select(1, 0, 2, 0);
  d.keys({findtest::enter});
  d.e->findDialog();
  EXPECT_EQ(d.e->find.what, "\xE9");
  EXPECT_EQ(d.selected(), std::make_pair(5, 6));
  // Typed into the field, a surrogate is no stray byte either.
  d.e->view.unselect();
  d.keys({key(screen::KeyBackspace), rune(0xDCE9), findtest::enter});
  d.e->findDialog();
  EXPECT_EQ(d.e->find.what, "\xEF\xBF\xBD");
}

// No key can type a stray byte: a surrogate from a terminal's report becomes U+FFFD.
TEST_F(FileText, NoKeyTypesAStrayByte) {
  open("x\n");
  ASSERT_TRUE(e->handle(rune(0xDCE9)));
  ASSERT_TRUE(e->handle(rune(0xD800)));
  EXPECT_EQ(e->doc.line(0).runes(), U"\uFFFD\uFFFDx");
  EXPECT_EQ(saved(), "\xEF\xBF\xBD\xEF\xBF\xBDx\n");
}

// A recovery copy holds the stray bytes as the file did, and they come back as stray bytes, also
// when the edit left the copy looking like code page 437.
TEST_F(FileText, ARecoveryCopyKeepsStrayBytes) {
  open("\xC3\xA9 \xE9\n");
  at(0, 0);
  ASSERT_TRUE(e->handle(key(screen::KeyDel)));  // the é goes: the rest is a lone Latin-1 byte
  e->saveRecovery(true);
  ASSERT_EQ(printable(fs.copies[path]), printable(" \xE9\n"));
  e = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(e->Recover(path));
  EXPECT_EQ(e->doc.file.fmt.enc, encoding::utf8);
  EXPECT_EQ(e->doc.line(0).runes(), U" \xDCE9");
  EXPECT_EQ(printable(saved()), printable(" \xE9\n"));
}

// A Windows file with one line that a Unix tool added: most lines end with CR LF, and so do new
// ones; the CR of a CR LF is never text, neither shown nor typed after.
TEST_F(FileText, MixedLineEndingsKeepEachLinesOwn) {
  open("one\r\ntwo\r\nadded\n");
  const format fmt = e->doc.file.fmt;
  EXPECT_TRUE(fmt.mixed);
  EXPECT_TRUE(fmt.mostCRLF);
  EXPECT_EQ(e->doc.line(0).runes(), U"one");
  e->draw();
  EXPECT_EQ(scr.cell(4, 2).R, U' ') << "no ♪ after the text";
  at(0, 0);
  scr.script({key(screen::KeyEnd), rune('Z'), key(screen::KeyDown), key(screen::KeyEnd),
              key(screen::KeyEnter), rune('n'), testsupport::ctrl('s')});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(printable(fs.get(path)), printable("oneZ\r\ntwo\r\nn\r\nadded\n"));

  // Most lines LF: the odd CR LF stays, and new lines end with LF.
  open("a\nb\r\nc\n");
  EXPECT_FALSE(e->doc.file.fmt.mostCRLF);
  at(1, 1);
  ASSERT_TRUE(e->handle(rune('x')));
  ASSERT_TRUE(e->handle(key(screen::KeyEnter)));
  EXPECT_EQ(printable(saved()), printable("a\nbx\n\r\nc\n"));
}

// The last line of a file without a final line end has no ending: a CR there is text, a line
// added after it has no ending either, and the line it leaves last loses its CR LF.
TEST_F(FileText, TheLastLineOfMixedEndingsHasNoEnding) {
  open("a\r\nb\nc\r");
  EXPECT_EQ(e->doc.line(2).runes(), U"c\r");
  at(2, 2);
  ASSERT_TRUE(e->handle(key(screen::KeyEnter)));
  EXPECT_EQ(printable(saved()), printable("a\r\nb\nc\r\r\n"));
  EXPECT_EQ(e->doc.line(2).runes(), U"c\r");
  EXPECT_EQ(e->doc.line(3).runes(), U"");

  open("a\nb\r\nc");
  at(2, 0);
  e->cutLine();
  EXPECT_EQ(e->doc.line(1).runes(), U"b");
  EXPECT_EQ(printable(saved()), printable("a\nb"));
  open("a\r\nb\nc");
  e->view.select(0, 2, 0, 1);  // line b, whole
  ASSERT_TRUE(e->handle(key(screen::KeyDel)));
  EXPECT_EQ(printable(saved()), printable("a\r\nc"));
}

// Whole lines copied and pasted take the document's ending where they go, and undo brings back
// every line end as it was.
TEST_F(FileText, PastedLinesAndUndoKeepTheEndings) {
  open("a\r\nb\nc\r\n");
  e->view.select(0, 0, 0, 2);  // lines a and b
  ASSERT_TRUE(e->handle(key(screen::KeyIns, screen::ModCtrl)));
  EXPECT_EQ(e->clip, U"a\nb\n");
  at(2, 0);
  ASSERT_TRUE(e->handle(key(screen::KeyIns, screen::ModShift)));
  EXPECT_EQ(printable(saved()), printable("a\r\nb\na\r\nb\r\nc\r\n"));
  while (e->doc.canUndo())
    e->Undo();
  EXPECT_EQ(printable(saved()), printable("a\r\nb\nc\r\n"));
}

// Random editing sessions over text with stray bytes in it: every frame is the one a fresh editor
// draws, and undo walks back to the very bytes. (Bytes from F5 on are never UTF-8, so no edit
// can put two of them together into a character.)
TEST(FileTextSessions, StrayBytesHoldUpInRandomSessions) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    testsupport::session s = testsupport::randomSession(seed, 300);
    for (std::size_t i = 0; i < s.text.size(); i += 7) {
      if (s.text[i] >= 'a' && s.text[i] <= 'z') s.text[i] = "\xF5\xFE\xFF"[i % 3];
    }
    ASSERT_FALSE(base::utf8::valid(s.text));
    if (const auto failed = testsupport::check(s)) {
      ADD_FAILURE() << "seed " << seed << ": " << *failed << "\nthe shortest failing events: "
                    << testsupport::describe(testsupport::shrink(s).events);
    }
  }
}

}  // namespace
}  // namespace editor
