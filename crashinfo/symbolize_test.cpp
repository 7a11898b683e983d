#include "crashinfo/symbolize.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

#include "linetable/table_writer.h"
#include "crashinfo/address.h"

namespace crashinfo {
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
  const image::CodeSection code{image::CodeSection::Format::Pe, 0, 0x2000};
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

// With AddressRole::Frames, in each run of lines that hold addresses the first address is
// looked up as written and every later one a byte before it (a return address names its call).
TEST(Symbolize, FramesLookUpReturnAddressesAtTheirCalls) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"TraceAfterTheRaisingAddress", "at 0x1010\n  $1010\n  $1020\n",
       "at 0x1010 (Unit1.pas:29)\n  $1010 (Unit1.pas:28)\n  $1020 (Unit1.pas:29)\n"},
      {"LineWithoutAddressStartsANewTrace", "at 0x1010\nEError: text\n  $1010\n  $1020\n",
       "at 0x1010 (Unit1.pas:29)\nEError: text\n  $1010 (Unit1.pas:29)\n  $1020 (Unit1.pas:29)\n"},
      {"LaterAddressOnTheSameLine", "at $1020 called from $1020\n", "at $1020 (Unit1.pas:31) called from $1020 (Unit1.pas:29)\n"},
      {"ReturnAddressZeroStaysZero", "$1010\n$0\n", "$1010 (Unit1.pas:29)\n$0\n"},
  };
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(table.modules[0]);
  for (const Case& c : cases) {
    std::istringstream in(c.in);
    std::ostringstream out;
    IndexResolver resolver(index);
    EXPECT_EQ(Symbolize(in, out, resolver, nullptr, AddressRole::Frames), std::nullopt) << c.name;
    EXPECT_EQ(out.str(), c.out) << c.name;
  }
  // A return address just past the code section still names its call, which lies inside it.
  const image::CodeSection code{image::CodeSection::Format::Pe, 0, 0x1021};
  std::istringstream in("$1010\n$1021\n");
  std::ostringstream out;
  IndexResolver resolver(index);
  EXPECT_EQ(Symbolize(in, out, resolver, &code, AddressRole::Frames), std::nullopt);
  EXPECT_EQ(out.str(), "$1010 (Unit1.pas:29)\n$1021 (Unit1.pas:31)\n");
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
    platform::StreamFailure expected;
  } cases[] = {
      {"full disk", std::nullopt, Fails::AtWrite, ENOSPC, {platform::StreamSide::Output, ENOSPC}},
      {"write failing without a reason is EIO", std::nullopt, Fails::AtWrite, 0, {platform::StreamSide::Output, EIO}},
      {"flush failing after a stale errno is EIO", std::nullopt, Fails::AtFlush, 0, {platform::StreamSide::Output, EIO}},
      {"read of a folder", EISDIR, Fails::Never, 0, {platform::StreamSide::Input, EISDIR}},
      {"read failing without a reason is EIO", 0, Fails::Never, 0, {platform::StreamSide::Input, EIO}},
      {"a failed flush is told, not the read after it", EISDIR, Fails::AtFlush, ENOSPC, {platform::StreamSide::Output, ENOSPC}},
  };
  const linetable::LineTable table = SampleTable();
  const linetable::ModuleIndex index(table.modules[0]);
  for (const auto& c : cases) {
    TestInput inBuffer("a 0x1000\n", c.readError);
    TestOutput outBuffer(c.outputFails, c.writeError);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    const std::optional<platform::StreamFailure> failed = Symbolize(in, out, index);
    ASSERT_TRUE(failed.has_value()) << c.name;
    EXPECT_EQ(failed->side, c.expected.side) << c.name;
    EXPECT_EQ(failed->error, c.expected.error) << c.name << ": " << std::strerror(failed->error);
  }
}

// Input served a few lines at a time: between the chunks it pauses (nothing waits), as a live
// pipe does, so that Symbolize resolves each chunk on its own.
class ChunkedInput : public std::streambuf {
 public:
  ChunkedInput(const std::string& text, std::size_t linesPerChunk) {
    std::size_t lines = 0, start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && ++lines % linesPerChunk == 0) {
        chunks_.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
      }
    }
    if (start < text.size()) chunks_.push_back(text.substr(start));
  }

 protected:
  int_type underflow() override {
    if (next_ == chunks_.size()) return traits_type::eof();
    std::string& chunk = chunks_[next_++];
    setg(chunk.data(), chunk.data(), chunk.data() + chunk.size());
    return traits_type::to_int_type(chunk[0]);
  }
  std::streamsize showmanyc() override { return 0; }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

