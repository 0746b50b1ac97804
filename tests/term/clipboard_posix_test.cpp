/*
 * These tests check the clipboard that newPosixClipboard makes, which works through external
 * programs and through a callback that sends bytes to the terminal. The fixture writes small shell
 * scripts under the real tools' names into a temporary folder and hands that folder over as the
 * search path. A test then compares what the scripts left in their .args and .in files, what the
 * callback gathered in sent, and what the call returned. Display names and terminal variables come
 * in through clipboardEnv, so each case sets its own surroundings.
 */
#include "term/clipboard_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace term {
namespace {

namespace fs = std::filesystem;

// The texts of one to six bytes go through each padding case of base64: two equals signs, one and
// none. The last text holds bytes that are not UTF-8 and a NUL, so its length is given explicitly;
// without it the string would end before the NUL.
TEST(OSC52, EncodesInBase64) {
  struct {
    std::string text, payload;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\0", 3), "//4A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(osc52(c.text), "\33]52;c;" + c.payload + "\a") << c.text;
  }
}

// Tools is a folder of stand-in clipboard programs: each records its arguments and its input in
// files beside it, and prints what the test says.
class Tools : public ::testing::Test {
 protected:
  fs::path dir;
  std::vector<std::string> sent;
  base::Status sendResult = base::ok;

  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/edit-clip-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }

  // tool makes a program; body is shell code run with the program's own name in $0.
  void tool(const std::string& name, const std::string& body) {
    // The arguments are written before body runs, so they are on record even when body exits with
    // an error, and each run replaces those of the last. The stream is a temporary that closes at
    // the end of its statement, so the script is complete and no longer open for writing when it
    // is run.
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\necho \"$@\" > \"$0.args\"\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  void recorder(const std::string& name) { tool(name, "cat > \"$0.in\""); }
  std::string file(const std::string& name) {
    std::ifstream f(dir / name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  // The search path starts with a folder that should not exist and an empty entry, so the lookup
  // has to get past both before it finds the tools in dir.
  clipboardEnv env(std::string wayland, std::string display, int timeoutMs = 3000) {
    clipboardEnv e;
    e.waylandDisplay = std::move(wayland);
    e.display = std::move(display);
    e.path = "/nonexistent::" + dir.string();
    e.timeoutMs = timeoutMs;
    return e;
  }
  std::unique_ptr<screen::Clipboard> clip(std::string wayland, std::string display,
                                          int timeoutMs = 3000) {
    return clip(env(std::move(wayland), std::move(display), timeoutMs));
  }
  std::unique_ptr<screen::Clipboard> clip(clipboardEnv e) {
    // The callback holds the fixture by pointer and reads sendResult at each call, so a test can
    // make the terminal fail after the clipboard has been made. The bytes are copied into sent
    // because the view need not outlive the call.
    return newPosixClipboard(std::move(e), [this](std::string_view b) {
      sent.emplace_back(b);
      return sendResult;
    });
  }
};

// The xclip script is there to be found, so its missing input file shows that the empty display
// name kept it from running. Get then gives an empty text and not an error.
TEST_F(Tools, WithoutADisplayOnlyTheTerminalIsUsed) {
  recorder("xclip");
  auto c = clip("", "");
  ASSERT_TRUE(c->Set("hello"));
  EXPECT_EQ(sent, std::vector<std::string>{osc52("hello")});
  EXPECT_FALSE(fs::exists(dir / "xclip.in"));
  auto got = c->Get();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "");
}

