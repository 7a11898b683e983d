// Typed errors of the run-time layer. They stand in for the exceptions that the host's
// run-time library raises (conversion, file open, write) and carry a message that says
// where and what. Only the outermost layer (a command-line main, the stand-in host's event
// loop) turns them into output and exit codes.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/export.h"

namespace platform {

// Base of every error the system lets propagate to its caller.
class QH_PLATFORM_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should hold a number does not ("Demo.map:12: entry 3: address \"00G1\" is not hexadecimal").
class QH_PLATFORM_API ConversionError : public Error {
 public:
  using Error::Error;
};

// A file could not be opened, or its metadata read. path() names it.
class QH_PLATFORM_API FileOpenError : public Error {
 public:
  FileOpenError(std::string path, const std::string& reason)
      : Error(path + ": " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writing to a file failed (short write, full disk, file-size limit, rename failure).
class QH_PLATFORM_API WriteError : public Error {
 public:
  WriteError(std::string path, const std::string& reason)
      : Error(path + ": " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A name or value that the file format cannot hold as given (a line break in an INI value, an
// '=' in a key), refused before anything is written. A WriteError, so callers that handle
// failed writes handle it too; the file stays as it was.
class QH_PLATFORM_API UnstorableTextError : public WriteError {
 public:
  using WriteError::WriteError;
};

}  // namespace platform
