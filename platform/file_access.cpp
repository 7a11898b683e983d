/*
 * Opens, reads, maps, locks and appends to regular files, with a Windows half and a POSIX half
 * behind the same signatures. InputFile::OpenIfExists does the opening for readers: Open turns its
 * empty result into an error, and ReadWholeFile and MappedFile::Map start from Open. ReadWholeFile
 * and BlockReader fetch their bytes through InputFile::ReadAt, which takes an explicit offset, so
 * no file position is shared. AppendToFile opens the file itself, sets the new length first, then
 * writes the data, and tries to restore the old length if a step fails. TestFileFaults makes
 * chosen paths fail on purpose.
 */
#include "platform/file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_error.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#endif

namespace platform {

std::string ErrnoText(int error) { return std::strerror(error); }

// One object for the whole process, made on first use and handed out by reference, so a path
// stored in it affects the later calls that compare against it.
FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

namespace {

std::string AppendFailure(std::uint64_t bytes, const std::string& reason, bool cutBack) {
  std::string text = "appending " + std::to_string(bytes) + " bytes failed: " + reason;
  if (!cutBack) text += " (and the file could not be cut back to its former size)";
  return text;
}

// Chunks without data count too: 16 bytes, 4 without data and 8 more give 28, the amount by which
// the file grows.
std::uint64_t TotalSize(std::span<const FileChunk> chunks) {
  std::uint64_t total = 0;
  for (const FileChunk& chunk : chunks) total += chunk.size;
  return total;
}

// Blocks from this size on come from the system directly, in huge pages where it has them.
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

}  // namespace

// Returns null when there is no memory and leaves the error to the caller; size 0 still gets one
// byte, so an empty file does not look like a failure. The block must go back through
// ReleaseFileBytes with the same size.
char* AllocateFileBytes(std::size_t size) {
#ifndef _WIN32
  // The limit is 2 MiB: 2097152 bytes are mapped, 2097151 come from new.
  if (size >= kLargeBlock) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE);  // a hint only: without it the block is still good
#endif
    return static_cast<char*>(block);
  }
#endif
  // Not value-initialised: every byte is read over at once.
  return new (std::nothrow) char[size == 0 ? 1 : size];
}

void ReleaseFileBytes(char* bytes, [[maybe_unused]] std::size_t size) noexcept {
  if (bytes == nullptr) return;
#ifndef _WIN32
  // Must match the test in AllocateFileBytes, because the size alone tells which allocator the
  // block came from.
  if (size >= kLargeBlock) {
    ::munmap(bytes, size);
    return;
  }
#endif
  delete[] bytes;
}

InputFile::InputFile(std::string path, std::intptr_t handle, std::uint64_t size)
    : path_(std::move(path)), handle_(handle), size_(size) {}

// The source keeps handle -1, which its destructor takes as nothing to close, so the handle has
// one owner.
InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    // The old handle moves into a local that closes it when this block ends.
    InputFile old(std::move(*this));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile InputFile::Open(const std::string& path) {
  // An empty result means that the file is not there; other failures have already thrown with
  // their own reason.
  std::optional<InputFile> file = OpenIfExists(path);
  if (!file) throw FileOpenError(path, "no such file");
  return std::move(*file);
}

// Clearing the source's fields keeps its destructor from releasing a view that now belongs to this
// object.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // Releases the mapping held so far when this block ends; assigning straight over the fields
    // would leak it.
    MappedFile old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, 0);
  }
  return *this;
}

WholeFile ReadWholeFile(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  // Matters where size_t has 32 bits: the cast below would turn a size of 4294967296 into 0.
  if (file.size() > std::numeric_limits<std::size_t>::max())
    throw FileReadError(path, "its " + std::to_string(file.size()) + " bytes do not fit in memory");
  WholeFile whole;
  whole.size = static_cast<std::size_t>(file.size());
  char* bytes = TestFileFaults().noMemoryFor == path ? nullptr : AllocateFileBytes(whole.size);
  if (bytes == nullptr)
    throw FileReadError(path, "not enough memory to read its " + std::to_string(whole.size) + " bytes");
  // Ownership passes on before the read, so a ReadAt that throws still frees the block; the
  // deleter carries the size that ReleaseFileBytes needs.
  whole.bytes = std::unique_ptr<char, FileBytesRelease>(bytes, FileBytesRelease{whole.size});
  file.ReadAt(0, whole.bytes.get(), whole.size);
  return whole;
}

