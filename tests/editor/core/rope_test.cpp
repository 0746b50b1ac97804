// Long lines kept in pieces must behave exactly as the same text held flat: every Line operation,
// the column mappings, search across the pieces' edges, writing, and undo of edits made in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/files/linewriter.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::key;
using testsupport::rune;

// Text drawn from a small alphabet that exercises every column rule and every element size:
// tabs, Latin-1, wide CJK, a combining mark, an astral wide character. Runs of one kind make
// pieces of different element sizes.
std::u32string randomText(std::mt19937& rng, std::size_t n) {
  static constexpr char32_t alphabet[] = {U'a',      U'b',      U' ',      U'\t',
                                          U'\u00e9', U'\u65e5', U'\u0301', U'\U0001F600'};
  std::u32string s;
  s.reserve(n);
  while (s.size() < n) {
    const char32_t r = alphabet[rng() % std::size(alphabet)];
    // Mostly ASCII, so that runs of one-byte pieces exist between the wider ones.
    const std::size_t run = 1 + rng() % (rng() % 4 == 0 ? 3000 : 40);
    for (std::size_t k = 0; k < run && s.size() < n; ++k)
      s.push_back(rng() % 3 == 0 ? r : U'a' + static_cast<char32_t>(rng() % 3));
  }
  return s;
}

// The text as a rope: concat cuts a long flat line into pieces.
Line ropeOf(const std::u32string& s) {
  const Line flat(s);
  return Line::concat({flat.slice(0, s.size() / 3), flat.slice(s.size() / 3)});
}

// Positions worth testing in l: piece edges and their neighbours, both ends, some at random.
std::vector<std::size_t> positions(const Line& l, std::mt19937& rng) {
  std::vector<std::size_t> at{0, 1, l.size() - 1, l.size()};
  for (int n = 0; n < 6 && l.pieceCount() > 1; ++n) {
    const std::size_t s = l.piece(1 + rng() % (l.pieceCount() - 1)).start;
    at.insert(at.end(), {s - 1, s, s + 1});
  }
  for (int k = 0; k < 8; ++k)
    at.push_back(rng() % (l.size() + 1));
  return at;
}

// The rope's own invariants: pieces flat and non-empty, their starts adding up, and their number
// bounded whatever the edits were.
void expectSoundPieces(const Line& l) {
  ASSERT_TRUE(l.rope());
  std::size_t at = 0;
  for (std::size_t k = 0; k < l.pieceCount(); ++k) {
    const Line::Piece p = l.piece(k);
    ASSERT_FALSE(p.text->rope());
    ASSERT_FALSE(p.text->empty());
    ASSERT_LE(p.text->size(), Line::pieceMax + Line::pieceMin);
    ASSERT_EQ(p.start, at);
    ASSERT_EQ(l.pieceOf(at), k);
    at += p.text->size();
  }
  ASSERT_EQ(at, l.size());
  EXPECT_LE(l.pieceCount(), 2 * l.size() / Line::pieceMin + 2);
}

void expectSameColumns(const Line& rope, const Line& flat, std::mt19937& rng) {
  // The flat line's walks are the slow side here; a sample of the positions is enough.
  std::vector<std::size_t> at = positions(rope, rng);
  std::shuffle(at.begin(), at.end(), rng);
  at.resize(std::min<std::size_t>(at.size(), 8));
  for (const int tab : {8, 3}) {
    ASSERT_EQ(lineWidth(rope, tab), lineWidth(flat, tab)) << "tab " << tab;
    const int w = lineWidth(flat, tab);
    for (std::size_t i : at) {
      const int ii = static_cast<int>(i);
      ASSERT_EQ(indexCol(rope, ii, tab), indexCol(flat, ii, tab)) << "index " << i;
    }
    for (int k = 0; k < 6; ++k) {
      const int col = k == 0 ? w : k == 1 ? w + 5 : static_cast<int>(rng() % (w + 1));
      ASSERT_EQ(colIndex(rope, col, tab), colIndex(flat, col, tab)) << "col " << col;
    }
  }
}

