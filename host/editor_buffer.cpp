/*
 * Implements the editor objects over one shared EditBuffer: a module makes editors, an editor
 * makes readers and writers, and each holds a shared_ptr, so the text lives as long as any of
 * them. Readers see the buffer's current text at each call, while a writer works on a snapshot
 * taken at its creation and puts its result back only in its destructor. Each object also adds one
 * to a shared live count until it is destroyed.
 */
#include "host/editor_buffer.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace host {
namespace {

int liveObjects = 0;

// Counts itself among the live host objects while it exists.
class Counted {
 public:
  Counted() { ++liveObjects; }
  ~Counted() { --liveObjects; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

class HostReader final : public toolintf::TIEditReader, Counted {
 public:
  explicit HostReader(std::shared_ptr<EditBuffer> buffer) : buffer_(std::move(buffer)) {}

  int GetText(int position, char* buffer, int count) override {
    const std::string& text = buffer_->text();
    if (position < 0 || count <= 0 || buffer == nullptr) return 0;
    auto start = static_cast<std::size_t>(position);
    if (start >= text.size()) return 0;
    // Clips to what is left: with 13 characters of text, position 8 and count 100 give 5. No
    // terminating null is written.
    std::size_t n = std::min(static_cast<std::size_t>(count), text.size() - start);
    std::memcpy(buffer, text.data() + start, n);
    return static_cast<int>(n);
  }

 private:
  std::shared_ptr<EditBuffer> buffer_;
};

class HostWriter final : public toolintf::TIEditWriter, Counted {
 public:
  // source_ is copied through buffer_, not the moved-from parameter, which works because buffer_
  // is declared first.
  explicit HostWriter(std::shared_ptr<EditBuffer> buffer)
      : buffer_(std::move(buffer)), source_(buffer_->text()) {}

  // Release: the text behind the current point stays, and the buffer takes the result.
  ~HostWriter() override {
    // point_ never exceeds source_.size(), as Target clamps it, so append cannot throw over its
    // start.
    out_.append(source_, point_, std::string::npos);
    // An edit that ends in the same text leaves the buffer and its modified flag alone.
    if (out_ != source_) buffer_->Replace(std::move(out_), true);
  }

  bool CopyTo(int position) override {
    auto target = Target(position);
    if (!target) return false;
    out_.append(source_, point_, *target - point_);
    point_ = *target;
    return true;
  }

  bool DeleteTo(int position) override {
    auto target = Target(position);
    if (!target) return false;
    point_ = *target;
    return true;
  }

  bool Insert(const char* text) override {
    if (text == nullptr) return false;
    // The source point stays put, so successive inserts land in call order, ahead of the source
    // text still to come.
    out_ += text;
    return true;
  }

 private:
  // A writer only moves forward; a position beyond the end means the end.
  std::optional<std::size_t> Target(int position) const {
    // A request for the current point is accepted and copies or drops nothing.
    if (position < 0 || static_cast<std::size_t>(position) < point_) return std::nullopt;
    return std::min(static_cast<std::size_t>(position), source_.size());
  }

  std::shared_ptr<EditBuffer> buffer_;
  std::string source_;
  std::string out_;
  std::size_t point_ = 0;
};

class HostEditor final : public toolintf::TIEditorInterface, Counted {
 public:
  explicit HostEditor(std::shared_ptr<EditBuffer> buffer) : buffer_(std::move(buffer)) {}
  toolintf::TIEditReader* CreateReader() override { return new HostReader(buffer_); }
  toolintf::TIEditWriter* CreateWriter() override { return new HostWriter(buffer_); }
  void MarkModified() override { buffer_->MarkModified(); }

 private:
  std::shared_ptr<EditBuffer> buffer_;
};

class HostModule final : public toolintf::TIModuleInterface, Counted {
 public:
  explicit HostModule(std::shared_ptr<EditBuffer> buffer) : buffer_(std::move(buffer)) {}
  toolintf::TIEditorInterface* GetEditorInterface() override { return new HostEditor(buffer_); }

 private:
  std::shared_ptr<EditBuffer> buffer_;
};

}  // namespace

void EditBuffer::Replace(std::string text, bool modified) {
  text_ = std::move(text);
  modified_ = modified;
}

int LiveHostObjects() { return liveObjects; }

toolintf::TIModuleInterface* NewModule(std::shared_ptr<EditBuffer> buffer) {
  return new HostModule(std::move(buffer));
}

}  // namespace host