BlockReader::BlockReader(const InputFile& file, std::size_t blockSize)
    : file_(file), capacity_(blockSize == 0 ? 1 : blockSize) {
  // A simulated shortage leaves block_ null and so takes the same path as a failed allocation.
  if (TestFileFaults().noMemoryFor != file.path()) block_.reset(new (std::nothrow) char[capacity_]);
  if (!block_)
    throw FileReadError(file.path(), "not enough memory to read it in blocks of " + std::to_string(capacity_) + " bytes");
  // The block starts out empty; bytes arrive with Refill.
  begin_ = end_ = block_.get();
}

// Moves the bytes from `keep` to end_ to the front of the block and fills the rest from the file.
// `keep` must point into the current contents or at end_. With a capacity of 8 and 3 bytes kept,
// up to 5 new ones follow them. Older pointers into the block are stale afterwards, so callers
// must go on from begin_.
void BlockReader::Refill(const char* keep) {
  const auto kept = static_cast<std::size_t>(end_ - keep);
  if (kept == capacity_ && !AtEnd()) {
    // The piece still needed fills the block: twice the room.
    std::unique_ptr<char[]> grown(capacity_ > std::numeric_limits<std::size_t>::max() / 2
                                      ? nullptr
                                      : new (std::nothrow) char[2 * capacity_]);
    if (!grown) throw FileReadError(file_.path(), "not enough memory for a piece of " + std::to_string(kept) + " bytes");
    // Has to precede the assignment to block_, which frees the memory that `keep` points into.
    std::memcpy(grown.get(), keep, kept);
    block_ = std::move(grown);
    capacity_ *= 2;
  } else if (keep != block_.get() && kept != 0) {
    // The ranges can overlap, which memcpy does not allow: keeping 6 of 8 bytes moves them from
    // position 2 to 0.
    std::memmove(block_.get(), keep, kept);
  }
  // Compared in 64 bits, and never more than the room, so the cast loses nothing. With room for 5
  // bytes and 3 left in the file, n is 3.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - kept, file_.size() - offset_));
  file_.ReadAt(offset_, block_.get() + kept, n);
  offset_ += n;
  begin_ = block_.get();
  end_ = block_.get() + kept + n;
}

#ifdef _WIN32

namespace {
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

std::optional<InputFile> InputFile::OpenIfExists(const std::string& path) {
  if (!TestFileFaults().refuseOpenOf.empty() && path == TestFileFaults().refuseOpenOf)
    throw FileOpenError(path, "cannot be opened: access is denied");
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing folder on the way counts as an absent file too.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw FileOpenError(path, "cannot be opened: " + Win32ErrorText(error));
  }
  // Takes over the handle before the checks, so that the throw below closes it; the size follows
  // once it is known.
  InputFile file(path, reinterpret_cast<std::intptr_t>(handle), 0);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileOpenError(path, "cannot be opened: not a regular file");
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. Widening before the
  // shift keeps the high half.
  file.size_ = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return file;
}

void InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  auto* to = static_cast<char*>(out);
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile takes a 32-bit count, so a long read goes in pieces of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), to, chunk, &got, &at))
      throw FileReadError(path_, "cannot read at offset " + std::to_string(offset) + ": " + Win32ErrorText(GetLastError()));
    if (got == 0) throw FileReadError(path_, "ends before offset " + std::to_string(offset + n));
    to += got, offset += got, n -= got;
  }
}

