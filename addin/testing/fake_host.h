// A small fake of the host behind the add-in interface, for tests: one project with one editor
// buffer. It counts every object it hands out and every Free, records what the writer was told
// and what notifiers came and went, and can withhold any object or make an operation throw.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolintf/tool_intf.h"

namespace addin::test {

enum class Kind { Module, Editor, Reader, Writer };

// The error the fake throws where a test asks it to.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FakeHostState {
  // What the host offers.
  std::string projectName;
  std::string buffer;  // the project source in the editor
  bool hasModule = true;
  bool hasEditor = true;
  bool hasReader = true;
  bool hasWriter = true;
  bool readerThrows = false;
  bool writerThrows = false;  // on its first operation

  // What happened.
  std::map<Kind, int> created;
  std::map<Kind, int> freed;
  std::vector<std::string> writerCalls;      // "CopyTo 21", "Insert <text>", "DeleteTo 40"
  std::vector<std::string> modulesAskedFor;  // file names given to GetModuleInterface
  bool writerWhileReaderAlive = false;       // a writer was asked for before the reader went
  std::vector<toolintf::TIAddInNotifier*> added;
  std::vector<toolintf::TIAddInNotifier*> removed;

  int Alive(Kind kind) const;
  int AliveTotal() const;
};

// The tool services of the fake host. Install with ToolServicesScope.
class FakeToolServices : public toolintf::TIToolServices {
 public:
  explicit FakeToolServices(FakeHostState& state) : state_(state) {}
  std::string GetProjectName() override { return state_.projectName; }
  toolintf::TIModuleInterface* GetModuleInterface(const std::string& fileName) override;
  bool RemoveNotifier(toolintf::TIAddInNotifier* notifier) override;
  bool AddNotifier(toolintf::TIAddInNotifier* notifier) override;

  // Freed by whoever installed it.
  ~FakeToolServices() override = default;

 private:
  FakeHostState& state_;
};

// Sets toolintf::ToolServices for the scope and restores the previous value after.
class ToolServicesScope {
 public:
  explicit ToolServicesScope(toolintf::TIToolServices* services);
  ~ToolServicesScope();
  ToolServicesScope(const ToolServicesScope&) = delete;
  ToolServicesScope& operator=(const ToolServicesScope&) = delete;

 private:
  toolintf::TIToolServices* previous_;
};

// The fake's module, for tests that call UpdateUsesClause directly; free it with Free().
toolintf::TIModuleInterface* NewModule(FakeHostState& state);

}  // namespace addin::test