TEST(Rope, EditsGiveTheSameLineAsFlatText) {
  std::mt19937 rng(7);
  std::u32string model = randomText(rng, 2 * Line::ropeMin);
  Line line = ropeOf(model);
  for (int step = 0; step < 40; ++step) {
    const std::vector<std::size_t> at = positions(line, rng);
    const std::size_t a = std::min(at[rng() % at.size()], model.size());
    switch (rng() % 4) {
      case 0: {  // type a few characters
        const std::u32string t = randomText(rng, 1 + rng() % 3);
        line = Line::concat({line.slice(0, a), Line(t), line.slice(a)});
        model.insert(a, t);
        break;
      }
      case 1: {  // paste a long text
        const std::u32string t = randomText(rng, rng() % Line::pieceMax);
        line = Line::concat({line.slice(0, a), Line(t), line.slice(a)});
        model.insert(a, t);
        break;
      }
      case 2: {  // delete a range, short or long
        const std::size_t b = std::min(model.size(), a + (rng() % 2 ? 1 : rng() % 100000));
        line = Line::concat({line.slice(0, a), line.slice(b)});
        model.erase(a, b - a);
        break;
      }
      default: {  // join a slice of itself (a short one once the line is long)
        const std::size_t most = model.size() > 4 * Line::ropeMin ? 10 : 50000;
        const std::size_t b = std::min(model.size(), a + rng() % most);
        line = Line::concat({line, line.slice(a, b)});
        model += model.substr(a, b - a);
      }
    }
    if (model.size() < Line::ropeMin) model += randomText(rng, Line::ropeMin);
    if (!line.rope()) line = ropeOf(model);
    SCOPED_TRACE("step " + std::to_string(step));
    expectSoundPieces(line);
    const Line flat(model);
    ASSERT_EQ(line.size(), model.size());
    ASSERT_TRUE(line == flat);
    ASSERT_TRUE(flat == line);
    for (std::size_t i : positions(line, rng)) {
      if (i < model.size()) {
        ASSERT_EQ(line[i], model[i]) << i;
      }
      const std::size_t j = std::min(model.size(), i + rng() % 3 * Line::pieceMin);
      ASSERT_EQ(line.runes(i, j), model.substr(i, j - i));
      ASSERT_EQ(line.slice(i, j), Line(model.substr(i, j - i)));
    }
    expectSameColumns(line, flat, rng);
  }
  EXPECT_EQ(line.utf8(), base::utf8::encode(model));
  EXPECT_EQ(line.runes(), model);
  std::u32string walked;
  for (char32_t r : line)
    walked.push_back(r);
  EXPECT_EQ(walked, model);
}

// The edges two texts share, code point by code point: the longest common start, then the longest
// common end of what is left.
Line::Edges bruteEdges(const std::u32string& a, const std::u32string& b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  Line::Edges e;
  while (e.prefix < shorter && a[e.prefix] == b[e.prefix])
    ++e.prefix;
  while (e.prefix + e.suffix < shorter && a[a.size() - 1 - e.suffix] == b[b.size() - 1 - e.suffix])
    ++e.suffix;
  return e;
}

