#include "tools/quillhook/symbolize.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace quillhook {
namespace {

// Two modules: the executable with Unit1.pas from 0x1000, and Tools.dpr with Helpers.pas.
linetable::LineTable SampleTable() {
  linetable::LineTable table;
  linetable::ModuleRecord demo;
  demo.name = "Demo.dpr";
  linetable::SectionRecord unit1;
  unit1.fileName = "Unit1.pas";
  unit1.entries = {{28, 0x1000}, {29, 0x1010}, {31, 0x1020}};
  demo.sections.push_back(unit1);
  linetable::ModuleRecord tools;
  tools.name = "Tools.dpr";
  linetable::SectionRecord helpers;
  helpers.fileName = "Helpers.pas";
  helpers.entries = {{7, 0x1000}};
  tools.sections.push_back(helpers);
  table.modules = {demo, tools};
  return table;
}

std::string Annotate(std::string_view line, std::string_view module = {}) {
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(*linetable::FindModule(table, module));
  std::string out;
  AnnotateLine(line, index, out);
  return out;
}

TEST(AnnotateLine, AddsFileAndLineAfterResolvedAddresses) {
  EXPECT_EQ(Annotate("at 0001:00001010 in x"), "at 0001:00001010 (Unit1.pas:29) in x");
  EXPECT_EQ(Annotate("$1015,0x1020."), "$1015 (Unit1.pas:29),0x1020 (Unit1.pas:31).");
  EXPECT_EQ(Annotate("below 0x0FFF stays"), "below 0x0FFF stays");
  EXPECT_EQ(Annotate("no address here"), "no address here");
  EXPECT_EQ(Annotate(""), "");
  EXPECT_EQ(Annotate("at 0x1010", "TOOLS.dpr"), "at 0x1010 (Helpers.pas:7)");
}

// The crash line of a program whose code section is 0x2000 bytes: the exception code and the
// address past the code get no line; without the section, the nearest line below answers both.
TEST(AnnotateLine, LeavesAddressesOutsideTheCodeSectionAlone) {
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(table.modules[0]);
  const std::string crash = "Exception $C0000094 at 0001:00001012, then 0x2000";
  const linetable::CodeSection code{linetable::CodeSection::Format::Pe, 0, 0x2000};
  std::string out;
  AnnotateLine(crash, index, out, &code);
  EXPECT_EQ(out, "Exception $C0000094 at 0001:00001012 (Unit1.pas:29), then 0x2000");
  out.clear();
  AnnotateLine(crash, index, out);
  EXPECT_EQ(out, "Exception $C0000094 (Unit1.pas:31) at 0001:00001012 (Unit1.pas:29), then 0x2000 (Unit1.pas:31)");
}

TEST(Symbolize, KeepsLineEndsAndALastLineWithoutOne) {
  const linetable::LineTable table = SampleTable();
  std::istringstream in("a 0x1000\r\n\nb $1010\nc 0x1020");
  std::ostringstream out;
  EXPECT_EQ(Symbolize(in, out, linetable::ModuleIndex(table.modules[0])), std::nullopt);
  EXPECT_EQ(out.str(), "a 0x1000 (Unit1.pas:28)\r\n\nb $1010 (Unit1.pas:29)\nc 0x1020 (Unit1.pas:31)");
}

TEST(Symbolize, EmptyInputGivesEmptyOutput) {
  const linetable::LineTable table = SampleTable();
  std::istringstream in("");
  std::ostringstream out;
  EXPECT_EQ(Symbolize(in, out, linetable::ModuleIndex(table.modules[0])), std::nullopt);
  EXPECT_EQ(out.str(), "");
}

// Input of `text`; the read after it fails with errno `readError` (0: the read sets none) unless
// that is nullopt, when the input just ends. Asking how much input waits sets errno to ENOTTY,
// as the ioctl behind it does on some descriptors.
class TestInput : public std::streambuf {
 public:
  TestInput(std::string text, std::optional<int> readError) : text_(std::move(text)), readError_(readError) {}

 protected:
  int_type underflow() override {
    if (!served_ && !text_.empty()) {
      served_ = true;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      return traits_type::to_int_type(text_[0]);
    }
    if (readError_) {
      if (*readError_ != 0) errno = *readError_;
      throw std::ios_base::failure("read failed");  // as the file buffer reports a failed read
    }
    return traits_type::eof();
  }
  std::streamsize showmanyc() override {
    errno = ENOTTY;
    return 0;
  }

 private:
  std::string text_;
  std::optional<int> readError_;
  bool served_ = false;
};

// Output that fails at each write or at each flush with errno `error` (0: the call sets none).
class TestOutput : public std::streambuf {
 public:
  enum class Fails { Never, AtWrite, AtFlush };
  TestOutput(Fails fails, int error) : fails_(fails), error_(error) {}

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return Fail(Fails::AtWrite) ? 0 : n; }
  int_type overflow(int_type c) override { return Fail(Fails::AtWrite) ? traits_type::eof() : c; }
  int sync() override { return Fail(Fails::AtFlush) ? -1 : 0; }

 private:
  bool Fail(Fails when) const {
    if (fails_ != when) return false;
    if (error_ != 0) errno = error_;
    return true;
  }
  Fails fails_;
  int error_;
};

// A failed stream comes back with the reason its own call gave: never 0 ("Success") and never
// what errno held from an earlier call; output fails before input when both do.
TEST(Symbolize, FailuresCarryTheReasonOfTheCallThatFailed) {
  using Fails = TestOutput::Fails;
  const struct {
    const char* name;
    std::optional<int> readError;
    Fails outputFails;
    int writeError;
    StreamFailure expected;
  } cases[] = {
      {"full disk", std::nullopt, Fails::AtWrite, ENOSPC, {StreamSide::Output, ENOSPC}},
      {"write failing without a reason is EIO", std::nullopt, Fails::AtWrite, 0, {StreamSide::Output, EIO}},
      {"flush failing after a stale errno is EIO", std::nullopt, Fails::AtFlush, 0, {StreamSide::Output, EIO}},
      {"read of a folder", EISDIR, Fails::Never, 0, {StreamSide::Input, EISDIR}},
      {"read failing without a reason is EIO", 0, Fails::Never, 0, {StreamSide::Input, EIO}},
      {"a failed flush is told, not the read after it", EISDIR, Fails::AtFlush, ENOSPC, {StreamSide::Output, ENOSPC}},
  };
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(table.modules[0]);
  for (const auto& c : cases) {
    TestInput inBuffer("a 0x1000\n", c.readError);
    TestOutput outBuffer(c.outputFails, c.writeError);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    const std::optional<StreamFailure> failed = Symbolize(in, out, index);
    ASSERT_TRUE(failed.has_value()) << c.name;
    EXPECT_EQ(failed->side, c.expected.side) << c.name;
    EXPECT_EQ(failed->error, c.expected.error) << c.name << ": " << std::strerror(failed->error);
  }
}

}  // namespace
}  // namespace quillhook
