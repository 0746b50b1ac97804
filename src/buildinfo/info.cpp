/*
 * Assembles the version report from a build record, a build time and a stamp. Read passes the
 * program's own facts to From, which fills an Info: parseStamp supplies commits for working
 * copies, and pseudo splits the versions of the other modules. Line and Verbose then only format
 * that result, Verbose through row, and both rely on Module::commit for the "+" mark.
 */
#include <algorithm>

#include "buildinfo/buildinfo.h"
#include "buildinfo/record.h"

namespace buildinfo {

std::string Module::commit() const {
  return Commit.empty() ? "" : Commit + (Modified ? "+" : "");
}

bool ours(std::string_view path) {
  // The prefixes end in "/", so a host whose name merely starts the same way does not match.
  return std::ranges::any_of(OwnPrefixes, [&](std::string_view p) { return path.starts_with(p); });
}

std::string shortCommit(std::string_view commit) {
  return std::string(commit.substr(0, 7));
}

std::string orUnknown(std::string_view s) {
  return s.empty() ? "unknown" : std::string(s);
}

std::map<std::string, local, std::less<>> parseStamp(std::string_view stamp) {
  std::map<std::string, local, std::less<>> out;
  while (!stamp.empty()) {
    const auto semi = stamp.find(';');
    const std::string_view entry = stamp.substr(0, semi);
    // The last entry may have no ";", and npos + 1 would wrap to 0 and read the same text forever.
    stamp = semi == std::string_view::npos ? std::string_view{} : stamp.substr(semi + 1);

    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view path = entry.substr(0, eq);
    const std::string_view rest = entry.substr(eq + 1);
    const auto at = rest.find('@');
    if (at == std::string_view::npos || at == 0) continue;
    std::string_view time = rest.substr(at + 1);
    local l;
    l.Commit = shortCommit(rest.substr(0, at));
    // The mark has to go before parsing, since parseRFC3339 refuses trailing text.
    // "2030-01-02T03:04:05Z+" gives a modified entry at 03:04:05, while an offset such as "+02:00"
    // does not end in "+" and stays.
    if (time.ends_with('+')) {
      l.Modified = true;
      time.remove_suffix(1);
    }
    const Instant t = parseRFC3339(time);
    if (!t) continue;
    l.Time = *t;
    out.insert_or_assign(std::string(path), std::move(l));
  }
  return out;
}

Info From(const std::optional<BuildRecord>& record, std::string_view name, std::string_view version,
          std::string_view built, std::string_view stamp) {
  Info info;
  info.Name = name;
  info.Version = version;
  info.Built = parseRFC3339(built);
  // Without a record the name, version and build time are still reported.
  if (!record) return info;

  info.Path = record->Main;
  for (const auto& s : record->Settings) {
    if (s.Key == "vcs.time") {
      if (const Instant t = parseRFC3339(s.Value)) info.Time = t;
    } else if (s.Key == "vcs.modified") {
      info.Modified = s.Value == "true";
    } else if (s.Key == "vcs.revision") {
      info.Commit = shortCommit(s.Value);
    }
  }

  const auto locals = parseStamp(stamp);
  const auto entry = [&](std::string_view path) -> const local* {
    const auto it = locals.find(path);
    return it == locals.end() ? nullptr : &it->second;
  };
  // The stamp is used only when the settings gave no revision, and then replaces commit, time and
  // mark together, so that all three describe one commit.
  if (const local* l = entry(info.Path); l && info.Commit.empty()) {
    info.Commit = l->Commit;
    info.Time = l->Time;
    info.Modified = l->Modified;
  }

  for (const auto& dep : record->Deps) {
    if (!ours(dep.Path)) continue;
    Module m;
    m.Path = dep.Path;
    const auto slash = dep.Path.rfind('/');
    m.Name = slash == std::string::npos ? dep.Path : dep.Path.substr(slash + 1);
    // A replaced module is judged by its replacement's version, so an empty one there makes it a
    // working copy.
    const std::string& v = dep.Replace ? *dep.Replace : dep.Version;
    if (v.empty() || v == "(devel)") {
      m.Local = true;
      if (const local* l = entry(dep.Path)) {
        m.Commit = l->Commit;
        m.Time = l->Time;
        m.Modified = l->Modified;
      }
    } else {
      auto p = pseudo(v);
      m.Version = std::move(p.Version);
      m.Commit = std::move(p.Commit);
      m.Time = p.Time;
    }
    info.Deps.push_back(std::move(m));
  }
  return info;
}

Info Read(std::string_view name, std::string_view version) {
  return From(ownRecord(), name, version, ownBuilt(), ownStamp());
}

std::string Info::Line() const {
  // The values are positional and must follow the field order of Module.
  const Module self{Path, Name, Version, Commit, Time, Modified, false};
  std::string s = Name + " version: " + orUnknown(Version);
  if (const auto c = self.commit(); !c.empty()) s += " (" + c + ")";
  if (Built) s += " built: " + showDate(*Built);
  return s;
}

std::string row(std::size_t width, const Module& m) {
  std::string label = m.Name + ":";
  // The extra 1 is for the colon: with width 6, "edit:" is padded to 7 characters. A longer label
  // is left alone, as resize would cut it.
  if (label.size() < width + 1) label.resize(width + 1, ' ');
  std::string s = "  ";
  s += label;
  s += ' ';
  s += m.Local ? std::string("(workspace)") : orUnknown(m.Version);
  if (const auto c = m.commit(); !c.empty()) {
    s += " (";
    s += c;
    s += ')';
  }
  if (m.Time) {
    s += ' ';
    s += showDate(*m.Time);
  }
  return s;
}

std::string Info::Verbose() const {
  std::size_t width = Name.size();
  for (const auto& d : Deps)
    width = std::max(width, d.Name.size());

  const Module self{Path, Name, Version, Commit, Time, Modified, false};
  std::string s = "Application:\n" + row(width, self);
  if (Built) s += ", built " + showDate(*Built);
  s += "\n";
  if (!Deps.empty()) {
    s += "Dependencies:\n";
    for (const auto& d : Deps)
      s += row(width, d) + "\n";
  }
  return s;
}

}  // namespace buildinfo