// commonEdges skips the pieces two snapshots share by their storage; what it finds must still be
// what comparing every code point finds, whatever the edit, wherever it was, and whether the two
// share pieces, share none, or are flat.
TEST(Rope, CommonEdgesAreThoseOfTheCodePoints) {
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    const std::u32string text = randomText(rng, Line::ropeMin + rng() % (4 * Line::ropeMin));
    const Line was = ropeOf(text);
    for (const std::size_t pos : positions(was, rng)) {
      const std::size_t at = std::min(pos, text.size());
      // Typing (nothing removed), deleting, or replacing by the same or other code points; now
      // and then a second edit elsewhere, so that two differing places are bracketed.
      std::u32string model = text;
      Line now = was;
      for (int k = 0; k < (rng() % 4 == 0 ? 2 : 1); ++k) {
        const std::size_t a = k == 0 ? at : rng() % (model.size() + 1);
        const std::size_t b = std::min(model.size(), a + (rng() % 3 == 0 ? 0 : rng() % 5));
        const std::u32string put =
            rng() % 4 == 0 ? model.substr(a, b - a) : randomText(rng, rng() % 4);
        now = Line::concat({now.slice(0, a), Line(put), now.slice(b)});
        model.replace(a, b - a, put);
      }
      SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(at));
      const Line::Edges want = bruteEdges(text, model);
      const Line::Edges got = Line::commonEdges(was, now);
      ASSERT_EQ(got.prefix, want.prefix);
      ASSERT_EQ(got.suffix, want.suffix);
      const Line::Edges back = Line::commonEdges(now, was);
      const Line::Edges wantBack = bruteEdges(model, text);
      ASSERT_EQ(back.prefix, wantBack.prefix);
      ASSERT_EQ(back.suffix, wantBack.suffix);
    }
  }
  // Equal text in storage of its own, flat against pieces, and short flat lines.
  std::mt19937 r2(3);
  const std::u32string text = randomText(r2, 3 * Line::ropeMin);
  std::u32string other = text;
  other[text.size() / 2] = U'\U0001F600';
  const std::pair<std::u32string, std::u32string> pairs[] = {
      {text, text},     {text, other}, {text, text.substr(5)},
      {U"abc", U"abd"}, {U"", U"x"},   {U"\u00e9\u0301", U"\u00e9\u0301\u0301"}};
  for (const auto& [a, b] : pairs) {
    for (const Line& la : {Line(a), ropeOf(a)}) {
      const Line::Edges got = Line::commonEdges(la, ropeOf(b));
      const Line::Edges want = bruteEdges(a, b);
      EXPECT_EQ(got.prefix, want.prefix) << a.size() << " " << b.size();
      EXPECT_EQ(got.suffix, want.suffix) << a.size() << " " << b.size();
    }
  }
}

TEST(Rope, ShortResultsAreFlatAndEqualityNeedsEveryCodePoint) {
  const std::u32string s(Line::ropeMin + 10, U'a');
  const Line rope = ropeOf(s);
  ASSERT_TRUE(rope.rope());
  EXPECT_FALSE(rope.slice(5, 20).rope());
  EXPECT_FALSE(Line::concat({rope.slice(0, 10), rope.slice(Line::ropeMin)}).rope());
  EXPECT_EQ(Line::concat({rope.slice(0, 10), rope.slice(Line::ropeMin)}).runes(),
            std::u32string(20, U'a'));
  std::u32string other = s;
  other[Line::ropeMin] = U'\u65e5';  // the one difference lies in a later piece
  EXPECT_FALSE(rope == ropeOf(other));
  EXPECT_FALSE(ropeOf(other) == Line(s));
  EXPECT_TRUE(rope == ropeOf(s));
}

// The column summaries of a piece are kept for one tab stop: they must follow a change of it,
// and hold for pieces starting at any column (wide characters and tabs straddling the edges).
TEST(Rope, ColumnsFollowTheTabStopAndPieceEdges) {
  std::mt19937 rng(3);
  for (const char32_t edge : {U'\t', U'\u65e5', U'a'}) {
    std::u32string s = randomText(rng, 2 * Line::pieceMax);
    s[Line::pieceMax - 1] = edge;
    s[Line::pieceMax] = edge;
    const Line flat(s);
    const Line rope = Line::concat({flat.slice(0, Line::pieceMax), flat.slice(Line::pieceMax)});
    ASSERT_TRUE(rope.rope());
    for (const int tab : {8, 4, 8, 7}) {
      for (std::size_t i = Line::pieceMax - 3; i < Line::pieceMax + 3; ++i) {
        const int col = indexCol(flat, static_cast<int>(i), tab);
        ASSERT_EQ(indexCol(rope, static_cast<int>(i), tab), col);
        ASSERT_EQ(colIndex(rope, col, tab), colIndex(flat, col, tab));
        ASSERT_EQ(colIndex(rope, col + 1, tab), colIndex(flat, col + 1, tab));
      }
    }
  }
}