TEST_F(Tools, PicksTheToolForTheDisplay) {
  struct {
    const char* name;
    std::vector<std::string> present;
    std::string wayland, display;
    std::string used, args;
  } cases[] = {
      {"X: xclip first",
       {"xclip", "xsel", "wl-copy"},
       "",
       ":0",
       "xclip",
       "-selection clipboard -in"},
      {"X: xsel without xclip", {"xsel", "wl-copy"}, "", ":0", "xsel", "--clipboard --input"},
      {"Wayland", {"xclip", "wl-copy"}, "wayland-0", ":0", "wl-copy", ""},
      {"Wayland without wl-copy falls to X",
       {"xclip"},
       "wayland-0",
       ":0",
       "xclip",
       "-selection clipboard -in"},
  };
  for (const auto& c : cases) {
    // Tools left from the case before would still be found and could be picked in place of the
    // ones this case lists.
    for (const auto& t : {"xclip", "xsel", "wl-copy"})
      fs::remove(dir / t);
    for (const auto& t : c.present)
      recorder(t);
    sent.clear();
    ASSERT_TRUE(clip(c.wayland, c.display)->Set("a\nb")) << c.name;
    EXPECT_EQ(file(c.used + ".in"), "a\nb") << c.name;
    EXPECT_EQ(file(c.used + ".args"), c.args + "\n") << c.name;
    // The terminal gets the text too, for a terminal on another machine.
    EXPECT_EQ(sent, std::vector<std::string>{osc52("a\nb")}) << c.name;
    // Without this a later case that uses the same tool could pass on the input recorded here.
    fs::remove(dir / (c.used + ".in"));
  }
}

