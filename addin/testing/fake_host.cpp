/*
 * Plays the host's side of the add-in interface on one shared FakeHostState. The services hand out
 * a module, the module an editor, and the editor readers and writers; these objects count
 * themselves in the state when constructed and destroyed, so it must outlive them. A reader copies
 * from the buffer directly, while a writer works on a snapshot and stores its result only on
 * destruction.
 */
#include "addin/testing/fake_host.h"

#include <algorithm>
#include <cstring>

namespace addin::test {
namespace {

// Counts its creation and its Free in the state.
template <typename Base, Kind kKind>
class Counted : public Base {
 public:
  explicit Counted(FakeHostState& state) : state_(state) { ++state_.created[kKind]; }

 protected:
  ~Counted() override { ++state_.freed[kKind]; }
  FakeHostState& state_;
};

class Reader : public Counted<toolintf::TIEditReader, Kind::Reader> {
 public:
  using Counted::Counted;
  // Returns the number of bytes copied and adds no terminator: for a 10-byte buffer, position 8
  // and count 5 give 2, and position 10 gives 0.
  int GetText(int position, char* buffer, int count) override {
    if (state_.readerThrows) throw HostError("reader failed");
    const auto& text = state_.buffer;
    if (position < 0 || static_cast<std::size_t>(position) >= text.size() || count <= 0) return 0;
    const std::size_t n = std::min(text.size() - position, static_cast<std::size_t>(count));
    std::memcpy(buffer, text.data() + position, n);
    return static_cast<int>(n);
  }
};

// Applies the edit to the buffer when it is freed, keeping the text after the last point, the
// way the host's writer does.
class Writer : public Counted<toolintf::TIEditWriter, Kind::Writer> {
 public:
  explicit Writer(FakeHostState& state) : Counted(state), source_(state.buffer) {}
  // For "abcdef", CopyTo(2), Insert("X"), DeleteTo(4) and then the free leave "abXef": the skipped
  // "cd" never reaches result_.
  bool CopyTo(int position) override {
    Check("CopyTo " + std::to_string(position));
    const std::size_t to = Clamp(position);
    result_ += source_.substr(point_, to - point_);
    point_ = to;
    return true;
  }
  bool DeleteTo(int position) override {
    Check("DeleteTo " + std::to_string(position));
    point_ = Clamp(position);
    return true;
  }
  bool Insert(const char* text) override {
    Check(std::string("Insert ") + text);
    result_ += text;
    return true;
  }

 protected:
  // After a refused first call result_ is empty and point_ is 0, so this stores the old text
  // again.
  ~Writer() override { state_.buffer = result_ + source_.substr(point_); }

 private:
  // Comes first in each operation, so a throwing call is neither recorded nor applied.
  void Check(std::string call) {
    if (state_.writerThrows) throw HostError("writer failed");
    state_.writerCalls.push_back(std::move(call));
  }
  // Keeps point_ from moving back or past the source: with point_ 4 and 6 bytes, 2 becomes 4 and 9
  // becomes 6. The substr length in CopyTo therefore cannot wrap.
  std::size_t Clamp(int position) const {
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(position, 0)), point_,
                                   source_.size());
  }
  std::string source_;
  std::string result_;
  std::size_t point_ = 0;
};

class Editor : public Counted<toolintf::TIEditorInterface, Kind::Editor> {
 public:
  using Counted::Counted;
  toolintf::TIEditReader* CreateReader() override {
    return state_.hasReader ? new Reader(state_) : nullptr;
  }
  toolintf::TIEditWriter* CreateWriter() override {
    // Noted even when the writer is then withheld.
    if (state_.Alive(Kind::Reader) > 0) state_.writerWhileReaderAlive = true;
    return state_.hasWriter ? new Writer(state_) : nullptr;
  }
  void MarkModified() override {}
};

class Module : public Counted<toolintf::TIModuleInterface, Kind::Module> {
 public:
  using Counted::Counted;
  toolintf::TIEditorInterface* GetEditorInterface() override {
    return state_.hasEditor ? new Editor(state_) : nullptr;
  }
};

}  // namespace

int FakeHostState::Alive(Kind kind) const {
  auto count = [](const std::map<Kind, int>& m, Kind k) {
    const auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  };
  return count(created, kind) - count(freed, kind);
}

int FakeHostState::AliveTotal() const {
  return Alive(Kind::Module) + Alive(Kind::Editor) + Alive(Kind::Reader) + Alive(Kind::Writer);
}

toolintf::TIModuleInterface* NewModule(FakeHostState& state) { return new Module(state); }

toolintf::TIModuleInterface* FakeToolServices::GetModuleInterface(const std::string& fileName) {
  // The name is recorded but not matched; hasModule alone decides the answer.
  state_.modulesAskedFor.push_back(fileName);
  return state_.hasModule ? NewModule(state_) : nullptr;
}

// The pointer stays in added as well, so both lists are histories; the notifier is not freed here.
bool FakeToolServices::RemoveNotifier(toolintf::TIAddInNotifier* notifier) {
  state_.removed.push_back(notifier);
  return true;
}

bool FakeToolServices::AddNotifier(toolintf::TIAddInNotifier* notifier) {
  state_.added.push_back(notifier);
  return true;
}

// The old pointer is saved before the body overwrites it, so nested scopes must end in reverse
// order.
ToolServicesScope::ToolServicesScope(toolintf::TIToolServices* services)
    : previous_(toolintf::ToolServices) {
  toolintf::ToolServices = services;
}

ToolServicesScope::~ToolServicesScope() { toolintf::ToolServices = previous_; }

}  // namespace addin::test
