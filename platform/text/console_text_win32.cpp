// Text out of our programs on Windows: a stream buffer in front of each standard handle that
// writes to a console through WriteConsoleW and to anything else as UTF-8, converted from the
// process's ANSI code page unless that is UTF-8 already, with CR LF line ends as before. Bytes
// written with WriteFile to a console would be read in the console's own code page (437, 850
// ...), not the program's.
#include <windows.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/text/console_text.h"
#include "platform/text/win32_wide_text.h"

namespace platform {

namespace {

// Bytes of `text` up to the end of its last whole UTF-8 character: an unfinished one at the end
// waits for the rest of its bytes.
std::size_t WholeUtf8Prefix(const std::string& text) {
  std::size_t start = text.size();
  for (std::size_t back = 0; back < 4 && start > 0; ++back) {
    const unsigned char byte = static_cast<unsigned char>(text[start - 1]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
      return text.size() - (start - 1) < length ? start - 1 : text.size();
    }
    --start;
  }
  return text.size();
}


// "\n" as "\r\n", as the C library's text mode writes a text into a pipe or a file on Windows.
std::string WindowsLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// errno for what failed, for the stream-failure reports of the programs.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

class TextBuffer final : public std::streambuf {
 public:
  TextBuffer(HANDLE handle, bool console) : handle_(handle), console_(console), codePage_(GetACP()) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    return pending_.size() < kChunk || Send() ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<std::size_t>(count));
    return pending_.size() < kChunk || Send() ? count : 0;
  }
  int sync() override { return Send() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 4096;

  bool Send() {
    const std::size_t end = codePage_ == CP_UTF8 ? WholeUtf8Prefix(pending_) : pending_.size();
    bool sent = true;
    if (console_) {
      const std::wstring wide = WideFromCodePage(codePage_, std::string_view(pending_.data(), end));
      for (std::size_t done = 0; sent && done < wide.size();) {
        DWORD written = 0;
        sent = WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) && written > 0;
        done += written;
      }
    } else {
      const std::string bytes = WindowsLineBreaks(
          codePage_ == CP_UTF8
              ? pending_.substr(0, end)
              : NarrowToCodePage(CP_UTF8, WideFromCodePage(codePage_, std::string_view(pending_.data(), end))));
      for (std::size_t done = 0; sent && done < bytes.size();) {
        DWORD written = 0;
        sent = WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) && written > 0;
        done += written;
      }
    }
    if (!sent) errno = ErrnoOf(GetLastError());
    pending_.erase(0, end);
    return sent;
  }

  HANDLE handle_;
  bool console_;
  UINT codePage_;
  std::string pending_;
};

void Route(std::ostream& stream, DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;  // no such stream: left as it is
  DWORD mode = 0;
  const bool console = GetConsoleMode(handle, &mode);
  stream.flush();
  // Never deleted: the streams may be written to until the very end of the program.
  stream.rdbuf(new TextBuffer(handle, console));
}

}  // namespace

void RouteStandardStreamsAsText() {
  Route(std::cout, STD_OUTPUT_HANDLE);
  Route(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace platform
