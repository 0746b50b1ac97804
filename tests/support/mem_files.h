// MemFiles is a whole file system in memory for the editor's tests: files and folders under "/"
// with "/" names, sizes and times for Stater, and recovery copies kept beside them. Faults are set
// per path, so a test can make a read, a write or a copy fail exactly where it wants.
//
// FilesOnly shows the same files through the bare Files interface, for the editor without the
// optional Stater, SlashNamer, HomeFinder and RecoveryStore.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/files/files.h"

namespace testsupport {

class MemFiles : public editor::Files,
                 public editor::Stater,
                 public editor::SlashNamer,
                 public editor::HomeFinder,
                 public editor::RecoveryStore {
 public:
  explicit MemFiles(std::string cwd = "/home/user");

  // put creates or replaces a file, and its missing folders, as another program would: the
  // file's time moves on.
  void put(const std::string& path, const std::string& bytes);
  void mkdir(const std::string& path);
  // remove deletes a file or a folder with everything in it.
  void remove(const std::string& path);
  bool has(const std::string& path) const;
  std::string get(const std::string& path) const;  // empty when missing

  // Faults: reads and writes of a denied path fail with "permission denied"; a write of a path in
  // failWrites fails with that text.
  std::set<std::string> denied;
  // Files that Stat says the system marks read-only (as Windows' attribute does); they are
  // written all the same, as OSFiles lifts the mark for a save the user agreed to.
  std::set<std::string> readOnly;
  std::map<std::string, std::string> failWrites;
  bool absFails = false;
  std::vector<std::string> drives;
  // Home folders by user name; "" is the user running the editor.
  std::map<std::string, std::string> homes{{"", "/home/user"}};

  // The recovery copies by absolute document path (or untitled name), and a fault for writing
  // them.
  std::map<std::string, std::string> copies;
  std::optional<std::string> copyFails;

  int reads = 0;          // ReadFile calls
  int writes = 0;         // successful WriteFile calls
  int copyWrites = 0;     // successful SaveRecovery calls
  int untitledCount = 0;  // untitled names given, which are "mem1", "mem2" and on

  // editor::Files
  base::Result<std::string> Abs(const std::string& path) override;
  std::vector<std::string> Drives() override { return drives; }
  Listing ReadDir(const std::string& dir) override;
  base::Result<std::string> ReadFile(const std::string& path) override;
  base::Status WriteFile(const std::string& path, const std::string& data) override;
  // editor::Stater
  base::Result<editor::FileInfo> Stat(const std::string& path) override;
  // editor::SlashNamer
  bool SlashNames() override { return true; }
  // editor::HomeFinder
  base::Result<std::string> Home(const std::string& user) override {
    if (const auto it = homes.find(user); it != homes.end()) return it->second;
    return base::fail(base::ErrorKind::NotExist, "no user " + user);
  }
  // editor::RecoveryStore
  base::Result<std::string> LoadRecovery(const std::string& path) override;
  base::Result<std::vector<std::string>> RecoveryFiles() override;
  base::Status RemoveRecovery(const std::string& path) override;
  base::Status SaveRecovery(const std::string& path, const std::string& data) override;
  bool HoldsRecovery(const std::string& path) override { return copies.contains(key(path)); }
  // Copies by path keep their paths as their ids; untitled ones have the ids /RECOVER shows.
  base::Result<std::vector<editor::copyInfo>> RecoveryCopies() override;
  base::Result<editor::loadedCopy> LoadCopy(const std::string& id,
                                            const editor::readProgress* told) override;
  base::Status RemoveCopy(const std::string& id) override;
  bool UntitledCopies() const override { return true; }
  std::string UntitledName() override;

 private:
  struct node {
    bool dir = false;
    std::string data;
    std::int64_t time = 0;
  };
  std::string key(const std::string& path) const;   // absolute and clean
  std::string nameOf(const std::string& id) const;  // the path or untitled name of a copy's id

  void store(const std::string& abs, std::string data);

  std::string cwd_;
  std::map<std::string, node> nodes_;
  std::int64_t clock_ = 1000;
};

class FilesOnly : public editor::Files {
 public:
  explicit FilesOnly(MemFiles& m) : m_(m) {}
  base::Result<std::string> Abs(const std::string& p) override { return m_.Abs(p); }
  std::vector<std::string> Drives() override { return m_.Drives(); }
  Listing ReadDir(const std::string& d) override { return m_.ReadDir(d); }
  base::Result<std::string> ReadFile(const std::string& p) override { return m_.ReadFile(p); }
  base::Status WriteFile(const std::string& p, const std::string& d) override {
    return m_.WriteFile(p, d);
  }

 private:
  MemFiles& m_;
};

}  // namespace testsupport
