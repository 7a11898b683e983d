#include "crashinfo/symbolize.h"

#include <cerrno>
#include <algorithm>
#include <deque>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "crashinfo/address.h"
#include "crashinfo/address_answer.h"
#include "crashinfo/json_text.h"

namespace crashinfo {

namespace {

// An address waiting for its line, for the JSON output: where its text lies in the pending
// text, and what was read of it.
struct NotedAddress {
  std::size_t at = 0, length = 0;              // of its written form in the pending text
  std::size_t moduleAt = 0, moduleLength = 0;  // of its module's name (MODULE+0xOFFSET) there
  WrittenAddress address;  // its module's name left empty: the line it pointed into goes
  bool returnAddress = false;
  Placement placement;
  std::uint64_t line = 0;  // of the input, from 1
};

// Text that waits for the lines of its addresses.
class PendingText {
 public:
  explicit PendingText(SymbolizeOutput output = SymbolizeOutput::Annotated) : output_(output) {}
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  std::size_t addresses() const { return addresses_.size(); }

  // Adds `line` (with `lineEnd` after it), noting its addresses that `places` places; with
  // AddressRole::Frames, those after the first of a run of lines with addresses as return
  // addresses, looked up a byte before them.
  void Add(std::string_view line, std::string_view lineEnd, ModulePlaces& places,
           AddressRole role = AddressRole::AsWritten) {
    bool any = false;
    ++lineNumber_;
    for (const AddressMatch& match : FindAddresses(line, places.Meaning())) {
      const bool returnAddress = role == AddressRole::Frames && (inTrace_ || any);
      WrittenAddress address = match.address;
      if (returnAddress && address.value != 0) --address.value;
      const Placement placement = places.Place(address);
      any = any || placement.placed.has_value();
      if (output_ == SymbolizeOutput::Json) {
        const std::size_t moduleAt = address.module.empty() ? 0 : address.module.data() - line.data();
        const std::size_t moduleLength = address.module.size();
        address.module = {};
        noted_.push_back({text_.size() + match.pos, match.length, text_.size() + moduleAt, moduleLength, address,
                          returnAddress, placement, lineNumber_});
      }
      if (!placement.placed) continue;
      ends_.push_back(text_.size() + match.pos + match.length);
      modules_.push_back(placement.placed->module);
      addresses_.push_back(placement.placed->address);
      mixed_ = mixed_ || modules_.front() != modules_.back();
    }
    inTrace_ = any;
    text_.append(line);
    text_.append(lineEnd);
  }

  // Appends to `out` what the output asks for: the text with " (FILE:LINE)" after each address
  // resolved, or a JSON line for each address found; and forgets the text.
  void TakeInto(ModuleResolvers& resolvers, const ModulePlaces& places, std::string& out) {
    Resolve(resolvers);
    if (output_ == SymbolizeOutput::Json) {
      WriteJson(places, out);
    } else {
      Annotate(out);
    }
    text_.clear();
    ends_.clear();
    modules_.clear();
    addresses_.clear();
    noted_.clear();
    names_.clear();
    mixed_ = false;
  }

 private:
  // The places of the addresses noted: all in one call when they lie in one module (a log of
  // one program), else one call for each module's.
  void Resolve(ModuleResolvers& resolvers) {
    if (!mixed_) {
      if (addresses_.empty()) {
        places_.clear();
      } else {
        resolvers.Of(modules_.front()).Resolve(addresses_, places_);
      }
      return;
    }
    places_.assign(addresses_.size(), std::nullopt);
    std::vector<std::size_t> done;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
      const std::size_t module = modules_[i];
      if (std::find(done.begin(), done.end(), module) != done.end()) continue;
      done.push_back(module);
      std::vector<std::uint32_t> addresses;
      std::vector<std::size_t> slots;
      for (std::size_t j = i; j < modules_.size(); ++j) {
        if (modules_[j] != module) continue;
        addresses.push_back(addresses_[j]);
        slots.push_back(j);
      }
      resolvers.Of(module).Resolve(addresses, modulePlaces_);
      // A resolver's names last until its next call: kept as copies for the batch.
      for (std::size_t k = 0; k < slots.size(); ++k) {
        if (!modulePlaces_[k]) continue;
        names_.emplace_back(modulePlaces_[k]->fileName);
        places_[slots[k]] = LinePlace{names_.back(), modulePlaces_[k]->line};
      }
    }
  }

  void Annotate(std::string& out) {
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
  }