// Pieces meet between characters: a cut that would fall among the code points of one (an accent
// after its letter, inside an emoji sequence) moves to a boundary, so that the pieces' columns add
// up. Where no boundary is near (a run of a thousand marks) the line is walked whole instead, and
// its columns are the same.
TEST(Rope, PiecesMeetBetweenCharacters) {
  const std::u32string_view clusters[] = {U"e\u0301",      U"a",  U"\U0001F468\u200D\U0001F469",
                                          U"\u0915\u093F", U"\t", U"\u65E5"};
  std::mt19937 rng(5);
  std::u32string s;
  while (s.size() < 3 * Line::pieceMax)
    s += clusters[rng() % std::size(clusters)];
  std::u32string marks = s;
  marks.insert(Line::pieceMax + 7, std::u32string(1000, U'\u0301'));
  for (const std::u32string& text : {s, marks}) {
    const Line flat(text);
    // A flat line cut into pieces, and an edit's seam just before a mark.
    std::size_t cut = Line::pieceMax + 1;
    while (text[cut] != U'\u0301')
      ++cut;
    const Line rope = Line::concat({flat.slice(0, cut), flat.slice(cut)});
    ASSERT_TRUE(rope.rope());
    for (std::size_t k = 1; k < rope.pieceCount() && &text == &s; ++k)
      EXPECT_TRUE(atBoundary(rope, rope.piece(k).start)) << "seam " << k;
    for (std::size_t i = 0; i < text.size(); i += 9973) {
      const int col = indexCol(flat, static_cast<int>(i), 8);
      ASSERT_EQ(indexCol(rope, static_cast<int>(i), 8), col) << i;
      ASSERT_EQ(colIndex(rope, col, 8), colIndex(flat, col, 8)) << i;
    }
    EXPECT_EQ(lineWidth(rope, 8), lineWidth(flat, 8));
  }
}

TEST(Rope, WritingGivesTheTextAsOneLine) {
  std::mt19937 rng(11);
  const std::u32string s = randomText(rng, 3 * Line::ropeMin);
  const LineList lines(std::vector<Line>{Line(U"first"), ropeOf(s)});
  std::string written;
  const byteSink sink = [&](std::string_view b) {
    written += b;
    return true;
  };
  ASSERT_TRUE(writeLines(lines, format{}, sink));
  EXPECT_EQ(written, "first\n" + base::utf8::encode(s));
  EXPECT_EQ(lines.joined(), written);
}

// A document whose second line is a rope of two full pieces, `left` ending the first and
// `right` starting the second.
struct Straddle {
  Straddle(const std::u32string& left, const std::u32string& right, char32_t fill = U'.') {
    std::u32string a(Line::pieceMax - left.size(), fill), b(Line::pieceMax - right.size(), fill);
    a += left;
    b.insert(0, right);
    text = a + b;
    e = Editor::New(&scr, nullptr, {});
    e->SetText("start\n" + base::utf8::encode(text));
    const Line l = e->doc.line(1);
    e->doc.buf->setLine(1, Line::concat({l.slice(0, Line::pieceMax), l.slice(Line::pieceMax)}));
  }
  std::u32string text;
  testsupport::ScriptedScreen scr;
  std::unique_ptr<Editor> e;
};