void InputFile::LockExclusively() {
  // A lock on one byte far past any real file content: Windows locks keep even this process's
  // other handles out of the locked range, and the append must still write the file's end.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is free.
  if (!LockFileEx(AsHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
    throw FileOpenError(path_, "cannot be locked: " + Win32ErrorText(GetLastError()));
  // Whoever held the lock may have appended meanwhile.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size))
    throw FileOpenError(path_, "cannot be read: " + Win32ErrorText(GetLastError()));
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

MappedFile MappedFile::Map(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  // Windows does not map an empty file, so it becomes a null pointer with size 0, which the
  // destructor skips.
  if (file.size() == 0) return MappedFile(nullptr, 0, 0);
  if (file.size() > std::numeric_limits<std::size_t>::max())
    throw FileReadError(path, "too large to map into memory");
  // `file` closes its handle on return; the mapping object keeps the file available without it.
  HANDLE mapping = CreateFileMappingA(AsHandle(file.handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) throw FileReadError(path, "cannot be mapped into memory: " + Win32ErrorText(GetLastError()));
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    // Fetched before CloseHandle, which may replace the last error.
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    throw FileReadError(path, "cannot be mapped into memory: " + Win32ErrorText(error));
  }
  return MappedFile(static_cast<const unsigned char*>(view), static_cast<std::size_t>(file.size()),
                    reinterpret_cast<std::intptr_t>(mapping));
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (mapping_ != 0) CloseHandle(AsHandle(mapping_));
}

// Appends the chunks in order to a file that must already exist. A chunk with null data is a
// filler: it takes up its size but is not written.
void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  if (!TestFileFaults().refuseWriteTo.empty() && path == TestFileFaults().refuseWriteTo)
    throw FileOpenError(path, "cannot open for writing: access is denied");
  Win32Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE)
    throw FileOpenError(path, "cannot open for writing: " + Win32ErrorText(GetLastError()));
  if (GetFileType(file.get()) != FILE_TYPE_DISK) throw FileOpenError(path, "cannot open for writing: not a regular file");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size))
    throw FileOpenError(path, "cannot find the end of the file: " + Win32ErrorText(GetLastError()));
  // The first chunk starts at this length, and a failed append tries to return to it.
  const std::uint64_t before = static_cast<std::uint64_t>(size.QuadPart);
  const std::uint64_t total = TotalSize(chunks);
  const auto setEnd = [&](std::uint64_t end) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(end);
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
  };
  const auto fail = [&](const std::string& what) {
    // Composed before setEnd runs, whose calls may replace the last error. The lambda always
    // throws, so code after a call to it runs on success only.
    const std::string reason = what + ": " + Win32ErrorText(GetLastError());
    throw WriteError(path, AppendFailure(total, reason, setEnd(before)));
  };
  // Extending the file gives zeros over the fillers; only the records are written.
  if (!setEnd(before + total)) fail("cannot extend the file");
  std::uint64_t at = before;
  for (const FileChunk& chunk : chunks) {
    // A filler skips this loop, and `at` moves past it below. With `before` 100 and chunks of 16,
    // 4 (filler) and 8 bytes, writing starts at 100 and 120, and the file ends at 128.
    for (std::uint64_t done = 0; chunk.data != nullptr && done < chunk.size;) {
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at + done);
      where.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
      const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(chunk.size - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file.get(), chunk.data + done, n, &written, &where) || written == 0) fail("cannot write");
      done += written;
    }
    at += chunk.size;
  }
  // Closed explicitly, because the failure has to reach the caller.
  if (!file.Close()) {
    const std::string reason = "closing after the append failed: " + Win32ErrorText(GetLastError());
    // The first handle has been given up, so the file is opened again by its path to cut it back.
    Win32Handle again(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(before);
    const bool cut = again.get() != INVALID_HANDLE_VALUE && SetFilePointerEx(again.get(), end, nullptr, FILE_BEGIN) &&
                     SetEndOfFile(again.get());
    throw WriteError(path, cut ? reason : reason + " (and the file could not be cut back to its former size)");
  }
}

#else

InputFile::~InputFile() {
  // Descriptor 0 is valid; -1 marks an object that was moved from.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

namespace {

// What a file of type `mode` is, for the message that refuses it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens `path` without blocking (a named pipe would wait for a writer) and checks that it is a
// regular file. -1 with errno ENOENT/ENOTDIR when there is nothing there; FileOpenError for
// anything else that is wrong.
int OpenRegular(const std::string& path, int flags, const char* doing, struct stat& info) {
  // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
  // from becoming the controlling one before the type check refuses it.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, since building a message may change errno.
    const int error = errno;
    // ENOTDIR means that an earlier part of the path is not a folder, so nothing can exist below
    // it.
    if (error == ENOENT || error == ENOTDIR) return -1;
    if (error == ELOOP) throw FileOpenError(path, std::string(doing) + ": a loop of symbolic links");
    if (error == EISDIR) throw FileOpenError(path, std::string(doing) + ": is a folder");
    throw FileOpenError(path, std::string(doing) + ": " + ErrnoText(error));
  }
  // Closes the descriptor if a check below throws; Release at the end hands it to the caller.
  UniqueFd owner(fd);
  if (::fstat(fd, &info) != 0) throw FileOpenError(path, std::string(doing) + ": " + ErrnoText(errno));
  // A folder opened for reading gets this far, because open reports EISDIR only when writing is
  // asked for.
  if (!S_ISREG(info.st_mode))
    throw FileOpenError(path, std::string(doing) + ": " + KindOf(info.st_mode) + ", not a regular file");
  // Regular files never block; the flag goes so that nothing else sees it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return owner.Release();
}

}  // namespace

std::optional<InputFile> InputFile::OpenIfExists(const std::string& path) {
  if (!TestFileFaults().refuseOpenOf.empty() && path == TestFileFaults().refuseOpenOf)
    throw FileOpenError(path, "cannot be opened: " + ErrnoText(EACCES));
  struct stat info {};
  const int fd = OpenRegular(path, O_RDONLY, "cannot be opened", info);
  if (fd < 0) return std::nullopt;
  return InputFile(path, fd, static_cast<std::uint64_t>(info.st_size));
}

void InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  auto* to = static_cast<char*>(out);
  while (n > 0) {
    // pread leaves the file position alone and may return fewer bytes than asked, so the loop
    // continues from where it stopped.
    const ssize_t got = ::pread(static_cast<int>(handle_), to, std::min<std::size_t>(n, 1u << 30),
                                static_cast<off_t>(offset));
    // A signal came before any byte was read, so the same read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileReadError(path_, "cannot read at offset " + std::to_string(offset) + ": " + ErrnoText(errno));
    // The sum is the end of the wanted range however far the loop got: 50 bytes from 100 give 150,
    // and after 20 of them 120 + 30 is still 150.
    if (got == 0) throw FileReadError(path_, "ends before offset " + std::to_string(offset + n));
    to += got, offset += static_cast<std::uint64_t>(got), n -= static_cast<std::size_t>(got);
  }
}

void InputFile::LockExclusively() {
  // The lock is advisory: it holds back only those who also call flock. A signal can end the wait
  // early, which then starts again.
  while (::flock(static_cast<int>(handle_), LOCK_EX) != 0) {
    if (errno != EINTR) throw FileOpenError(path_, "cannot be locked: " + ErrnoText(errno));
  }
  // Whoever held the lock may have appended meanwhile.
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) throw FileOpenError(path_, "cannot be read: " + ErrnoText(errno));
  size_ = static_cast<std::uint64_t>(info.st_size);
}

MappedFile MappedFile::Map(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  // mmap rejects a length of 0, so an empty file gets no mapping.
  if (file.size() == 0) return MappedFile(nullptr, 0, 0);
  if (file.size() > std::numeric_limits<std::size_t>::max())
    throw FileReadError(path, "too large to map into memory");
  const auto size = static_cast<std::size_t>(file.size());
  // The mapping outlives the descriptor that `file` closes on return, so there is no handle to
  // keep and 0 is passed on.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, static_cast<int>(file.handle_), 0);
  if (data == MAP_FAILED) throw FileReadError(path, "cannot be mapped into memory: " + ErrnoText(errno));
  return MappedFile(static_cast<const unsigned char*>(data), size, 0);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
}

void AppendToFile(const std::string& path, std::span<const FileChunk> chunks) {
  if (!TestFileFaults().refuseWriteTo.empty() && path == TestFileFaults().refuseWriteTo)
    throw FileOpenError(path, "cannot open for writing: " + ErrnoText(EACCES));
  struct stat info {};
  // No O_CREAT, so a missing file is not created but comes back as -1.
  UniqueFd file(OpenRegular(path, O_WRONLY, "cannot open for writing", info));
  if (file.get() < 0) throw FileOpenError(path, "cannot open for writing: no such file");
  const auto before = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t total = TotalSize(chunks);
  // The error comes in as an argument because ftruncate may overwrite errno before the message is
  // composed.
  const auto fail = [&](int error) {
    const bool cut = ::ftruncate(file.get(), static_cast<off_t>(before)) == 0;
    throw WriteError(path, AppendFailure(total, ErrnoText(error), cut));
  };
  // Subtracting keeps the test itself from overflowing. If the limit were 1000 with 900 bytes
  // present, 100 more would pass and 101 would not.
  if (total > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - before) fail(EFBIG);
  // Extending the file gives zeros over the fillers; only the records are written. A file-size
  // limit or a full disk fails here or in the writes below, never half way unnoticed.
  if (::ftruncate(file.get(), static_cast<off_t>(before + total)) != 0) fail(errno);
  std::uint64_t at = before;
  for (const FileChunk& chunk : chunks) {
    // Each pass resumes after the bytes already written, since pwrite may take fewer than asked;
    // null data skips the loop and leaves the zeros.
    for (std::uint64_t done = 0; chunk.data != nullptr && done < chunk.size;) {
      const ssize_t written = ::pwrite(file.get(), chunk.data + done,
                                       static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size - done, 1u << 30)),
                                       static_cast<off_t>(at + done));
      if (written < 0 && errno == EINTR) continue;
      // Writing nothing is not reported through errno, so EIO serves as the reason; without this
      // exit the loop might never end.
      if (written <= 0) fail(written == 0 ? EIO : errno);
      done += static_cast<std::uint64_t>(written);
    }
    at += chunk.size;
  }
  // Some file systems report a failed write only on close, so success is not assumed before it.
  if (!file.Close()) {
    const int closeError = errno;
    // The descriptor must not be used after close, so the file is cut back by its path; errno was
    // saved first because truncate may change it.
    const bool cut = ::truncate(path.c_str(), static_cast<off_t>(before)) == 0;
    throw WriteError(path, "closing after the append failed: " + ErrnoText(closeError) +
                               (cut ? "" : " (and the file could not be cut back to its former size)"));
  }
}

#endif

}  // namespace platform
