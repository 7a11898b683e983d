// Typed errors of the run-time layer. They stand in for the exceptions that the host's
// run-time library raises (conversion, file open, read, write) and keep their facts as fields
// (the file, the line, the reason) from which their message is composed, so that a caller
// that wants one of them asks for it instead of cutting it out of the message. Only the
// outermost layer (a command-line main, the stand-in host's event loop) turns them into
// output and exit codes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/export.h"

namespace platform {

// Base of every error the system lets propagate to its caller.
class QH_PLATFORM_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should hold a value does not ("Demo.map:12: entry 3: address \"00G1\" is not
// hexadecimal"). The message is "FILE:LINE: FIELD PROBLEM", each part left out (with its
// separator) when it is empty or zero.
class QH_PLATFORM_API ConversionError : public Error {
 public:
  // `file` and `line` (from 1; 0 for none) say where the text stands, `field` which of its
  // fields holds it ("entry 3: address"), `found` the text found there, as it is; `problem`
  // says what is wrong with it, in words that may show the found text.
  ConversionError(std::string file, std::uint64_t line, std::string field, std::string found,
                  const std::string& problem);

  const std::string& file() const { return file_; }
  std::uint64_t line() const { return line_; }
  const std::string& field() const { return field_; }
  const std::string& found() const { return found_; }

 private:
  std::string file_;
  std::uint64_t line_;
  std::string field_;
  std::string found_;
};

// Something done with a file failed. The message is "PATH: REASON".
class QH_PLATFORM_API FileError : public Error {
 public:
  FileError(std::string path, std::string reason);

  const std::string& path() const { return path_; }
  // What went wrong, without the path.
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// A file could not be opened, or its metadata read.
class QH_PLATFORM_API FileOpenError : public FileError {
 public:
  using FileError::FileError;
};

// Reading from a file that was opened failed (an I/O error, a file that shrank, no memory
// for its bytes).
class QH_PLATFORM_API FileReadError : public FileError {
 public:
  using FileError::FileError;
};

// Writing to a file failed (short write, full disk, file-size limit, rename failure).
class QH_PLATFORM_API WriteError : public FileError {
 public:
  using FileError::FileError;
};

// A name or value that the file format cannot hold as given (a line break in an INI value, an
// '=' in a key), refused before anything is written. A WriteError, so callers that handle
// failed writes handle it too; the file stays as it was.
class QH_PLATFORM_API UnstorableTextError : public WriteError {
 public:
  using WriteError::WriteError;
};

// The text of an errno value, for the reason of an error.
QH_PLATFORM_API std::string ErrnoText(int error);

}  // namespace platform
