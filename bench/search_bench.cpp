// Searching a 100 MB document: Find of a word that stands only on its last line, with and
// without Match Upper/Lowercase; Find Previous of it from the start of that line, which goes
// backward round the whole document; and Replace All of a word that is on every line. The same
// as regular expressions: Find of a pattern for the last line's word, Replace All of the common
// word, and of a pattern with a group that the replacement names.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/editor.h"

namespace {

constexpr std::size_t documentBytes = 100u << 20;

// Lines of ordinary prose, 40 to 90 characters long, and a word found on the last line only.
const std::string& document() {
  static const std::string text = [] {
    static const char* const words[] = {"the",  "quick", "brown", "fox",  "jumps", "over",
                                        "lazy", "dog",   "and",   "then", "some",  "more",
                                        "text", "for",   "this",  "line", "of",    "words"};
    std::string t;
    t.reserve(documentBytes + 100);
    unsigned seed = 1;
    while (t.size() < documentBytes) {
      std::size_t len = 40 + (seed = seed * 1103515245 + 12345) % 50;
      std::size_t start = t.size();
      t += "the";
      while (t.size() - start < len) {
        t += ' ';
        t += words[(seed = seed * 1103515245 + 12345) >> 16 & 15];
      }
      t += '\n';
    }
    t += "the zebrafish";
    return t;
  }();
  return text;
}

std::unique_ptr<editor::Editor> loaded() {
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(document());
  return e;
}

void findLastLine(benchmark::State& state, bool matchCase, bool regex = false,
                  const char* pattern = "zebra\\w+") {
  auto e = loaded();
  e->find.what = regex ? pattern : "zebrafish";
  e->find.matchCase = matchCase;
  e->find.regex = regex;
  e->find.used = true;
  for (auto _ : state) {
    e->view.place(0, 0);
    if (!e->findNext()) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void BM_FindOnLastLine(benchmark::State& state) {
  findLastLine(state, true);
}
void BM_FindOnLastLineAnyCase(benchmark::State& state) {
  findLastLine(state, false);
}

void BM_FindOnLastLineRegex(benchmark::State& state) {
  findLastLine(state, true, true);
}

// A pattern that fails at each line's first character: what handing each line to PCRE2 costs.
void BM_FindOnLastLineAnchoredRegex(benchmark::State& state) {
  findLastLine(state, true, true, "^the zebra");
}

void BM_FindPreviousRoundTheDocument(benchmark::State& state) {
  auto e = loaded();
  e->find.what = "zebrafish";
  e->find.used = true;
  for (auto _ : state) {
    e->view.place(0, e->doc.lines() - 1);
    const auto m = searchPrev(e->doc, e->view, e->find);
    if (!m || !m->found) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void replaceAll(benchmark::State& state, editor::findState f) {
  auto e = loaded();
  const std::shared_ptr<editor::Buffer> original = e->doc.buf;
  e->find = std::move(f);
  long count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e->doc.buf = std::make_shared<editor::Buffer>(*original);
    state.ResumeTiming();
    count = e->changeAll().value_or(0);
  }
  state.counters["replaced"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void BM_ReplaceAllCommonWord(benchmark::State& state) {
  replaceAll(state, {"the", "a", false, true, true});
}

void BM_ReplaceAllCommonWordRegex(benchmark::State& state) {
  replaceAll(state, {"the", "a", false, true, true, true});
}

void BM_ReplaceAllRegexGroups(benchmark::State& state) {
  replaceAll(state, {"(quick|lazy) (\\w+)", "\\2 \\1", true, false, true, true});
}

BENCHMARK(BM_FindOnLastLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindOnLastLineAnyCase)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindOnLastLineRegex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindOnLastLineAnchoredRegex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindPreviousRoundTheDocument)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReplaceAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllCommonWordRegex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllRegexGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