// A log through the passes over the records and through the index, on a random table of three
// modules (the middle one asked for) with ties, sections out of address order and a file name
// with control bytes: the output must be the same, whichever path answered, and when the path
// changes in the middle of the log.
TEST(Symbolize, ScanPassesAndIndexGiveTheSameOutput) {
  std::mt19937 random(20261216);
  const auto below = [&](std::uint32_t bound) { return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random); };
  for (int round = 0; round < 20; ++round) {
    const std::uint32_t spread = round % 2 ? 0x200 : 0x10000;  // the narrow one makes many ties
    linetable::TableWriter writer;
    writer.StartTable();
    for (const char* name : {"First.dpr", "Mid.dpr", "Last.dpr"}) {
      writer.BeginModule(name);
      const std::uint32_t sections = 1 + below(5);
      for (std::uint32_t s = 0; s < sections; ++s) {
        writer.BeginSection(s == 1 ? "Esc\x1b[31m.pas" : "S" + std::to_string(s) + ".pas");
        for (std::uint32_t e = 1 + below(40); e > 0; --e) writer.AddEntry(s * 100 + e, 0x1000 + below(spread));
      }
      writer.EndModule();
    }
    writer.FinishTable();
    const std::vector<unsigned char> bytes = writer.ToBytes();
    const std::optional<linetable::ModuleRecords> records = linetable::FindModuleRecords(bytes, "mid.DPR");
    ASSERT_TRUE(records && records->moduleIndex == 1u);

    // Lines with no address, one, several (in each form), below every entry, above all of them,
    // outside the code section; LF and CR LF ends, and a last line without one.
    std::string log;
    const image::CodeSection code{image::CodeSection::Format::Pe, 0, 0x1000 + spread - 0x80};
    for (int line = 0; line < 200; ++line) {
      const std::uint32_t kind = below(5);
      if (kind == 0) {
        log += "no address in this line";
      } else {
        for (std::uint32_t n = 1 + below(3); n > 0; --n) {
          const std::uint32_t address = below(4) == 0 ? below(0x1000) : 0x1000 + below(spread + 0x100);
          log += (kind == 1 ? "at 0001:" + Hex8(address) : kind == 2 ? " $" + Hex8(address) : " 0x" + Hex8(address)) + ",";
        }
      }
      log += below(3) == 0 ? "\r\n" : "\n";
    }
    log += "last 0x1010";

    // The reference: the whole table read, its module indexed, the log in one piece.
    const linetable::LineTable table = *linetable::DecodeLineTable(bytes);
    const linetable::ModuleIndex index(table.modules[1]);
    std::ostringstream expected;
    std::istringstream whole(log);
    ASSERT_EQ(Symbolize(whole, expected, index, &code), std::nullopt);
    ASSERT_NE(expected.str().find(".pas:"), std::string::npos) << "round " << round << ": nothing was annotated";
    const struct {
      const char* name;
      CutOver cutOver;
      bool indexedAtEnd;
    } paths[] = {
        {"index from the start", {0, 0}, true},
        {"passes only", {UINT64_MAX, UINT32_MAX}, false},
        {"index after 100 addresses", {100, UINT32_MAX}, true},
        {"index after three passes", {UINT64_MAX, 3}, true},
        {"index once the passes have decoded anything", {UINT64_MAX, UINT32_MAX, 0.0}, true},
    };
    for (const auto& path : paths) {
      for (const std::size_t linesPerChunk : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        TableResolver resolver(*records, path.cutOver);
        ChunkedInput chunks(log, linesPerChunk);
        std::istream in(&chunks);
        std::ostringstream out;
        ASSERT_EQ(Symbolize(in, out, resolver, &code), std::nullopt);
        EXPECT_EQ(out.str(), expected.str()) << path.name << ", chunks of " << linesPerChunk << " lines, round " << round;
        // One chunk of the whole log is a single pass, which never reaches three.
        const bool indexed = path.indexedAtEnd && !(linesPerChunk == 1000 && path.cutOver.addresses == UINT64_MAX);
        EXPECT_EQ(resolver.indexed(), indexed) << path.name << ", chunks of " << linesPerChunk;
      }
    }
  }
}

}  // namespace
}  // namespace crashinfo
