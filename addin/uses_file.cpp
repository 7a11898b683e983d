#include "addin/uses_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "addin/uses_clause.h"
#include "platform/errors.h"

#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qhaddin {
namespace {

namespace fs = std::filesystem;

std::string ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw platform::FileOpenError(path, "is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::FileOpenError(path, std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw platform::FileOpenError(path, "read failed");
  return bytes;
}

// The file's first line break; CR LF for a file without any.
std::string_view LineBreakOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return text.substr(at + 1, 1) == "\n" ? std::string_view("\r\n") : std::string_view("\r");
}

#if defined(_WIN32)
void ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".quillhook-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      throw platform::WriteError(path, "cannot write the temporary file " + temp);
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw platform::WriteError(path, ec.message());
  }
}
#else
// Closes the descriptor and removes the temporary file unless the rename took it.
class TempFile {
 public:
  explicit TempFile(std::string pattern) : name_(std::move(pattern)) { fd_ = ::mkstemp(name_.data()); }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  int Close() { return ::close(std::exchange(fd_, -1)); }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

void ReplaceFile(const std::string& path, const std::string& bytes) {
  auto fail = [&](const std::string& what) {
    throw platform::WriteError(path, what + ": " + std::strerror(errno));
  };
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TempFile temp((dir / ("." + target.filename().string() + ".XXXXXX")).string());
  if (temp.fd() < 0) fail("cannot create a temporary file in " + dir.string());
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) ::fchmod(temp.fd(), info.st_mode & 07777);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(temp.fd(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write " + temp.name());
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(temp.fd()) != 0) fail("cannot flush " + temp.name());
  if (temp.Close() != 0) fail("cannot close " + temp.name());
  if (::rename(temp.name().c_str(), path.c_str()) != 0) fail("cannot replace the file");
  temp.MarkRenamed();
}
#endif

}  // namespace

UsesFileOutcome UpdateUsesClauseInFile(const std::string& path, bool activate) {
  // Edit the file a symbolic link names, not the link.
  std::error_code ec;
  std::string target = path;
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) throw platform::FileOpenError(path, ec.message());
    target = resolved.string();
  }
  const std::string bytes = ReadWholeFile(target);
  const std::string_view window = std::string_view(bytes).substr(0, kUsesWindow);
  const UsesEdit edit = PlanUsesEdit(window, activate, LineBreakOf(bytes));
  switch (edit.finding) {
    case UsesFinding::NotAProgram: return UsesFileOutcome::NotAProgram;
    case UsesFinding::NoUsesClause: return UsesFileOutcome::NoUsesClause;
    case UsesFinding::AlreadySo: return UsesFileOutcome::AlreadySo;
    case UsesFinding::RemoveUnsafe: return UsesFileOutcome::LeftAsIs;
    case UsesFinding::InsertDue:
    case UsesFinding::RemoveDue: break;
  }
  ReplaceFile(target, ApplyUsesEdit(bytes, edit));
  return edit.finding == UsesFinding::InsertDue ? UsesFileOutcome::Inserted : UsesFileOutcome::Removed;
}

std::string_view DescribeUsesFileOutcome(UsesFileOutcome outcome) {
  switch (outcome) {
    case UsesFileOutcome::Inserted: return "inserted Errantscribe into the uses clause";
    case UsesFileOutcome::Removed: return "removed Errantscribe from the uses clause";
    case UsesFileOutcome::AlreadySo: return "the uses clause already agrees; nothing changed";
    case UsesFileOutcome::NotAProgram: return "not a program source; nothing changed";
    case UsesFileOutcome::NoUsesClause: return "the program has no uses clause; nothing changed";
    case UsesFileOutcome::LeftAsIs:
      return "Errantscribe is named in a form that cannot be removed safely; nothing changed";
  }
  return "";
}

}  // namespace qhaddin
