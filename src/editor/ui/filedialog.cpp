// The file dialog of Open and Save As: a File Name field, the current folder, the files that fit
// the pattern (Open only), and the sub-folders, the parent and the drives. Typing or picking a
// folder, a drive or a pattern moves the dialog there; typing or picking a file ends it.
#include <algorithm>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/files/names.h"
#include "editor/ui/dialog.h"

namespace editor {

bool Editor::slashNames() const {
  auto* namer = dynamic_cast<SlashNamer*>(files);
  return namer && namer->SlashNames();
}

namespace {

pathRules rulesOf(const Editor& e) {
  return e.slashNames() ? pathRules::slash : systemRules();
}

}  // namespace

std::string Editor::pathDir(std::string_view p) const {
  return editor::pathDir(p, rulesOf(*this));
}
std::string Editor::pathBase(std::string_view p) const {
  return editor::pathBase(p, rulesOf(*this));
}
std::string Editor::pathJoin(std::string_view a, std::string_view b) const {
  return editor::pathJoin(a, b, rulesOf(*this));
}
std::string Editor::pathClean(std::string_view p) const {
  return editor::pathClean(p, rulesOf(*this));
}
bool Editor::pathIsAbs(std::string_view p) const {
  return editor::pathIsAbs(p, rulesOf(*this));
}

namespace {

// Every "&" doubled, so that a name shows as written and has no hot letter.
std::string literal(std::string_view s) {
  std::string out;
  for (char c : s) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

std::string trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\f\v";
  const std::size_t from = s.find_first_not_of(space);
  if (from == std::string_view::npos) return {};
  return std::string(s.substr(from, s.find_last_not_of(space) - from + 1));
}

item control(itemKind kind, int x, int y, std::string text = {}) {
  item it;
  it.kind = kind;
  it.x = x;
  it.y = y;
  (kind == kindLabel ? it.label : it.id) = std::move(text);
  return it;
}

item listBox(int x, int y, int w, int h, std::string id) {
  item it = control(kindListBox, x, y, std::move(id));
  it.w = w;
  it.h = h;
  return it;
}

void sortByLowerCase(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& n : names)
    keyed.emplace_back(lowerCase(n), std::move(n));
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& kv : keyed)
    names.push_back(std::move(kv.second));
}

// One run of the dialog: its items, the folder and pattern it shows, and the path chosen so far.
// The items' callbacks point back at it, so it stays where it was built.
class chooser {
 public:
  chooser(Editor& e, bool open) : e_(e), open_(open) {
    folder_ = e.doc.file.dir;
    if (folder_.empty()) {
      auto here = e.files->Abs(".");
      folder_ = here ? *here : std::string();
    }
    pattern_ = e.doc.file.spec.empty() ? "*.*" : e.doc.file.spec;
    build();
  }
  chooser(const chooser&) = delete;
  chooser& operator=(const chooser&) = delete;

  std::string run() {
    fill();
    for (;;) {
      const auto [said, st] = e_.runDialog(d_);
      if (said == answer::help) {
        e_.helpFor(d_.title);
        continue;
      }
      if (said != answer::ok) return {};
      // OK always applies the typed name, unless a pick already chose a file.
      if (chosen_.empty() && accept(name_->Text(), true)) continue;
      e_.doc.file.dir = folder_;
      e_.doc.file.spec = pattern_;
      return chosen_;
    }
  }

 private:
  void build() {
    d_.title = open_ ? "Open" : "Save As";
    d_.help = d_.title;
    d_.w = 64;
    d_.h = open_ ? 19 : 17;
    d_.add(control(kindLabel, 1, 1, "File &Name:"));
    name_ = &d_.add(control(kindTextField, 14, 1, "name"));
    name_->w = 46;
    name_->maxLen = 255;
    name_->onEnter = [this] { return accept(name_->Text(), true); };
    setName(open_ ? pattern_ : baseName(e_.doc.file.name), true);
    folderLabel_ = &d_.add(control(kindLabel, 1, 3));
    if (open_) {
      d_.add(control(kindLabel, 9, 4, "&Files"));
      fileList_ = &d_.add(listBox(2, 6, 34, 8, "files"));
      fileList_->onPick = [this] {
        if (fileList_->list.empty()) return;
        picked_ = fileList_->list[fileList_->pick];
        setName(picked_, false);
      };
      fileList_->onEnter = [this] {
        if (fileList_->list.empty()) return true;
        return accept(fileList_->list[fileList_->pick], false);
      };
    }
    d_.add(control(kindLabel, open_ ? 42 : 22, 4, "&Dirs/Drives"));
    dirList_ = &d_.add(listBox(open_ ? 40 : 20, 6, 18, open_ ? 8 : 6, "dirs"));
    dirList_->onEnter = [this] {
      if (!dirList_->list.empty()) accept(dirList_->list[dirList_->pick], false);
      return true;
    };
    e_.buttons(d_, {okButton, cancelButton, helpButton});
  }