  void WriteJson(const ModulePlaces& places, std::string& out) {
    std::size_t resolved = 0;
    for (const NotedAddress& noted : noted_) {
      AddressAnswer answer;
      answer.written = std::string_view(text_).substr(noted.at, noted.length);
      answer.address = noted.address;
      answer.address.module = std::string_view(text_).substr(noted.moduleAt, noted.moduleLength);
      answer.returnAddress = noted.returnAddress;
      answer.placement = noted.placement;
      if (noted.placement.placed) answer.place = places_[resolved++];
      out += AnswerJson(answer, places, "\"inputLine\":" + std::to_string(noted.line) + ",");
      out += '\n';
    }
  }

  SymbolizeOutput output_;
  std::string text_;
  std::vector<std::size_t> ends_;  // in text_, of each address placed
  std::vector<std::size_t> modules_;
  std::vector<std::uint32_t> addresses_;
  bool mixed_ = false;  // the addresses lie in more than one module
  std::vector<std::optional<LinePlace>> places_, modulePlaces_;
  std::deque<std::string> names_;    // copies of the names of a batch across modules
  std::vector<NotedAddress> noted_;  // every address found, for the JSON output
  std::uint64_t lineNumber_ = 0;
  bool inTrace_ = false;  // the line before held an address
  std::unordered_map<std::string, std::string> escaped_;  // every name met, escaped
  // The last name looked up, within this batch, and its escaped form.
  std::string_view lastName_;
  const std::string* lastEscaped_ = nullptr;
};

// One resolver for every module: a table of one module, or the tests' resolvers.
class OneResolver final : public ModuleResolvers {
 public:
  explicit OneResolver(AddressResolver& resolver) : resolver_(resolver) {}
  AddressResolver& Of(std::size_t) override { return resolver_; }
  std::size_t Waiting() const override { return resolver_.Waiting(); }

 private:
  AddressResolver& resolver_;
};

// The places of a single module's code offsets, inside `code` when it is given.
ModulePlaces OneModule(const image::CodeSection* code) {
  PlacedModule module;
  if (code != nullptr) module.code = *code;
  return ModulePlaces({module}, 0, false);
}

// Text beyond this waits no longer, whatever the resolver would let wait: it bounds the memory
// a long log takes, in batches large enough that few passes are made (a pass costs about as
// much as 20,000 lines of text).
constexpr std::size_t kMostPendingBytes = std::size_t{16} << 20;

}  // namespace

void AnnotateLine(std::string_view line, const linetable::ModuleIndex& index, std::string& out,
                  const image::CodeSection* code) {
  PendingText pending;
  ModulePlaces places = OneModule(code);
  pending.Add(line, {}, places);
  IndexResolver resolver(index);
  OneResolver resolvers(resolver);
  pending.TakeInto(resolvers, places, out);
}

std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, ModulePlaces& places,
                                                 ModuleResolvers& resolvers, const SymbolizeSetup& setup) {
  std::string line;
  std::string annotated;
  PendingText pending(setup.output);
  const auto write = [&]() -> std::optional<platform::StreamFailure> {
    annotated.clear();
    pending.TakeInto(resolvers, places, annotated);
    errno = 0;
    out.write(annotated.data(), static_cast<std::streamsize>(annotated.size()));
    if (!out) return platform::FailureJustSeen(platform::StreamSide::Output);
    return std::nullopt;
  };
  for (;;) {
    errno = 0;
    if (!std::getline(in, line)) break;
    // getline stops at LF and at the end of the input; only the former had a line end.
    pending.Add(line, in.eof() ? "" : "\n", places, setup.role);
    if (in.rdbuf()->in_avail() <= 0 && !(setup.inputWaits != nullptr && setup.inputWaits())) {
      if (auto failed = write()) return failed;
      if (auto failed = platform::Flush(out)) return failed;
    } else if (pending.addresses() > resolvers.Waiting() || pending.size() > kMostPendingBytes) {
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

std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, AddressResolver& resolver,
                                       const image::CodeSection* code, AddressRole role, bool (*inputWaits)()) {
  ModulePlaces places = OneModule(code);
  OneResolver resolvers(resolver);
  return Symbolize(in, out, places, resolvers, SymbolizeSetup{role, SymbolizeOutput::Annotated, inputWaits});
}

std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, const linetable::ModuleIndex& index,
                                       const image::CodeSection* code) {
  IndexResolver resolver(index);
  return Symbolize(in, out, resolver, code);
}

}  // namespace crashinfo
