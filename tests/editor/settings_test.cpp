/*
 * Checks the stored settings: their text form, how tolerantly it is parsed, and when an editor
 * loads and saves them. A store in memory is handed to Editor::New through the options; it can
 * fail on demand and counts the saves. The options hold only a pointer to it, so the store is
 * declared first and outlives the editors.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/scripted_screen.h"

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
    // Counted before the failure is returned, so a failed attempt counts too, while the stored
    // text stays as it was.
    ++saves;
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
            "[Scribbly]\nTextColor=7\nBackColor=1\nScrollBars=1\nTabStops=8\nKeys=modern\n");
  // No field has its default here, so one lost on the way would come back as the default and
  // differ.
  settings s{screen::ColorBrightWhite, screen::ColorBlack, false, 99, KeysWordStar};
  EXPECT_EQ(parseSettings(encode(s)), s);
}

TEST(Settings, ParseIsTolerant) {
  const settings d = defaultSettings();
  auto with = [&](auto change) {
    settings s = d;
    change(s);
    return s;
  };
  struct Case {
    std::string text;
    settings want;
  };
  // A value that does not parse or is out of range has no effect, so TabStops=0 and 100 leave 8.
  // Of two good lines the last wins: 4 then 6 gives 6. The section name does not matter, as the
  // lines under [Other] still count.
  const Case cases[] = {
      {"", d},
      {"[Scribbly]\n", d},
      {"garbage without equals\n\xff\xfe\n", d},
      {"TabStops=0\nTabStops=100\nTabStops=eight\n", d},
      {"  TabStops = 4  \n", with([](settings& s) { s.tabStops = 4; })},
      {"ScrollBars=2", with([](settings& s) { s.scrollBars = true; })},
      {"ScrollBars=0\nScrollBars=no", with([](settings& s) { s.scrollBars = false; })},
      {"Keys=WordStar", with([](settings& s) { s.keys = KeysWordStar; })},
      {"keys=wordstar\nKeys=qwerty", d},
      {"TextColor=16\nBackColor=-1", d},
      {"TextColor=+3", with([](settings& s) { s.text = screen::ColorCyan; })},
      {"TextColor=3x\nTextColor=\nTextColor=+\nTextColor=99999999999999999999", d},
      {"TabStops=4\nTabStops=6", with([](settings& s) { s.tabStops = 6; })},
      {"TabStops=3=4", d},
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
  EXPECT_EQ(e->tabStop, 4);
  EXPECT_EQ(e->settings.keys, KeysWordStar);
  EXPECT_EQ(e->settings.back, screen::ColorBlack);

  o.Keys = KeysModern;
  o.KeysSet = true;
  e = Editor::New(nullptr, nullptr, o);
  EXPECT_EQ(e->settings.keys, KeysModern);
  EXPECT_EQ(cfg.saves, 0) << "a key scheme from the command line is not written back by itself";

  // The store still holds TabStops=4, so the 8 below shows that a failed load leaves the defaults.
  cfg.failLoad = true;
  e = Editor::New(nullptr, nullptr, o);
  EXPECT_EQ(e->settings.tabStops, 8);
}

TEST(Settings, SaveIgnoresFailuresAndNeedsAConfig) {
  MemConfig cfg;
  cfg.failSave = true;
  Options o;
  o.Config = &cfg;
  auto e = Editor::New(nullptr, nullptr, o);
  e->settings.tabStops = 3;
  e->saveSettings();
  EXPECT_EQ(cfg.saves, 1);
  // The failed save does not take back the change in memory.
  EXPECT_EQ(e->settings.tabStops, 3);

  auto bare = Editor::New(nullptr, nullptr, {});
  bare->saveSettings();  // no store: nothing to do, nothing to fail
  bare->loadSettings();
  EXPECT_EQ(bare->settings, defaultSettings());
}

}  // namespace
}  // namespace editor
