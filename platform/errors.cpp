/*
 * Composes the error messages once, at construction, while the same facts are kept apart as
 * fields.
 */
#include "platform/errors.h"

#include <cstring>
#include <utility>

namespace platform {
namespace {

std::string ConversionMessage(const std::string& file, std::uint64_t line, const std::string& field,
                              const std::string& problem) {
  std::string message;
  if (!file.empty()) {
    message = file;
    if (line != 0) message += ":" + std::to_string(line);
    message += ": ";
  }
  if (!field.empty()) message += field + " ";
  return message + problem;
}

}  // namespace

// The base is initialised before the members, so the message is composed before `file` and `field`
// are moved from.
ConversionError::ConversionError(std::string file, std::uint64_t line, std::string field, std::string found,
                                 const std::string& problem)
    : Error(ConversionMessage(file, line, field, problem)),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)),
      found_(std::move(found)) {}

FileError::FileError(std::string path, std::string reason)
    : Error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace platform
