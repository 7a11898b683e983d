// The host IDE's add-in interface: the objects the host hands out and the notifier base an
// add-in derives from. The host implements these classes; the package only calls them.
// Every object obtained from the host is released with Free() once the caller is done.
// Editor positions count the characters before a boundary, from 0.
#pragma once

#include <cstdint>
#include <string>

namespace toolintf {

// Base of every object the host hands out, and of the notifier.
class TInterface {
 public:
  TInterface() = default;  // Create
  TInterface(const TInterface&) = delete;
  TInterface& operator=(const TInterface&) = delete;

  // Releases the object.
  void Free() { delete this; }

  // Host-side reference counting and interface version.
  virtual int AddRef() { return ++refCount_; }
  virtual int Release() { return --refCount_; }
  virtual int GetVersion() { return kInterfaceVersion; }

  static constexpr int kInterfaceVersion = 3;

 protected:
  virtual ~TInterface() = default;

 private:
  int refCount_ = 1;
};

// What the host tells a file notification about.
enum class TFileNotification : std::uint8_t {
  FileOpening,
  FileOpened,
  FileClosing,
  ProjectOpening,
  ProjectOpened,
  ProjectClosing,
  AddedToProject,
  RemovedFromProject,
  DefaultDesktopLoad,
  DefaultDesktopSave,
  ProjectDesktopLoad,
  ProjectDesktopSave,
  PackageInstalled,
  PackageUninstalled,
};

// IDE event codes of HandleIdeEvent.
inline constexpr std::uint8_t kEventBeforeCompile = 0;
inline constexpr std::uint8_t kEventAfterCompile = 1;

// The notifier an add-in hands to the host.
class TIAddInNotifier : public TInterface {
 public:
  // A file or project event; `cancel` may be set by the notifier to stop the operation.
  virtual void HandleFileEvent(TFileNotification notifyCode, const std::string& fileName,
                               bool& cancel) = 0;
  // An IDE event: kEventBeforeCompile, or kEventAfterCompile with `flag` true when the
  // compile succeeded.
  virtual void HandleIdeEvent(std::uint8_t eventCode, bool& flag) = 0;
};

// Reads the text of an editor buffer.
class TIEditReader : public TInterface {
 public:
  // Copies up to `count` characters starting at `position` into `buffer`; returns how many.
  virtual int GetText(int position, char* buffer, int count) = 0;
};

// Rewrites an editor buffer in one forward pass from position 0.
class TIEditWriter : public TInterface {
 public:
  // Keeps the text from the current point up to `position` and moves there.
  virtual bool CopyTo(int position) = 0;
  // Drops the text from the current point up to `position` and moves there.
  virtual bool DeleteTo(int position) = 0;
  // Puts the zero-terminated `text` in at the current point.
  virtual bool Insert(const char* text) = 0;
};

// The editor buffer of a module's source.
class TIEditorInterface : public TInterface {
 public:
  virtual TIEditReader* CreateReader() = 0;  // nullptr when none
  virtual TIEditWriter* CreateWriter() = 0;  // nullptr when none
  virtual void MarkModified() = 0;           // the source counts as changed
};

// A file open in the host.
class TIModuleInterface : public TInterface {
 public:
  virtual TIEditorInterface* GetEditorInterface() = 0;  // nullptr when none
};

// The host's services to add-ins.
class TIToolServices : public TInterface {
 public:
  // Full path of the project file; empty when there is none.
  virtual std::string GetProjectName() = 0;
  // The module of an open file; nullptr when none.
  virtual TIModuleInterface* GetModuleInterface(const std::string& fileName) = 0;
  virtual bool RemoveNotifier(TIAddInNotifier* notifier) = 0;
  virtual bool AddNotifier(TIAddInNotifier* notifier) = 0;
};

// Set by the host before it calls a package's Register; nullptr while no host is there.
// Lives in the shared library qhtoolintf, so that the host and every package see one value.
extern TIToolServices* ToolServices;

}  // namespace toolintf