  // setName puts a text in the File Name field with the caret at its end; selected, the next
  // typed character replaces it.
  void setName(std::string_view text, bool selected) {
    name_->text = base::utf8::decode(text);
    name_->cur = static_cast<int>(name_->text.size());
    name_->off = 0;
    fitCaret(*name_);
    name_->selAll = selected;
  }

  void fill() {
    folderLabel_->label = literal(shorten(folder_, 64));
    // An unreadable folder still shows what could be read of it, and ".." and the drives.
    const Files::Listing listing = e_.files->ReadDir(folder_);
    std::vector<std::string> fileNames, dirNames;
    for (const FileEntry& entry : listing.entries) {
      if (entry.Dir) {
        dirNames.push_back(entry.Name);
      } else if (wildMatch(pattern_, entry.Name)) {
        fileNames.push_back(entry.Name);
      }
    }
    sortByLowerCase(fileNames);
    sortByLowerCase(dirNames);
    if (e_.pathDir(folder_) != folder_) dirNames.insert(dirNames.begin(), "..");
    for (std::string drive : e_.files->Drives()) {
      if (drive.ends_with(':')) drive.pop_back();
      dirNames.push_back("[-" + drive + "-]");
    }
    if (fileList_) setList(*fileList_, std::move(fileNames));
    setList(*dirList_, std::move(dirNames));
  }

  static void setList(item& box, std::vector<std::string> entries) {
    box.list = std::move(entries);
    box.pick = 0;
    box.ltop = 0;
  }

  // homeIn reads a name typed as "~" or "~user", alone or before a slash, from that home folder
  // on, as a shell does; where no home folder is known by that name it stays as typed.
  std::string homeIn(std::string text) const {
    auto* homes = dynamic_cast<HomeFinder*>(e_.files);
    if (!homes || !text.starts_with('~')) return text;
    const std::size_t slash = text.find('/');
    const auto home = homes->Home(text.substr(1, slash == std::string::npos ? slash : slash - 1));
    if (!home) return text;
    if (slash == std::string::npos) return *home;
    return *home + text.substr(home->ends_with('/') ? slash + 1 : slash);
  }

  // accept takes a typed or picked text: a pattern or a folder moves the dialog and keeps it open
  // (true); anything else is the chosen file (false). A name in a list is taken as it is: a file
  // called "~" is no home folder, nor is the picked name left in the field.
  bool accept(std::string_view given, bool fromField) {
    std::string text = trimmed(given);
    if (text.empty()) return true;
    if (fromField && text != picked_) text = homeIn(std::move(text));
    if (text.size() >= 4 && text.starts_with("[-") && text.ends_with("-]")) {
      text = text.substr(2, text.size() - 4) + ":\\";
    }
    if (!e_.pathIsAbs(text)) text = e_.pathJoin(folder_, text);
    const std::string last = e_.pathBase(text);
    if (last.find_first_of("*?") != std::string::npos) {
      folder_ = e_.pathDir(text);
      pattern_ = last;
      setName(pattern_, true);
      fill();
      return true;
    }
    const Files::Listing listing = e_.files->ReadDir(text);
    if (listing.err && listing.entries.empty()) {
      chosen_ = text;
      return false;
    }
    folder_ = e_.pathClean(text);
    if (open_) setName(pattern_, true);
    fill();
    return true;
  }

  Editor& e_;
  const bool open_;
  dialog d_;
  item* name_ = nullptr;
  item* folderLabel_ = nullptr;
  item* fileList_ = nullptr;  // only in the Open form
  item* dirList_ = nullptr;
  std::string folder_;
  std::string pattern_;
  std::string chosen_;
  std::string picked_;  // the name the file list last put in the field
};

}  // namespace

std::string Editor::fileDialog(bool open) {
  if (!files) return {};
  chooser c(*this, open);
  return c.run();
}

}  // namespace editor