TEST(Rope, SearchFindsMatchesAcrossPieceEdges) {
  struct Case {
    std::u32string left, right, what;
    bool matchCase, wholeWord;
    long index;  // from the end of the first piece; 1: no match
  };
  const Case cases[] = {
      {U" nee", U"dle ", U"needle", true, true, -3},
      {U" NEE", U"dle ", U"needle", false, false, -3},
      {U" NEE", U"dle ", U"needle", true, false, 1},
      {U"xneedle", U" ", U"needle", false, true, 1},  // a word character before it
      {U" needle", U"x", U"needle", false, true, 1},  // and one after it, in the next piece
      {U" \u65e5\u672c", U"\u8a9e ", U"\u672c\u8a9e", true, false, -1},
      {U"\t", U"\t", U"\t\t", true, false, -1},
  };
  for (const Case& c : cases) {
    Straddle d(c.left, c.right);
    ASSERT_TRUE(d.e->doc.line(1).rope());
    const std::string what = base::utf8::encode(c.what);
    d.e->find = {what, "", c.matchCase, c.wholeWord, true};
    const matchPos fwd = search(d.e->doc, d.e->view, d.e->find, false).value();
    d.e->view.place(lineWidth(d.e->doc.line(1), d.e->view.tabStop), 1);
    const matchPos back = searchPrev(d.e->doc, d.e->view, d.e->find).value();
    if (c.index > 0) {
      EXPECT_FALSE(fwd.found) << what;
      EXPECT_FALSE(back.found) << what;
      continue;
    }
    const long at = static_cast<long>(Line::pieceMax) + c.index;
    EXPECT_TRUE(fwd.found && fwd.line == 1 && fwd.index == at) << what << " " << fwd.index;
    EXPECT_TRUE(back.found && back.line == 1 && back.index == at) << what << " " << back.index;
  }
}

TEST(Rope, ReplaceAllAcrossPiecesAndUndoIt) {
  Straddle d(U" nee", U"dle needle", U'n');
  const Line before = d.e->doc.line(1);
  d.e->find = {"needle", "pin", true, false, true};
  d.e->doc.undo.undo.push_back(d.e->doc.take(d.e->view));
  EXPECT_EQ(d.e->changeAll(), 2L);
  std::u32string want = d.text;
  for (std::size_t at; (at = want.find(U"needle")) != std::u32string::npos;)
    want.replace(at, 6, U"pin");
  EXPECT_EQ(d.e->doc.line(1).runes(), want);
  d.e->Undo();
  EXPECT_TRUE(d.e->doc.line(1) == before);
}

// Keys through the event loop on a long line: typing, deleting, splitting and joining, copying
// and pasting a selection, and moving, at the start, at piece edges and at the end. Undoing every
// step gives the loaded text back, redoing every step the edited one, and the undo history is not
// thrown away for memory that the steps share.
TEST(Rope, UndoOfEveryEditGivesTheStartBack) {
  std::mt19937 rng(5);
  std::string start = base::utf8::encode(randomText(rng, 3 * Line::ropeMin));
  for (char& c : start) {
    if (c == '\n') c = ' ';
  }
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  e->SetText(start);
  e->layout();
  const screen::Event moves[] = {key(screen::KeyHome), key(screen::KeyEnd), key(screen::KeyLeft),
                                 key(screen::KeyRight), key(screen::KeyRight, screen::ModShift)};
  for (int k = 0; k < 300; ++k) {
    if (k % 25 == 0) {  // jump to a piece edge, or near one, of a line kept in pieces
      const int row = static_cast<int>(rng() % e->doc.lines());
      const Line l = e->doc.line(row);
      const std::size_t i = l.piece(rng() % l.pieceCount()).start + rng() % 3;
      e->view.place(indexCol(l, static_cast<int>(std::min(i, l.size())), e->view.tabStop), row);
    }
    switch (rng() % 10) {
      case 0:
        e->handle(key(screen::KeyBackspace));
        break;
      case 1:
        e->handle(key(screen::KeyDel));
        break;
      case 2:
      case 3:
        e->handle(moves[rng() % std::size(moves)]);
        break;
      case 4:
        e->handle(rng() % 4 ? testsupport::ctrl('c') : key(screen::KeyEnter));
        break;
      case 5:
        e->handle(testsupport::ctrl('v'));
        break;
      default:
        e->handle(rune(rng() % 2 ? U'\u65e5' : U'x'));
    }
  }
  const std::string edited = e->doc.text();
  EXPECT_GE(e->doc.undo.undo.size(), 20u) << "steps sharing their pieces count little";
  while (e->doc.canUndo())
    e->Undo();
  EXPECT_EQ(e->doc.text(), start);
  while (e->doc.canRedo())
    e->Redo();
  EXPECT_EQ(e->doc.text(), edited);
}

}  // namespace
}  // namespace editor
