// The life of the process through its host: a scripted terminal, files in memory and stand-ins for
// the services, so that every way out is seen to give the terminal back with the right exit code
// and message.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/edit/cli.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace shell {
namespace {

using testsupport::ctrl;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::ScriptedScreen;

class countedWatcher : public Watcher {
 public:
  explicit countedWatcher(int& stops) : stops_(stops) {}
  void stop() override { ++stops_; }

 private:
  int& stops_;
};

class Run : public ::testing::Test {
 protected:
  void SetUp() override { fs.put("/home/user/notes.txt", "text\n"); }

  // runs the program on args with the scripted events as the terminal's input.
  int run(const std::vector<std::string>& args, std::vector<screen::Event> events = {}) {
    scr->script(std::move(events));
    const host h{
        .out = out,
        .err = err,
        .files = fs,
        .recovery = recovery ? *recovery : fs,
        .readStdin = [this]() -> base::Result<std::string> {
          if (stdinError) return std::unexpected(*stdinError);
          return stdinText;
        },
        .writable =
            [this](const std::string& path) {
              askedWritable.push_back(path);
              return canWrite;
            },
        .printer = [] { return std::unique_ptr<editor::Printer>(); },
        .config = [] { return std::unique_ptr<editor::Config>(); },
        .openTerminal = [this]() -> base::Result<terminal> {
          ++opened;
          if (terminalError) return std::unexpected(*terminalError);
          return terminal{scr, nullptr};
        },
        .watch =
            [this](std::function<void()>) {
              ++watchers;
              return std::make_unique<countedWatcher>(watcherStops);
            },
    };
    return shell::run(args, h);
  }

  // Whatever way the program took, a terminal it opened is given back, and the watcher that
  // could close it again is stopped.
  void expectTerminalGivenBack() {
    EXPECT_EQ(scr->closed(), opened > 0);
    EXPECT_EQ(watcherStops > 0, watchers > 0);
  }

  MemFiles fs;
  editor::RecoveryStore* recovery = nullptr;  // fs when not set
  std::shared_ptr<ScriptedScreen> scr = std::make_shared<ScriptedScreen>();
  std::ostringstream out, err;
  bool canWrite = true;
  std::vector<std::string> askedWritable;
  std::string stdinText;
  std::optional<base::Error> stdinError, terminalError;
  int opened = 0;
  int watchers = 0;
  int watcherStops = 0;
};

// The exit code and the message for each way the editor's loop can end.
TEST_F(Run, ExitCodesAndMessages) {
  const std::string notSaved =
      "edit: the changes were not saved: edit /RECOVER notes.txt gets them back\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<screen::Event> events;
    std::optional<std::string> inputError;
    int code;
    std::string err;
  } cases[] = {
      {"nothing named, nothing typed", {}, {}, {}, 0, ""},
      {"a file looked at", {"notes.txt"}, {}, {}, 0, ""},
      {"a file changed and saved", {"notes.txt"}, {rune('x'), ctrl('s')}, {}, 0, ""},
      // An untitled document's changes are got back by its copy's id.
      {"an untitled document changed",
       {},
       {rune('x')},
       {},
       1,
       "edit: the changes were not saved: edit /RECOVER untitled-mem1 gets them back\n"},
      {"a file changed and the input ended", {"notes.txt"}, {rune('x')}, {}, 1, notSaved},
      {"the input failed",
       {"notes.txt"},
       {},
       "the terminal is gone",
       1,
       "edit: the terminal is gone\n"},
      {"the input failed after a change",
       {"notes.txt"},
       {rune('x')},
       "the terminal is gone",
       1,
       "edit: the terminal is gone\n" + notSaved},
      {"the input failed after a change to an untitled document",
       {},
       {rune('x')},
       "the terminal is gone",
       1,
       "edit: the terminal is gone\nedit: the changes were not saved: edit /RECOVER "
       "untitled-mem1 gets them back\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scr = std::make_shared<ScriptedScreen>();
    if (c.inputError) scr->failInput(base::fail(*c.inputError).error());
    out.str("");
    err.str("");
    opened = watchers = watcherStops = 0;
    fs.copies.clear();
    fs.untitledCount = 0;
    fs.put("/home/user/notes.txt", "text\n");
    EXPECT_EQ(run(c.args, c.events), c.code);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(opened, 1);
    expectTerminalGivenBack();
  }
}

// A file the user may not write opens read-only, and says so in the first frame; the keys that
// would change it change nothing, so leaving asks nothing and loses nothing.
TEST_F(Run, AFileTheUserCannotWriteOpensReadOnly) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool canWrite;
    bool readOnly;
    bool asked;
  } cases[] = {
      {"writable", {"notes.txt"}, true, false, true},
      {"not writable", {"notes.txt"}, false, true, true},
      {"read-only asked for", {"/R", "notes.txt"}, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scr = std::make_shared<ScriptedScreen>();
    err.str("");
    askedWritable.clear();
    canWrite = c.canWrite;
    fs.copies.clear();
    EXPECT_EQ(run(c.args, {rune('x')}), c.readOnly ? 0 : 1);
    EXPECT_EQ(askedWritable,
              c.asked ? std::vector<std::string>{"notes.txt"} : std::vector<std::string>{});
    EXPECT_EQ(scr->text().find("File is read-only") != std::string::npos, c.readOnly)
        << scr->text();
    EXPECT_EQ(err.str().empty(), c.readOnly) << err.str();
    EXPECT_EQ(fs.get("/home/user/notes.txt"), "text\n");
    expectTerminalGivenBack();
  }
}