// Had the text passed through a shell's command line, the substitutions, quotes and star would
// have been expanded; the tool must get the same bytes on its input.
TEST_F(Tools, TextReachesTheToolUntouched) {
  recorder("xclip");
  const std::string text = "$(touch pwned); `id` 'x' \"y\" *";
  ASSERT_TRUE(clip("", ":0")->Set(text));
  EXPECT_EQ(file("xclip.in"), text);
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

// The tool fails in both calls. The first still succeeds through the terminal; the second, on the
// same clipboard, finds the terminal failing too and gives the general message, not the callback's
// own.
TEST_F(Tools, SetFailsOnlyWhenNothingTookTheText) {
  tool("xclip", "exit 1");
  auto c = clip("", ":0");
  EXPECT_TRUE(c->Set("x"));  // the terminal took it
  sendResult = base::fail("the screen is closed");
  auto r = c->Set("x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "can't write the clipboard");
}

// The text is one byte over the limit. With no tool it is refused before the callback is called,
// while a tool takes the same text whole, so the limit binds the terminal only.
TEST_F(Tools, ATextTooLongForTheTerminal) {
  std::string big(osc52Max + 1, 'x');
  auto r = clip("", "")->Set(big);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "the text is too long for the terminal's clipboard");
  EXPECT_TRUE(sent.empty());
  recorder("xclip");
  EXPECT_TRUE(clip("", ":0")->Set(big));
  EXPECT_EQ(file("xclip.in").size(), big.size());
}

TEST_F(Tools, GetReadsTheTool) {
  tool("xclip", "printf 'from X'");
  tool("wl-paste", "printf 'from Wayland'");
  auto x = clip("", ":0")->Get();
  ASSERT_TRUE(x.has_value());
  EXPECT_EQ(*x, "from X");
  EXPECT_EQ(file("xclip.args"), "-selection clipboard -out\n");
  auto w = clip("wayland-0", "")->Get();
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(*w, "from Wayland");
  EXPECT_EQ(file("wl-paste.args"), "--no-newline --type text\n");
}

// Unlike Get, which gives an empty text when there is no display, GetPrimary must fail when no
// tool answers. A tool that exits with an error is passed over for the next one: with xclip
// failing, xsel's answer is the one returned.
TEST_F(Tools, GetPrimaryPicksTheToolForTheDisplay) {
  struct {
    const char* name;
    std::vector<std::string> working, failing;
    std::string wayland, display;
    std::string used, args;  // used empty: GetPrimary fails
  } cases[] = {
      {"X: xclip first", {"xclip", "xsel"}, {}, "", ":0", "xclip", "-selection primary -out"},
      {"X: xsel without xclip", {"xsel"}, {}, "", ":0", "xsel", "--primary --output"},
      {"X: xsel when xclip fails", {"xsel"}, {"xclip"}, "", ":0", "xsel", "--primary --output"},
      {"Wayland",
       {"wl-paste", "xclip"},
       {},
       "wayland-0",
       ":0",
       "wl-paste",
       "--primary --no-newline --type text"},
      {"Wayland without wl-paste falls to X",
       {"xclip"},
       {},
       "wayland-0",
       ":0",
       "xclip",
       "-selection primary -out"},
      {"no display", {"xclip", "xsel", "wl-paste"}, {}, "", "", "", ""},
      {"no tool", {}, {}, "", ":0", "", ""},
      {"every tool fails", {}, {"xclip", "xsel"}, "", ":0", "", ""},
  };
  for (const auto& c : cases) {
    for (const auto& t : {"xclip", "xsel", "wl-paste"}) {
      fs::remove(dir / t);
      fs::remove(dir / (std::string(t) + ".args"));
    }
    // Each script prints its own name, so the text that comes back tells which tool answered.
    for (const auto& t : c.working)
      tool(t, "printf 'picked by %s' \"$(basename \"$0\")\"");
    for (const auto& t : c.failing)
      tool(t, "exit 1");
    auto got = clip(c.wayland, c.display)->GetPrimary();
    if (c.used.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, "picked by " + c.used) << c.name;
    EXPECT_EQ(file(c.used + ".args"), c.args + "\n") << c.name;
  }
  EXPECT_TRUE(sent.empty());  // the terminal is never asked
}

// A tool counts only together with its display, and then also inside tmux. Otherwise the terminal
// has to be known by its TERM, its program name or a kitty window. A multiplexer overrules those
// signs: "tmux in kitty" has window 3 set and still gives false, and a TERM of tmux-256color is
// enough for that without the tmux variable.
TEST_F(Tools, ReachesWithAToolOrATerminalThatTakesOsc52) {
  struct {
    const char* name;
    bool xclip, wlCopy;
    std::string wayland, display, term, termProgram, kitty, tmux, sty;
    bool reaches;
  } cases[] = {
      {"nothing", false, false, "", "", "xterm-256color", "", "", "", "", false},
      {"xclip on X", true, false, "", ":0", "xterm", "", "", "", "", true},
      {"xclip but no display", true, false, "", "", "xterm", "", "", "", "", false},
      {"a display but no tool", false, false, "", ":0", "xterm", "", "", "", "", false},
      {"wl-copy on Wayland", false, true, "wayland-0", "", "foot", "", "", "", "", true},
      {"a tool inside tmux", true, false, "", ":0", "tmux-256color", "", "", "/tmp/t,1,0", "",
       true},
      {"kitty", false, false, "", "", "xterm-kitty", "", "", "", "", true},
      {"foot", false, false, "", "", "foot-extra", "", "", "", "", true},
      {"alacritty", false, false, "", "", "alacritty", "", "", "", "", true},
      {"WezTerm by name", false, false, "", "", "xterm-256color", "WezTerm", "", "", "", true},
      {"iTerm2", false, false, "", "", "xterm-256color", "iTerm.app", "", "", "", true},
      {"kitty by its window", false, false, "", "", "xterm-256color", "", "3", "", "", true},
      {"VTE", false, false, "", "", "xterm-256color", "", "", "", "", false},
      {"tmux in kitty", false, false, "", "", "tmux-256color", "tmux", "3", "/tmp/t,1,0", "",
       false},
      {"ssh from tmux", false, false, "", "", "tmux-256color", "", "", "", "", false},
      {"GNU screen in WezTerm", false, false, "", "", "screen.xterm-256color", "WezTerm", "", "",
       "12.pts-1", false},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "xclip");
    fs::remove(dir / "wl-copy");
    if (c.xclip) recorder("xclip");
    if (c.wlCopy) recorder("wl-copy");
    clipboardEnv e = env(c.wayland, c.display);
    e.term = c.term;
    e.termProgram = c.termProgram;
    e.kittyWindowId = c.kitty;
    e.tmux = c.tmux;
    e.sty = c.sty;
    EXPECT_EQ(clip(e)->Reaches(), c.reaches) << c.name;
  }
  // The loop never removes this file, so a run of xclip in any of the cases would show here.
  EXPECT_FALSE(fs::exists(dir / "xclip.args"));  // finding a tool runs none
}

// The script behaves like xclip when the selection holds no text: a message on its error output
// and exit status 1. Get must take that for an empty clipboard.
TEST_F(Tools, AnEmptyClipboardIsNoError) {
  tool("xclip", "echo 'Error: target STRING not available' >&2; exit 1");
  auto got = clip("", ":0")->Get();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "");
}

