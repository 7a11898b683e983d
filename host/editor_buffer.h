// The stand-in host's editor buffers and the objects it hands out for them: the module of an
// open file, its editor, and the editor's reader and writer. The package releases each object
// it obtains with Free(); the buffer itself belongs to the host and outlives them.
//
// Positions count the characters before a boundary, from 0, for the reader and the writer
// alike. A writer rewrites the buffer in one forward pass: it keeps (CopyTo), drops (DeleteTo)
// or adds (Insert) text at its current point, and on release keeps the rest of the text
// behind that point, as the host's writers do. Until then the buffer is unchanged.
#pragma once

#include <memory>
#include <string>

#include "toolintf/tool_intf.h"

namespace host {

// The text of one open file, and whether it changed since it was loaded or saved.
class EditBuffer {
 public:
  explicit EditBuffer(std::string text = {}) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  bool modified() const { return modified_; }

  // Replaces the text (a writer released, or the file reloaded) and marks it changed or not.
  void Replace(std::string text, bool modified);
  void MarkModified() { modified_ = true; }
  void MarkSaved() { modified_ = false; }

 private:
  std::string text_;
  bool modified_ = false;
};

// How many host objects (modules, editors, readers, writers) the package holds right now; a
// package that forgets a Free() shows up here after its event returns.
int LiveHostObjects();

// The module of an open file; the editor it hands out works on `buffer`.
toolintf::TIModuleInterface* NewModule(std::shared_ptr<EditBuffer> buffer);

}  // namespace host
