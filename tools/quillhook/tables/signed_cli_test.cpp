// quillhook on an executable signed after the append, as a build server signs it: a PE program
// with its table, signed by osslsigncode with a throw-away key and certificate made for the
// test. The readers read the table through the signature and say once where the signature
// lies; append refuses and leaves the file byte for byte; and the signature still verifies after
// every command has run, as none of them writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/testing/executable_headers.h"
#include "tools/quillhook/testing/cli_fixture.h"
#include "crashinfo/testing/json_check.h"

namespace quillhook::test {
namespace {

namespace fs = std::filesystem;

std::string Hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Runs a tool (openssl, osslsigncode) in `dir`; a failure fails the test.
void RunTool(const fs::path& dir, const std::vector<std::string>& argv) {
  ProgramRun run(argv);
  run.folder = dir;
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitCode, 0) << result;
}

// Signs `in` into `out` in `dir`, with a key and a certificate made there for it alone.
void Sign(const fs::path& dir, const std::string& in, const std::string& out) {
  RunTool(dir, {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=Quillhook test"});
  RunTool(dir, {"osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-in", in, "-out", out});
}

bool SignatureVerifies(const fs::path& dir, const std::string& file) {
  ProgramRun run({"osslsigncode", "verify", "-CAfile", "cert.pem", "-in", file});
  run.folder = dir;
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.exitCode, 0) << result;
  return result.exitCode == 0;
}

// A PE program whose code section holds the maps' addresses, without a table; its size.
std::size_t WriteProgram(const fs::path& path) {
  const std::vector<unsigned char> pe = image::test::MakePe({{image::test::kPeCode, 0x46000, 0x46000}});
  WriteBytes(path, std::string(pe.begin(), pe.end()));
  return pe.size();
}

class SignedExe : public QuillhookCli {
 protected:
  void SetUp() override {
    QuillhookCli::SetUp();
    WriteProgram(dir_ / "Demo.exe");
    Prepare(Exe::Appended);
    tableEnd_ = fs::file_size(dir_ / "Demo.exe");
    Sign(dir_, "Demo.exe", "Signed.exe");
    ASSERT_FALSE(HasFatalFailure());
    fs::rename(dir_ / "Signed.exe", dir_ / "Demo.exe");
    signed_ = ReadBytes(dir_ / "Demo.exe");
    ASSERT_GT(signed_.size(), tableEnd_) << "the signature is missing";
    ASSERT_TRUE(SignatureVerifies());
  }

  bool SignatureVerifies() { return test::SignatureVerifies(dir_, "Demo.exe"); }

  // What the readers say on standard error, once: the signing tool pads the file to a multiple
  // of 8, then the certificate table runs to the end.
  std::string Note() const {
    const std::uint64_t signature = (tableEnd_ + 7) / 8 * 8;
    return "quillhook: Demo.exe: the line table ends at file offset " + Hex(tableEnd_) +
           " and is followed by a code signature: a PE certificate table of " + Hex(signed_.size() - signature) +
           " bytes, from file offset " + Hex(signature) + " to the end\n";
  }

  std::uint64_t tableEnd_ = 0;
  std::string signed_;
};

TEST_F(SignedExe, VerifyFindsTheTableFreshAndSaysWhereTheSignatureIs) {
  const ProgramResult result = Run({"verify", "Demo.exe", "--dll", "Tools.dpr"});
  EXPECT_EQ(result.exitCode, 0) << result;
  EXPECT_EQ(result.out, "Demo.exe: the line table is what the maps give now (Demo.map, Tools.map)\n");
  EXPECT_EQ(result.err, Note());

  const ProgramResult json = Run({"verify", "Demo.exe", "--dll", "Tools.dpr", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json;
  const auto members = crashinfo::test::ParseJsonObject(json.out);
  ASSERT_TRUE(members) << json.out;
  EXPECT_EQ(members->at("kind"), "fresh");
  const std::uint64_t signature = (tableEnd_ + 7) / 8 * 8;
  EXPECT_EQ(members->at("followedBy"), "{\"kind\":\"code-signature\",\"tableEnd\":" + std::to_string(tableEnd_) +
                                           ",\"offset\":" + std::to_string(signature) +
                                           ",\"size\":" + std::to_string(signed_.size() - signature) + "}");
  EXPECT_EQ(json.err, Note());
  EXPECT_TRUE(SignatureVerifies());
}

TEST_F(SignedExe, DumpLookupAndSymbolizeReadTheTableAndSaySoOnce) {
  const ProgramResult dump = Run({"dump", "Demo.exe"});
  EXPECT_EQ(dump.exitCode, 0) << dump;
  EXPECT_NE(dump.out.find("module Tools.dpr at 85440: 1 section, 3 entries"), std::string::npos) << dump;
  EXPECT_EQ(dump.err, Note());

  const ProgramResult json = Run({"dump", "Demo.exe", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json;
  const auto members = crashinfo::test::ParseJsonObject(json.out);
  ASSERT_TRUE(members) << json.out;
  EXPECT_NE(members->at("followedBy").find("\"kind\":\"code-signature\""), std::string::npos) << json.out;

  const ProgramResult lookup = Run({"lookup", "Demo.exe", "0001:00044F40", "0x1022"});
  EXPECT_EQ(lookup.exitCode, 1) << lookup;  // 0x1022 is Tools.dpr's, not the program's
  EXPECT_EQ(lookup.out, "0001:00044F40: Demo.dpr Unit1.pas:29\n0x1022: no line information in Demo.dpr\n");
  EXPECT_EQ(lookup.err, Note());

  const ProgramResult symbolized = Run({"symbolize", "Demo.exe"}, "at $00044F56\nat $00045190\n");
  EXPECT_EQ(symbolized.exitCode, 0) << symbolized;
  EXPECT_EQ(symbolized.out, "at $00044F56 (Unit1.pas:35)\nat $00045190 (Demo.dpr:6)\n");
  EXPECT_EQ(symbolized.err, Note());

  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), signed_);
  EXPECT_TRUE(SignatureVerifies());
}

// Appending after the signature would break it: append refuses and changes nothing.
TEST_F(SignedExe, AppendRefusesAndLeavesTheFileByteForByte) {
  const std::uint64_t signature = (tableEnd_ + 7) / 8 * 8;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"append", "Demo.exe", "--dll", "Tools.dpr"},
                                               std::vector<std::string>{"append", "Demo.exe"}}) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quillhook: Demo.exe: is signed (PE certificate table, " + Hex(signed_.size() - signature) +
                              " bytes at file offset " + Hex(signature) +
                              "); nothing appended: the line table must be appended before signing, as bytes after "
                              "the certificate table break the signature\n");
  }
  EXPECT_EQ(ReadBytes(dir_ / "Demo.exe"), signed_);
  EXPECT_TRUE(SignatureVerifies());
}

// Two tables, then the signature: the readers use the last, and verify still finds the other.
TEST(SignedTwice, TwoTablesBeforeTheSignatureAreTwoTables) {
  // Built apart from the fixture: the table is appended twice before signing.
  TempFolder folder;
  const fs::path dir = folder.path();
  for (const char* map : {"Demo.map", "Tools.map"}) fs::copy_file(fs::path(QUILLHOOK_TESTDATA) / map, dir / map);
  const std::size_t program = WriteProgram(dir / "Demo.exe");
  ASSERT_EQ(RunProgram(Quillhook(dir, {"append", "Demo.exe"})).exitCode, 0);
  const std::string once = ReadBytes(dir / "Demo.exe");
  WriteBytes(dir / "Demo.exe", once + once.substr(program));
  Sign(dir, "Demo.exe", "Signed.exe");
  const ProgramResult result = RunProgram(Quillhook(dir, {"verify", "Signed.exe"}));
  EXPECT_EQ(result.exitCode, 2) << result;
  EXPECT_NE(result.err.find("Signed.exe: two line tables: another one ends at file offset " + std::to_string(once.size()) +
                            ", where the last one begins"),
            std::string::npos)
      << result;
}

}  // namespace
}  // namespace quillhook::test
