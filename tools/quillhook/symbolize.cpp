#include "tools/quillhook/symbolize.h"

#include <cerrno>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "tools/quillhook/address.h"
#include "tools/quillhook/json_text.h"

namespace quillhook {

namespace {

// Text that waits for the lines of its addresses.
class PendingText {
 public:
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  std::size_t addresses() const { return addresses_.size(); }

  // Adds `line` (with `lineEnd` after it), noting its addresses that lie in `code`; with
  // AddressRole::Frames, those after the first of a run of lines with addresses as return
  // addresses.
  void Add(std::string_view line, std::string_view lineEnd, const linetable::CodeSection* code,
           AddressRole role = AddressRole::AsWritten) {
    bool any = false;
    for (const AddressMatch& match : FindAddresses(line)) {
      const bool returnAddress = role == AddressRole::Frames && (inTrace_ || any);
      const std::uint32_t address = returnAddress ? CallOf(match.offset) : match.offset;
      if (code && !code->Contains(address)) continue;
      ends_.push_back(text_.size() + match.pos + match.length);
      addresses_.push_back(address);
      any = true;
    }
    inTrace_ = any;
    text_.append(line);
    text_.append(lineEnd);
  }

  // Appends the text to `out` with " (FILE:LINE)" after each address that `resolver` places,
  // and forgets it.
  void TakeInto(AddressResolver& resolver, std::string& out) {
    resolver.Resolve(addresses_, places_);
    lastName_ = {};
    std::size_t copied = 0;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
      if (!places_[i]) continue;
      out.append(text_, copied, ends_[i] - copied);
      out += " (";
      // The table's bytes must not reach the terminal raw; each name is escaped once. The cache
      // holds copies: the resolver's names last only until its next call.
      const std::string_view name = places_[i]->fileName;
      if (name.data() != lastName_.data() || name.size() != lastName_.size()) {
        auto known = escaped_.find(std::string(name));
        if (known == escaped_.end()) known = escaped_.emplace(std::string(name), EscapeControls(name)).first;
        lastEscaped_ = &known->second;
        lastName_ = name;
      }
      out += *lastEscaped_;
      out += ':';
      out += std::to_string(places_[i]->line);
      out += ')';
      copied = ends_[i];
    }
    out.append(text_, copied);
    text_.clear();
    ends_.clear();
    addresses_.clear();
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // in text_, of each address noted
  std::vector<std::uint32_t> addresses_;
  std::vector<std::optional<LinePlace>> places_;
  bool inTrace_ = false;  // the line before held an address
  std::unordered_map<std::string, std::string> escaped_;  // every name met, escaped
  // The last name looked up, within this batch, and its escaped form.
  std::string_view lastName_;
  const std::string* lastEscaped_ = nullptr;
};

// Text beyond this waits no longer, whatever the resolver would let wait: it bounds the memory
// a long log takes, in batches large enough that few passes are made (a pass costs about as
// much as 20,000 lines of text).
constexpr std::size_t kMostPendingBytes = std::size_t{16} << 20;

}  // namespace

void AnnotateLine(std::string_view line, const linetable::ModuleIndex& index, std::string& out,
                  const linetable::CodeSection* code) {
  PendingText pending;
  pending.Add(line, {}, code);
  IndexResolver resolver(index);
  pending.TakeInto(resolver, out);
}

std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, AddressResolver& resolver,
                                       const linetable::CodeSection* code, AddressRole role, bool (*inputWaits)()) {
  std::string line;
  std::string annotated;
  PendingText pending;
  const auto write = [&]() -> std::optional<platform::StreamFailure> {
    annotated.clear();
    pending.TakeInto(resolver, annotated);
    errno = 0;
    out.write(annotated.data(), static_cast<std::streamsize>(annotated.size()));
    if (!out) return platform::FailureJustSeen(platform::StreamSide::Output);
    return std::nullopt;
  };
  for (;;) {
    errno = 0;
    if (!std::getline(in, line)) break;
    // getline stops at LF and at the end of the input; only the former had a line end.
    pending.Add(line, in.eof() ? "" : "\n", code, role);
    if (in.rdbuf()->in_avail() <= 0 && !(inputWaits != nullptr && inputWaits())) {
      if (auto failed = write()) return failed;
      if (auto failed = platform::Flush(out)) return failed;
    } else if (pending.addresses() > resolver.Waiting() || pending.size() > kMostPendingBytes) {
      if (auto failed = write()) return failed;
    }
  }
  // The reason the read that ended the loop left, before anything else can change it.
  const platform::StreamFailure inputFailure = platform::FailureJustSeen(platform::StreamSide::Input);
  if (!pending.empty()) {
    if (auto failed = write()) return failed;
  }
  if (auto failed = platform::Flush(out)) return failed;
  if (in.bad()) return inputFailure;
  return std::nullopt;
}

std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, const linetable::ModuleIndex& index,
                                       const linetable::CodeSection* code) {
  IndexResolver resolver(index);
  return Symbolize(in, out, resolver, code);
}

}  // namespace quillhook
