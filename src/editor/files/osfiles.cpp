// The platform-neutral half of OSFiles. The calls into the operating system live in
// osfiles_<platform>.cpp, and the recovery store in recovery_copy_store.cpp.
#include "editor/files/osfiles.h"

namespace editor {

base::Error notRegular(const std::string& path) {
  return base::Error{base::ErrorKind::Other, path + " is not a regular file"};
}

base::Result<std::string> OSFiles::ReadFile(const std::string& path) {
  return readRegular(path, noLimit);
}

base::Result<std::string> OSFiles::ReadFileTold(const std::string& path, const readProgress& told) {
  return readRegular(path, noLimit, true, &told);
}

base::Status OSFiles::WriteFile(const std::string& path, const std::string& data) {
  return WriteFileFrom(path, [&data](const byteSink& out) { return out(data); });
}

base::Status OSFiles::WriteFileFrom(const std::string& path, const byteSource& src) {
  saveNotes notes;
  return WriteFileNoted(path, src, notes);
}

}  // namespace editor
