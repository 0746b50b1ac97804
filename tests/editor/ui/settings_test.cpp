/*
 * Checks the editor's settings on their way from text through a store into a running editor and
 * back. The first tests call encode, parseSettings and keptLines directly, then make editors over
 * MemConfig, which holds the stored bytes and can be told to fail. The later ones go through the
 * Display and Keys dialogs: the key events are queued on a scripted screen first, then the dialog
 * is opened and takes them until it closes or the input ends. What the dialog did is read
 * afterwards from the editor's settings, its view and theme, the bytes in the store and the count
 * of saves.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/find_fixture.h"
#include "support/scripted_screen.h"
#include "support/settings_printer.h"

namespace editor {
namespace {

// A settings store in memory; Load fails when told to, as a missing file does.
class MemConfig : public Config {
 public:
  base::Result<std::string> Load() override {
    if (failLoad) return base::fail(base::ErrorKind::NotExist, "no settings file");
    return stored;
  }
  base::Status Save(const std::string& bytes) override {
    // Counted before the failure check, so a refused save still shows as an attempt.
    ++saves;
    // Returns before the assignment, so a failed save leaves the earlier bytes in place.
    if (failSave) return base::fail("disk full");
    stored = bytes;
    return base::ok;
  }
  std::string stored;
  bool failLoad = false;
  bool failSave = false;
  int saves = 0;
};

TEST(Settings, EncodeWritesTheDefaults) {
  EXPECT_EQ(encode(defaultSettings()),
            "[Scribbly]\nTextColor=7\nBackColor=1\nScrollBars=1\nTabStops=8\nKeys=modern\n"
            "WrapLines=0\n");
  // Every field differs from its default here, so one that encode or parseSettings dropped would
  // come back as the default and break the round trip.
  settings s{screen::ColorBrightWhite, screen::ColorBlack, false, 99, KeysWordStar, true};
  EXPECT_EQ(parseSettings(encode(s)), s);
  EXPECT_EQ(encode(s),
            "[Scribbly]\nTextColor=15\nBackColor=0\nScrollBars=0\nTabStops=99\nKeys=wordstar\n"
            "WrapLines=1\n");
  // The scheme value 7 is written as modern, so the text still carries a name that parseSettings
  // takes.
  s = {screen::ColorBlack, screen::ColorBrightRed, true, 1, static_cast<KeyMode>(7), false};
  EXPECT_EQ(encode(s),
            "[Scribbly]\nTextColor=0\nBackColor=12\nScrollBars=1\nTabStops=1\nKeys=modern\n"
            "WrapLines=0\n");
}

// A kept line loses the blanks around it and its carriage return but not the spaces about its
// equals sign. The section header and empty lines are dropped, and a last line without a newline
// is still recognised as the editor's own.
TEST(Settings, ASaveKeepsTheLinesNoRowWrites) {
  // The printer named by hand, and a setting the editor does not know; its own lines are written
  // anew, once.
  EXPECT_EQ(keptLines("[Scribbly]\r\nTextColor=3\r\n Printer = Office \r\nLater=1\n\nTabStops=4"),
            "Printer = Office\nLater=1\n");
  EXPECT_EQ(keptLines(encode(defaultSettings())), "");
  MemConfig cfg;
  // New loads the 4, so the save writes 4 and not the default 8; the Printer line moves behind the
  // editor's own lines.
  cfg.stored = "[Scribbly]\nPrinter=Office\nTabStops=4\n";
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {.Config = &cfg});
  e->saveSettings();
  EXPECT_EQ(cfg.stored,
            "[Scribbly]\nTextColor=7\nBackColor=1\nScrollBars=1\nTabStops=4\nKeys=modern\n"
            "WrapLines=0\nPrinter=Office\n");
}

TEST(Settings, ParseIsTolerant) {
  const settings d = defaultSettings();
  // Copies the defaults and applies one change, so a case names just the fields that its text
  // should alter.
  auto with = [&](auto change) {
    settings s = d;
    change(s);
    return s;
  };
  struct Case {
    std::string text;
    settings want;
  };
  // Setting names must match in case, while the scheme's name need not: Keys=WordStar counts,
  // keys=wordstar does not. Colours run from 0 to 15 and tab stops from 1 to 99; a number outside
  // its range, with trailing characters or too big to hold is ignored, not clamped. The value is
  // what follows the first equals sign, so TabStops=3=4 has the value 3=4 and is refused. Of two
  // valid lines the later wins, and the section header's name makes no difference.
  const Case cases[] = {
      {"", d},
      {"[Scribbly]\n", d},
      {"garbage without equals\n\xff\xfe\n", d},
      {"TabStops=0\nTabStops=100\nTabStops=eight\n", d},
      {"  TabStops = 4  \n", with([](settings& s) { s.tabStops = 4; })},
      {"ScrollBars=2", with([](settings& s) { s.scrollBars = true; })},
      {"ScrollBars=0\nScrollBars=no", with([](settings& s) { s.scrollBars = false; })},
      {"Keys=WordStar", with([](settings& s) { s.keys = KeysWordStar; })},
      {"WrapLines=1", with([](settings& s) { s.wrapLines = true; })},
      {"WrapLines=1\nWrapLines=on\nwraplines=0", with([](settings& s) { s.wrapLines = true; })},
      {"keys=wordstar\nKeys=qwerty", d},
      {"TextColor=16\nBackColor=-1", d},
      {"TextColor=+3", with([](settings& s) { s.text = screen::ColorCyan; })},
      {"TextColor=3x\nTextColor=\nTextColor=+\nTextColor=99999999999999999999", d},
      {"TabStops=4\nTabStops=6", with([](settings& s) { s.tabStops = 6; })},
      {"TabStops=3=4", d},
      // A later line that is not valid leaves what an earlier one set.
      {"TabStops=4\nTabStops=0\nKeys=wordstar\nKeys=1\nScrollBars=0\n"
       "ScrollBars=99999999999999999999",
       with([](settings& s) {
         s.tabStops = 4;
         s.keys = KeysWordStar;
         // The overflowing number is dropped as invalid, not taken as nonzero, so the 0 before it
         // stands.
         s.scrollBars = false;
       })},
      {"Colour=3\nTextColour=3\nText Color=3\nTEXTCOLOR=3\nScroll=0", d},
      {"\tBackColor\t=\t2\t\n", with([](settings& s) { s.back = screen::ColorGreen; })},
      {"[Other]\r\nBackColor=0\r\nKeys=wordstar\r\n", with([](settings& s) {
         s.back = screen::ColorBlack;
         s.keys = KeysWordStar;
       })},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseSettings(c.text), c.want) << c.text;
}

TEST(Settings, NewLoadsStoredSettingsAndTheCommandLineKeysWin) {
  MemConfig cfg;
  cfg.stored = "TabStops=4\nKeys=wordstar\nBackColor=0\n";
  Options o;
  o.Config = &cfg;
  auto e = Editor::New(nullptr, nullptr, o);
  // New carries the loaded tab stop on into the view, beyond storing it in the settings.
  EXPECT_EQ(e->view.tabStop, 4);
  EXPECT_EQ(e->settings.keys, KeysWordStar);
  EXPECT_EQ(e->settings.back, screen::ColorBlack);

  o.Keys = KeysModern;
  // KeysSet marks Keys as given. The first editor was made without it and took wordstar from the
  // store.
  o.KeysSet = true;
  e = Editor::New(nullptr, nullptr, o);
  EXPECT_EQ(e->settings.keys, KeysModern);
  EXPECT_EQ(cfg.saves, 0) << "a key scheme from the command line is not written back by itself";

  // The store still holds TabStops=4, so the 8 below shows that a failed Load falls back to the
  // defaults.
  cfg.failLoad = true;
  e = Editor::New(nullptr, nullptr, o);
  EXPECT_EQ(e->settings.tabStops, 8);
}

TEST(Settings, AFailedSaveSaysWhyAndKeepsTheSettingsAndNeedsAConfig) {
  MemConfig cfg;
  cfg.failSave = true;
  Options o;
  o.Config = &cfg;
  auto e = Editor::New(nullptr, nullptr, o);
  // Changed before the save, so that the 3 found afterwards proves a failed write does not roll
  // the settings back.
  e->settings.tabStops = 3;
  e->saveSettings();
  EXPECT_EQ(cfg.saves, 1);
  EXPECT_EQ(e->settings.tabStops, 3);
  EXPECT_EQ(e->ui.message, "The settings were not saved: disk full");

  auto bare = Editor::New(nullptr, nullptr, {});
  bare->saveSettings();  // no store: nothing to do, nothing to fail
  bare->loadSettings();
  EXPECT_EQ(bare->settings, defaultSettings());
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using screen::Event;
using testsupport::key;
using testsupport::typed;

const Event enter = key(screen::KeyEnter);
const Event esc = key(screen::KeyEsc);
const Event tab = key(screen::KeyTab);

// An editor joined to a recording screen and a store in memory. Queue the events with keys before
// opening a dialog, since the call returns only when the dialog is done or the input has ended.
struct Session {
  Session() {
    Options o;
    o.Config = &cfg;
    e = Editor::New(&scr, nullptr, o);
  }
  void keys(const std::vector<Event>& evs) {
    for (const Event& ev : evs)
      scr.push(ev);
  }
  // The editor is given the addresses of cfg and scr. Members are destroyed in reverse order, so e
  // must stay last for both to outlive it.
  MemConfig cfg;
  findtest::RecordingScreen scr;
  std::unique_ptr<Editor> e;
};

TEST(DisplayDialog, OpensOnTheSettings) {
  Session s;
  s.e->settings.back = screen::ColorBrightBlue;
  dialog d = s.e->displayBox();
  const item* fg = d.byID("fg");
  const item* bg = d.byID("bg");
  const item* tabs = d.byID("tabs");
  EXPECT_EQ(fg->pick, 7);
  // The list shows five entries and scrolls just far enough to have the pick on its last row: 7 -
  // 4 = 3, and for the background 9 - 4 = 5.
  EXPECT_EQ(fg->ltop, 3);
  EXPECT_EQ(bg->pick, 9);
  EXPECT_EQ(bg->ltop, 5) << "BrBlue shows with the entries 5..9";
  EXPECT_EQ(fg->list[9], "BrBlue");
  EXPECT_EQ(tabs->text, U"8");
  // The text starts out selected, so the first typed digit replaces the 8 instead of following it.
  EXPECT_TRUE(tabs->selAll);
  EXPECT_EQ(tabs->cur, 1);
  EXPECT_TRUE(d.byID("scroll")->checked);

  s.keys({esc});
  s.e->displayDialog();
  EXPECT_NE(s.scr.text().find("Foreground"), std::string::npos);
  EXPECT_EQ(s.cfg.saves, 0) << "Esc changes nothing";
}

TEST(DisplayDialog, OkAppliesAndSavesTheChoices) {
  Session s;
  // The focus starts on the Foreground list; Tab goes on to Background, Scroll Bars, Tab Stops
  // and Wrap long lines.
  s.keys(std::vector<Event>{key(screen::KeyDown), tab, key(screen::KeyEnd), tab,
                            testsupport::rune(' '), tab} +
         typed("12") + std::vector<Event>{tab, testsupport::rune(' '), enter});
  s.e->displayDialog();
  // Down moves the foreground from 7 to 8, End takes the background to 15, the first space clears
  // Scroll Bars, 12 replaces the selected 8, and the last space turns wrapping on.
  EXPECT_EQ(s.e->settings,
            (settings{screen::ColorGrey, screen::ColorBrightWhite, false, 12, KeysModern, true}));
  // OK must also reach the live view and the palette, not just the settings and the store.
  EXPECT_EQ(s.e->view.tabStop, 12);
  EXPECT_TRUE(s.e->view.wrap);
  EXPECT_EQ(s.e->ui.theme.pal, editPalette(screen::ColorGrey, screen::ColorBrightWhite));
  EXPECT_EQ(s.cfg.stored,
            "[Scribbly]\nTextColor=8\nBackColor=15\nScrollBars=0\nTabStops=12\nKeys=modern\n"
            "WrapLines=1\n");
}

TEST(DisplayDialog, RefusesABadTabStop) {
  for (const std::string bad : {"", "0", "x"}) {
    Session s;
    // Three Tabs lead from Foreground to Tab Stops, where Backspace deletes the selected 8. The
    // empty string therefore tests an empty field.
    s.keys(std::vector<Event>{tab, tab, tab, key(screen::KeyBackspace)} + typed(bad) +
           std::vector<Event>{enter});
    s.e->displayDialog();  // the input ends at the message
    EXPECT_TRUE(s.scr.shown("Tab Stops must be a number from 1 to 99")) << bad;
    EXPECT_EQ(s.cfg.saves, 0) << bad;
    EXPECT_EQ(s.e->settings, defaultSettings()) << bad;
  }
  // Answered, the message brings the dialog back as it was, and a good number is taken.
  Session s;
  // The first Enter presses OK on the empty field and the second answers the message. The 4 then
  // lands in Tab Stops, so the focus must still be there.
  s.keys(std::vector<Event>{tab, tab, tab, key(screen::KeyBackspace), enter, enter} + typed("4") +
         std::vector<Event>{enter});
  s.e->displayDialog();
  EXPECT_EQ(s.e->settings.tabStops, 4);
  // The refused attempt wrote nothing, which leaves one save.
  EXPECT_EQ(s.cfg.saves, 1);
}

// Both dialogs as drawn at 80x25, opened on settings away from the defaults: the lists scrolled
// to their picks, the number in its field, the scheme's option chosen.
TEST(OptionsDialogs, LayOutOnScreen) {
  struct Case {
    const char* name;
    char letter;
    int from, to;  // the rows shown below
    std::string rows;
  };
  // Each box is centred in the 25 rows: Display has 19, so it starts at (25 - 19) / 2 = 3, and
  // Keys has 12, so it starts at 6. A dialog that gains or loses a row needs new from and to
  // values as well.
  const Case cases[] = {
      {"Display", 'd', 3, 21,
       "│three    ┌──────────────────────── Display ─────────────────────────┐         ■\n"
       "│         │                                                          │         ░\n"
       "│         │  Colors                                                  │         ░\n"
       "│         │                        Foreground      Background        │         ░\n"
       "│         │    Normal Text        ┌──────────┐    ┌──────────┐       │         ░\n"
       "│         │                       │Cyan      │    │Magenta   │       │         ░\n"
       "│         │                       │Red       │    │Brown     │       │         ░\n"
       "│         │                       │Magenta   │    │White     │       │         ░\n"
       "│         │                       │Brown     │    │Gray      │       │         ░\n"
       "│         │                       │White     │    │BrBlue    │       │         ░\n"
       "│         │                       └──────────┘    └──────────┘       │         ░\n"
       "│         │  Display Options                                         │         ░\n"
       "│         │                                       ┌───┐              │         ░\n"
       "│         │    [X] Scroll Bars         Tab Stops: │12 │              │         ░\n"
       "│         │    [X] Wrap long lines                └───┘              │         ░\n"
       "│         ├──────────────────────────────────────────────────────────┤         ░\n"
       "│         │                                                          │         ░\n"
       "│         │              < OK >   < Cancel >   < Help >              │         ░\n"
       "│         └──────────────────────────────────────────────────────────┘         ░\n"},
      {"Keys", 'k', 6, 17,
       "│    ┌─────────────────────────────── Keys ───────────────────────────────┐    ░\n"
       "│    │                                                                    │    ░\n"
       "│    │  Shortcut keys                                                     │    ░\n"
       "│    │                                                                    │    ░\n"
       "│    │    ( ) Modern: Ctrl+N, Ctrl+S, Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V      │    ░\n"
       "│    │    (•) WordStar: the Kestrel Editor's own, Ctrl+Q,F and Ctrl+Y     │    ░\n"
       "│    │                                                                    │    ░\n"
       "│    │                                                                    │    ░\n"
       "│    ├────────────────────────────────────────────────────────────────────┤    ░\n"
       "│    │                                                                    │    ░\n"
       "│    │                   < OK >   < Cancel >   < Help >                   │    ░\n"
       "│    └────────────────────────────────────────────────────────────────────┘    ░\n"},
  };
  for (const auto& c : cases) {
    testsupport::ScriptedScreen scr(80, 25);
    auto e = Editor::New(&scr, nullptr, {});
    // The second line of the text stays visible to the left of the Display box, on its top row.
    e->SetText("one\ttwo\nthree");
    e->settings.back = screen::ColorBrightBlue;
    e->settings.tabStops = 12;
    e->settings.keys = KeysWordStar;
    e->settings.wrapLines = true;
    // Alt+O opens the Options menu and the letter picks the entry, so the dialogs are reached here
    // through Run and not by a direct call.
    scr.script({testsupport::alt('o'), testsupport::rune(c.letter)});
    (void)e->Run();  // the input ends with the dialog up
    std::string shown;
    for (int y = c.from; y <= c.to; ++y)
      shown += scr.row(y) + "\n";
    EXPECT_EQ(shown, c.rows) << c.name;
  }
}

TEST(KeysDialog, ChoosesTheSchemeAndSavesIt) {
  Session s;
  // Set beforehand so that the 0 expected below shows the dialog clearing a pending prefix.
  s.e->prefix = 'k';
  s.keys({key(screen::KeyDown), enter});
  s.e->keysDialog();
  EXPECT_EQ(s.e->settings.keys, KeysWordStar);
  EXPECT_EQ(s.e->prefix, 0);
  EXPECT_NE(s.cfg.stored.find("Keys=wordstar\n"), std::string::npos);

  // Up moves back towards Modern, but Esc discards the move; the count stays at the one save from
  // the first round.
  s.keys({key(screen::KeyUp), esc});
  s.e->keysDialog();
  EXPECT_EQ(s.e->settings.keys, KeysWordStar) << "Esc changes nothing";
  EXPECT_EQ(s.cfg.saves, 1);
}

}  // namespace
}  // namespace editor
