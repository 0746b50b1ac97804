// Any text, cut into clusters and measured: the boundaries that the column code finds agree with a
// segmenter run over the whole text, each cluster's columns are those of its code points under
// the layout, and colIndex and indexCol map between them the same way on a flat line and on a
// long line kept in pieces whose seams fall anywhere, inside clusters too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/grapheme.h"
#include "editor/core/text.h"

namespace {

// Code points of every break class and of none, so that short inputs reach every rule.
constexpr char32_t alphabet[] = {
    U'a',   U'\t',    U' ',    0x0301,  0x0302, 0x093F,  0x094D,  0x0915,  0x200D,  0x200C,
    0xFE0F, 0xFE0E,   0x1F3FD, 0x1F469, 0x2764, 0x1F1EB, 0x1F1F7, 0x1100,  0x1161,  0x11AB,
    0xAC00, 0xAC01,   0x0600,  0x0D4E,  0x0E33, 0x200B,  0x202E,  0xE0067, 0xE007F, 0x1F3F4,
    0xDC80, 0x110000, 0x65E5,  0x0E31,  0x20E3, U'\r',   0x00AD,  0xFF9E,
};

[[noreturn]] void wrong() {
  std::abort();
}

// One cluster as the walk saw it.
struct seen {
  std::size_t from, to;
  int col, width;
};

std::vector<seen> clustersOf(const editor::Line& line) {
  std::vector<seen> out;
  editor::clusterWalk w(line, 0, 0, 8);
  editor::clusterWalk::cluster k;
  while (w.next(k))
    out.push_back({k.from, k.to, k.col, k.width});
  return out;
}

// The checks of one line against the clusters of the text, at the indexes and columns picked.
void check(const editor::Line& line, const std::vector<seen>& want, const std::vector<int>& picks) {
  if (editor::lineWidth(line, 8) != (want.empty() ? 0 : want.back().col + want.back().width)) {
    wrong();
  }
  for (int p : picks) {
    const seen& k = want[static_cast<std::size_t>(p) % want.size()];
    const int col = k.col + (p / 7) % k.width;
    if (editor::colIndex(line, col, 8) != std::pair<int, int>(static_cast<int>(k.from), k.col)) {
      wrong();
    }
    if (editor::indexCol(line, static_cast<int>(k.from), 8) != k.col) wrong();
    const std::size_t inside = k.from + static_cast<std::size_t>(p) % (k.to - k.from);
    if (inside > k.from && editor::indexCol(line, static_cast<int>(inside), 8) != k.col + k.width) {
      wrong();
    }
    if (editor::atBoundary(line, inside) != (inside == k.from)) wrong();
    if (editor::clusterStart(line, inside) != k.from) wrong();
    if (editor::clusterEnd(line, inside) != k.to) wrong();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t how = data[0];
  editor::setClusterLayout({.zwjJoins = (how & 1) != 0,
                            .vs16Wide = (how & 2) != 0,
                            .modifierJoins = (how & 4) != 0,
                            .firstOnly = (how & 8) != 0});
  std::u32string text;
  for (std::size_t i = 1; i + 1 < size && text.size() < 2000; i += 2) {
    const unsigned v = data[i] | data[i + 1] << 8;
    text.push_back(v < 0xF000 ? alphabet[v % std::size(alphabet)] : v - 0xF000 + 0x300);
  }
  if (text.empty()) return 0;

  // The boundaries by the segmenter alone, against those the walk and the line find.
  base::unicode::segmenter seg;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (seg.starts(text[i])) starts.push_back(i);
  }
  const editor::Line flat(text);
  const std::vector<seen> want = clustersOf(flat);
  if (want.size() != starts.size()) wrong();
  for (std::size_t k = 0; k < want.size(); ++k) {
    if (want[k].from != starts[k]) wrong();
    const std::u32string_view cluster(text.data() + want[k].from, want[k].to - want[k].from);
    if (text[want[k].from] != U'\t' && want[k].width != editor::clusterWidth(cluster)) wrong();
  }
  std::vector<int> picks;
  for (std::size_t i = 1; i < size && picks.size() < 48; i += 3)
    picks.push_back(data[i] | data[i - 1] << 8);
  check(flat, want, picks);

  // The same text made long and kept in pieces: its copies, and seams the input chooses.
  std::u32string longText;
  while (longText.size() < editor::Line::ropeMin)
    longText += text;
  // Three pieces, each long enough to be kept as it is.
  const std::size_t cut1 = editor::Line::pieceMin + data[1] % text.size();
  const std::size_t cut2 = cut1 + editor::Line::pieceMin + data[size - 1] % text.size();
  const editor::Line piecewise =
      editor::Line::concat({editor::Line(std::u32string_view(longText).substr(0, cut1)),
                            editor::Line(std::u32string_view(longText).substr(cut1, cut2 - cut1)),
                            editor::Line(std::u32string_view(longText).substr(cut2))});
  const std::vector<seen> longWant = clustersOf(editor::Line(longText));
  std::vector<int> longPicks;
  for (std::size_t k = 0; k < picks.size() && k < 12; ++k)
    longPicks.push_back(picks[k] * 97);
  // Around the seams too.
  for (std::size_t k = 0; k < longWant.size(); ++k) {
    if (longWant[k].to >= cut1 && longWant[k].from <= cut1 + 1)
      longPicks.push_back(static_cast<int>(k));
    if (longWant[k].to >= cut2 && longWant[k].from <= cut2 + 1)
      longPicks.push_back(static_cast<int>(k));
  }
  check(piecewise, longWant, longPicks);
  editor::setClusterLayout({});
  return 0;
}
