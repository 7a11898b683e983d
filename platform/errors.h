// Typed errors of the run-time layer. They stand in for the exceptions that the host's
// run-time library raises (conversion, file open, write) and carry a message that says
// where and what. Only the outermost layer (a command-line main, the stand-in host's event
// loop) turns them into output and exit codes.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of every error the system lets propagate to its caller.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should hold a number does not ("Demo.map:12: entry 3: address \"00G1\" is not hexadecimal").
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A file could not be opened, or its metadata read. path() names it.
class FileOpenError : public Error {
 public:
  FileOpenError(std::string path, const std::string& reason)
      : Error(path + ": " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writing to a file failed (short write, full disk, file-size limit, rename failure).
class WriteError : public Error {
 public:
  WriteError(std::string path, const std::string& reason)
      : Error(path + ": " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