// A tool that does not finish in time (a display that does not answer, a clipboard manager that
// holds it up) costs the editor no more than the time-out: it is left to finish on its own, and
// no other tool is started until it has, so that hung ones neither pile up nor hold up each copy.
TEST_F(Tools, AToolThatDoesNotFinishInTimeIsLeftToFinish) {
  using std::chrono::milliseconds;
  // Polls for up to about five seconds, 500 rounds of 10 ms, until the file exists and has at
  // least size bytes; a size of 0 asks only that it exists.
  auto waitFor = [&](const std::string& name, std::size_t size) {
    for (int i = 0; i < 500 && !(fs::exists(dir / name) && fs::file_size(dir / name) >= size); ++i)
      std::this_thread::sleep_for(milliseconds(10));
    return fs::exists(dir / name) && fs::file_size(dir / name) >= size;
  };
  auto timed = [](auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  };
  // Each run is counted; a slow one waits before it reads its input or prints the clipboard, and
  // says when it has waited.
  tool("xclip",
       "echo run >> \"$0.runs\"; [ -e \"$0.slow\" ] && sleep 0.7 && touch \"$0.woke\"; "
       "case \"$*\" in *-in) cat > \"$0.in\" ;; *) printf 'from X' ;; esac");
  std::ofstream(dir / "xclip.slow") << "";
  // The time-out of 100 ms is well under the script's wait of 700 ms, and the limit of 400 ms used
  // below lies between them: a call that waited for the tool would go over it.
  auto c = clip("", ":0", 100);

  // Paste: the tool's late answer is not waited for.
  base::Result<std::string> got;
  EXPECT_LT(timed([&] { got = c->Get(); }), milliseconds(400));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text, "xclip did not answer in time");
  // The first run is still asleep here, so this call has to fail at once with a message of its own
  // and start no second tool.
  EXPECT_EQ(c->Get().error().text, "its tool is still busy");
  // The script touches this file only after its sleep, so a tool killed at the time-out would
  // never make it.
  EXPECT_TRUE(waitFor("xclip.woke", 0)) << "the tool was stopped rather than left to finish";
  fs::remove(dir / "xclip.slow");
  // Once it has ended (it is reaped a moment after), the tool is used again.
  for (int i = 0; i < 200 && !(got = c->Get()); ++i)
    std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(got.value_or("?"), "from X");

  // Copy: the tool gets the whole text, more than a pipe holds, though it starts reading late.
  std::ofstream(dir / "xclip.slow") << "";
  // The count starts afresh, so that the check at the end sees the runs of the copies alone.
  fs::remove(dir / "xclip.runs");
  const std::string big(1 << 20, 'x');
  base::Status set;
  EXPECT_LT(timed([&] { set = c->Set(big); }), milliseconds(400));
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().text, "xclip did not answer in time");
  // Meanwhile a copy goes to the terminal alone.
  EXPECT_TRUE(c->Set("small"));
  // The large text is absent from sent: only the small one went to the terminal.
  EXPECT_EQ(sent, std::vector<std::string>{osc52("small")});
  EXPECT_TRUE(waitFor("xclip.in", big.size()));
  // The comparison is made inside EXPECT_TRUE so that a failure prints the size and not a megabyte
  // of text.
  EXPECT_TRUE(file("xclip.in") == big) << "the tool got " << file("xclip.in").size() << " bytes";
  // Each run appends a line, so a single one proves that the small copy started no tool while the
  // large one was held up.
  EXPECT_EQ(file("xclip.runs"), "run\n");
}

// The script exits without reading, and a megabyte is more than a pipe normally holds, so the
// writer meets a pipe with no reader. By default that raises SIGPIPE, which would end the whole
// test program; Set must survive it and report success.
TEST_F(Tools, AToolThatStopsReadingDoesNotKillTheEditor) {
  tool("xclip", "exit 0");
  EXPECT_TRUE(clip("", ":0")->Set(std::string(1 << 20, 'x')));
}

}  // namespace
}  // namespace term
