/*
 * Tests the reader, writer and editor through the create-and-free calls that a package makes.
 * Opened yields an editor, ReadAll and Rewrite run one reader or writer on it and free it, and the
 * tests compare the text, the modified flag and the count of live host objects. That count is
 * shared by the whole process, so an object leaked in one test can also fail a later one.
 */
#include "host/editor_buffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace host {
namespace {

// Obtains the editor of a buffer the way the package does, releasing the module at once.
struct Opened {
  // The editor stays usable after its module is freed because it holds its own reference to the
  // buffer.
  explicit Opened(std::shared_ptr<EditBuffer> buffer) {
    toolintf::TIModuleInterface* module = NewModule(std::move(buffer));
    editor = module->GetEditorInterface();
    module->Free();
  }
  ~Opened() { editor->Free(); }
  toolintf::TIEditorInterface* editor;
};

std::string ReadAll(toolintf::TIEditorInterface* editor, int position, int count) {
  auto* reader = editor->CreateReader();
  // A negative count would become a huge size when cast, so it is raised to 0 first.
  std::string text(static_cast<std::size_t>(std::max(count, 0)), '\0');
  int n = reader->GetText(position, text.data(), count);
  reader->Free();
  // Cuts the string to the characters read, so unused filler stays out of the comparison.
  text.resize(static_cast<std::size_t>(n));
  return text;
}

TEST(EditReaderTest, ReadsFromAPositionUpToTheEnd) {
  auto buffer = std::make_shared<EditBuffer>("program Demo;");
  Opened opened(buffer);
  struct Case {
    const char* name;
    int position, count;
    std::string expected;
  };
  const Case cases[] = {
      {"whole text", 0, 10000, "program Demo;"},
      {"a prefix", 0, 7, "program"},
      {"from the middle", 8, 100, "Demo;"},
      {"at the end", 13, 5, ""},
      {"beyond the end", 50, 5, ""},
      {"negative position", -1, 5, ""},
      {"no count", 0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(opened.editor, c.position, c.count), c.expected) << c.name;
  // ReadAll freed its readers and Opened its module, which leaves one object.
  EXPECT_EQ(LiveHostObjects(), 1);  // the editor
}

// Runs a writer over "uses\r\n  A;" with `edit`, releases it, and returns the buffer's text.
template <typename Edit>
std::pair<std::string, bool> Rewrite(const std::string& text, Edit edit) {
  auto buffer = std::make_shared<EditBuffer>(text);
  {
    Opened opened(buffer);
    auto* writer = opened.editor->CreateWriter();
    edit(*writer);
    EXPECT_EQ(buffer->text(), text) << "the buffer changes only when the writer is released";
    writer->Free();
  }
  // The inner block has ended, so the editor is freed too and nothing may remain.
  EXPECT_EQ(LiveHostObjects(), 0);
  return {buffer->text(), buffer->modified()};
}

TEST(EditWriterTest, CopiesDeletesAndInsertsInOnePass) {
  const std::string source = "uses\r\n  A;";
  auto [inserted, insertedModified] = Rewrite(source, [](toolintf::TIEditWriter& w) {
    EXPECT_TRUE(w.CopyTo(4));
    EXPECT_TRUE(w.Insert("\r\n  Errantscribe,"));
  });
  EXPECT_EQ(inserted, "uses\r\n  Errantscribe,\r\n  A;");
  EXPECT_TRUE(insertedModified);

  // And the matching removal gives back the source byte for byte.
  auto [removed, removedModified] = Rewrite(inserted, [](toolintf::TIEditWriter& w) {
    EXPECT_TRUE(w.CopyTo(4));
    // The inserted text is 17 characters: 2 for the line break, 2 spaces, 12 for the name and 1
    // comma. Copying to 4 and deleting to 21 removes just that.
    EXPECT_TRUE(w.DeleteTo(4 + 17));
  });
  EXPECT_EQ(removed, source);
  EXPECT_TRUE(removedModified);
}

TEST(EditWriterTest, OddRequestsChangeNothingThatWasNotAskedFor) {
  const std::string source = "uses A;";
  struct Case {
    const char* name;
    void (*edit)(toolintf::TIEditWriter&);
    std::string expected;
  };
  const Case cases[] = {
      {"nothing done keeps the text", [](toolintf::TIEditWriter&) {}, source},
      {"copy beyond the end stops at the end",
       [](toolintf::TIEditWriter& w) { EXPECT_TRUE(w.CopyTo(99)); EXPECT_TRUE(w.Insert("!")); }, source + "!"},
      {"a writer never moves back",
       [](toolintf::TIEditWriter& w) { w.CopyTo(5); EXPECT_FALSE(w.CopyTo(2)); EXPECT_FALSE(w.DeleteTo(2)); }, source},
      {"negative positions are refused",
       [](toolintf::TIEditWriter& w) { EXPECT_FALSE(w.DeleteTo(-1)); }, source},
      {"no text to insert", [](toolintf::TIEditWriter& w) { EXPECT_FALSE(w.Insert(nullptr)); }, source},
      {"delete to the end", [](toolintf::TIEditWriter& w) { w.CopyTo(4); w.DeleteTo(1000); }, "uses"},
  };
  for (const auto& c : cases) {
    auto [text, modified] = Rewrite(source, c.edit);
    EXPECT_EQ(text, c.expected) << c.name;
    // The flag may be set only where the text differs. Copying to 5 and then being refused still
    // gives back the source, since release keeps the tail.
    EXPECT_EQ(modified, c.expected != source) << c.name;
  }
}

TEST(EditorTest, MarkModifiedMarksTheBuffer) {
  auto buffer = std::make_shared<EditBuffer>("x");
  {
    Opened opened(buffer);
    opened.editor->MarkModified();
  }
  // The flag is set here without a writer, so it can be true while the text is unchanged.
  EXPECT_TRUE(buffer->modified());
  EXPECT_EQ(buffer->text(), "x");
}

}  // namespace
}  // namespace host
