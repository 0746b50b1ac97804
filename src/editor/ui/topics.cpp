// Finding a topic by name, its links, and the viewer's moves between topics and within one.
#include "editor/ui/topics.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"
#include "editor/ui/keycodes.h"

namespace editor {

namespace {

// Also the fallback for unknown names. topicText fetches it with at(), which throws when the key
// is absent, so helpTopics must hold a topic of exactly this name.
constexpr std::string_view gettingStarted = "Getting Started";

// Built once, on first use. Keys and texts are views into what helpTopics returns, so that storage
// has to last as long as the table; of two topics with one name, emplace keeps the first.
const std::map<std::string_view, std::string_view>& topicTable() {
  static const auto table = [] {
    std::map<std::string_view, std::string_view> m;
    for (const helpTopic& t : helpTopics())
      m.emplace(t.name, t.text);
    return m;
  }();
  return table;
}

// Names that stand for another topic: a dialog or message box without a title asks for "".
const std::map<std::string_view, std::string_view>& topicAliases() {
  static const std::map<std::string_view, std::string_view> aliases = {{"", gettingStarted}};
  return aliases;
}

// A final line feed yields one more, empty line, and an empty text yields a single empty line, so
// the result is never empty.
std::vector<std::u32string> splitLines(std::string_view text) {
  std::vector<std::u32string> lines;
  for (;;) {
    const std::size_t nl = text.find('\n');
    lines.push_back(base::utf8::decode(text.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

std::string topicName(std::string_view name) {
  std::string n(name);
  if (const std::size_t amp = n.find('&'); amp != std::string::npos) n.erase(amp, 1);
  if (n.ends_with("...")) n.resize(n.size() - 3);
  // Looked up last, on the stripped name: a label that is nothing but "&" or "..." also ends up at
  // the alias for "".
  if (const auto it = topicAliases().find(n); it != topicAliases().end()) n = it->second;
  return n;
}

std::pair<std::string, std::string> topicText(std::string_view name, KeyMode scheme, bool exact) {
  if (name == "Keyboard") return {std::string(name), keyboardTopic(scheme, exact)};
  if (name == "Key Codes") return {std::string(name), keyCodesTopic()};
  if (const auto it = topicTable().find(name); it != topicTable().end()) {
    return {std::string(name), std::string(it->second)};
  }
  return {std::string(gettingStarted), std::string(topicTable().at(gettingStarted))};
}

std::vector<helpLink> findLinks(const std::vector<std::u32string>& lines) {
  std::vector<helpLink> found;
  for (std::size_t y = 0; y < lines.size(); ++y) {
    const std::u32string& line = lines[y];
    std::size_t at = 0;
    while ((at = line.find(U'<', at)) != std::u32string::npos) {
      // With no ">" left on the line, no later "<" can be closed either, so the line is done. In
      // "see <Keys>", at is 4 and close 9, giving x0 = 4, x1 = 10 and the name "Keys".
      const std::size_t close = line.find(U'>', at + 1);
      if (close == std::u32string::npos) break;
      found.push_back(
          {int(y), int(at), int(close + 1),
           base::utf8::encode(std::u32string_view(line).substr(at + 1, close - at - 1))});
      at = close + 1;
    }
  }
  return found;
}

void helpView::show(std::string_view name) {
  // name may be a view into links_, as when follow is given a link's name. It is used up here,
  // before links_ is replaced below, and must not be read after that.
  auto [shownTitle, text] = topicText(topicName(name), scheme, exact);
  title = std::move(shownTitle);
  lines = splitLines(text);
  links_ = findLinks(lines);
  first = 0;
  sel = links_.empty() ? -1 : 0;
}

void helpView::follow(const std::string& name) {
  back.push_back(title);
  // The 21st title pushes out the oldest.
  if (back.size() > backLimit) back.erase(back.begin());
  show(name);
}

// Going back does not add to the back list.
void helpView::goBack() {
  if (back.empty()) return;
  const std::string to = std::move(back.back());
  back.pop_back();
  show(to);
}

// scrollTo brings a line into view, near the middle of the window, without scrolling past the
// point where the topic's last line stands on the window's last row.
void helpView::scrollTo(int line, int h) {
  if (line >= first && line < first + h) return;
  const int last = std::max(int(lines.size()) - h, 0);
  first = std::clamp(line - h / 2, 0, last);
}

bool helpView::key(const screen::Event& ev, int h) {
  const int last = std::max(int(lines.size()) - h, 0);
  // If the window has grown, first may lie beyond last; taking the larger as the bound keeps Down
  // from jumping the text backwards.
  const auto scrollBy = [&](int n) { first = std::clamp(first + n, 0, std::max(last, first)); };
  const int count = int(links_.size());
  switch (ev.Key) {
    case screen::KeyEsc:
      return false;
    case screen::KeyF1:
      if (ev.Mod & screen::ModAlt) {
        goBack();
        return true;
      }
      [[fallthrough]];
    case screen::KeyEnter:
      if (sel >= 0) follow(links_[sel].name);
      return true;
    case screen::KeyBackspace:
      goBack();
      return true;
    case screen::KeyTab:
      if (count == 0) return true;
      // Adding count - 1 steps back without a negative remainder: of 3 links, 0 goes to 2.
      sel = (ev.Mod & screen::ModShift) ? (sel + count - 1) % count : (sel + 1) % count;
      scrollTo(links_[sel].y, h);
      return true;
    case screen::KeyUp:
      scrollBy(-1);
      return true;
    case screen::KeyDown:
      scrollBy(1);
      return true;
    case screen::KeyPgUp:
      scrollBy(-h);
      return true;
    case screen::KeyPgDn:
      scrollBy(h);
      return true;
    case screen::KeyMouse:
      break;
    default:
      return true;
  }
  switch (ev.Mouse) {
    case screen::MouseWheelUp:
      scrollBy(-3);
      break;
    case screen::MouseWheelDown:
      scrollBy(3);
      break;
    case screen::MousePress: {
      // Undoes the topic's offset of two rows; the column test below adds the same 2 to x0 and x1.
      const int row = int(ev.Y) - 2;
      if (row < 0 || row >= h) break;
      for (int i = 0; i < count; ++i) {
        const helpLink& l = links_[i];
        if (l.y == first + row && ev.X >= l.x0 + 2 && ev.X < l.x1 + 2) {
          sel = i;
          follow(l.name);
          // follow has replaced links_, so l and count are stale and the loop must end here.
          break;
        }
      }
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace editor