TEST_F(Run, AFileThatCannotBeReadGivesTheTerminalBackThenSaysWhy) {
  fs.denied.insert("/home/user/notes.txt");
  EXPECT_EQ(run({"notes.txt"}, {rune('x')}), 1);
  EXPECT_EQ(err.str(), "edit: open /home/user/notes.txt: permission denied\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(scr->pending(), 1u) << "the editor never ran";
  expectTerminalGivenBack();
}

// Failures before the terminal is taken: it is never opened, and the message goes to standard
// error.
TEST_F(Run, FailuresBeforeTheTerminal) {
  terminalError = base::fail("no terminal: not a tty").error();
  EXPECT_EQ(run({"notes.txt"}), 1);
  EXPECT_EQ(err.str(), "edit: no terminal: not a tty\n");
  EXPECT_EQ(watchers, 0);

  terminalError.reset();
  err.str("");
  opened = 0;
  stdinError = base::fail("read standard input: Input/output error").error();
  EXPECT_EQ(run({"-"}), 1);
  EXPECT_EQ(err.str(), "edit: read standard input: Input/output error\n");
  EXPECT_EQ(opened, 0);
  expectTerminalGivenBack();
}

// The recovery listing answers without the terminal; when the copies cannot be listed the user
// reads why, and the exit code says it failed.
class UnlistableFiles : public MemFiles {
 public:
  base::Result<std::vector<std::string>> RecoveryFiles() override {
    return base::fail(base::ErrorKind::Permission,
                      "open /home/user/.cache/scribbly/recovery: Permission denied");
  }
  base::Result<std::vector<editor::copyInfo>> RecoveryCopies() override {
    return std::unexpected(RecoveryFiles().error());
  }
};

TEST_F(Run, TheRecoveryListing) {
  fs.copies["/home/user/notes.txt"] = "changed\n";
  EXPECT_EQ(run({"/RECOVER"}), 0);
  EXPECT_EQ(out.str(),
            "Files with changes that were not saved (edit /RECOVER file):\n"
            "  /home/user/notes.txt\n");
  EXPECT_EQ(err.str(), "");

  UnlistableFiles broken;
  recovery = &broken;
  out.str("");
  EXPECT_EQ(run({"/RECOVER"}), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "edit /RECOVER: open /home/user/.cache/scribbly/recovery: Permission denied\n");
  EXPECT_EQ(opened, 0);
}

// A file name is the user's to choose, and anyone's who can make files: one holding an escape
// sequence must not act on the terminal when the shell prints it. Every line that carries a name
// or an error's text shows control characters escaped.
TEST_F(Run, WhatTheShellPrintsShowsControlCharactersEscaped) {
  const std::string name = "\x1b]0;owned\x07\x1b[2J.txt";
  const std::string escaped = "\\x1b]0;owned\\x07\\x1b[2J.txt";
#ifdef _WIN32
  const std::string word = "\"" + escaped + "\"";
#else
  const std::string word = "$'" + escaped + "'";  // as a POSIX shell reads it back
#endif
  fs.copies["/home/user/" + name] = "changed\n";
  EXPECT_EQ(run({"/RECOVER"}), 0);
  EXPECT_EQ(out.str(),
            "Files with changes that were not saved (edit /RECOVER file):\n"
            "  /home/user/" +
                escaped + "\n");

  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<screen::Event> events;
    int code;
    std::string err;
  } cases[] = {
      {"the file cannot be opened",
       {"secret" + name},
       {},
       1,
       "edit: open /home/user/secret" + escaped + ": permission denied\n"},
      {"the changes were not saved",
       {name},
       {rune('x')},
       1,
       "edit: the changes were not saved: edit /RECOVER " + word + " gets them back\n"},
      {"an unknown option", {"-\x1b[2J"}, {}, 2, "edit: unknown option -\\x1b[2J\n"},
      {"two names",
       {"a\x07", "b\x1b"},
       {},
       2,
       "edit: Scribbly edits one file: a\\x07 and b\\x1b given\n"},
  };
  fs.put("/home/user/secret" + name, "text\n");
  fs.denied.insert("/home/user/secret" + name);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scr = std::make_shared<ScriptedScreen>();
    err.str("");
    fs.copies.clear();
    EXPECT_EQ(run(c.args, c.events), c.code);
    // The usage text that follows an unknown option is the program's own.
    EXPECT_EQ(err.str().substr(0, c.err.size()), c.err);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
    EXPECT_EQ(err.str().find('\x07'), std::string::npos);
  }
}

}  // namespace
}  // namespace shell
