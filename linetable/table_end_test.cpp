// Where a table ends when something follows it, on small files laid out byte by byte: a PE
// header (MakePe), tables, the padding a signing tool writes, the certificate table that data
// directory entry 4 points at, and whatever comes after. Each row says what the certificate
// directory, the readers' table end and the search for a hidden table must find.
#include "linetable/table_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/certificate_table.h"
#include "image/testing/executable_headers.h"
#include "linetable/module_record.h"
#include "linetable/table_writer.h"
#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

using test::Bytes;
using Kind = FollowingData::Kind;
using image::CertificateTable;
using image::FindCertificateTable;

// A table of one module, as the append writes it.
Bytes Table() {
  TableWriter writer;
  writer.StartTable();
  EXPECT_FALSE(WriteModuleRecord(test::MakeMap({{"A", "A.pas", {{10, 0x100}, {11, 0x104}}}}), "Demo.map", "Demo.dpr",
                                 HostVersion::V5, writer));
  writer.FinishTable();
  return writer.ToBytes();
}

const Bytes kTable = Table();
const std::vector<image::test::PeSection> kSections = {{image::test::kPeCode, 0x1000, 0x1000}};
const std::uint64_t kHeaders = image::test::MakePe(kSections).size();
const std::uint64_t kTableEnd = kHeaders + kTable.size();  // of the first table after the headers
constexpr std::uint32_t kCertificateSize = 0x28;

// How a file is laid out after its PE headers.
struct Layout {
  int tables = 1;
  Bytes padding;             // after the last table
  bool signature = true;     // a certificate table after the padding, the directory pointing at it
  Bytes after;               // after all that
  image::test::PeImage image = {};  // its certificate entry is set when `signature` is, unless `entry` is
  std::optional<std::pair<std::uint32_t, std::uint32_t>> entry;  // the directory's offset and size as written
};

Layout L(int tables, Bytes padding, bool signature, Bytes after = {}, image::test::PeImage image = {},
         std::optional<std::pair<std::uint32_t, std::uint32_t>> entry = std::nullopt) {
  return Layout{tables, std::move(padding), signature, std::move(after), image, entry};
}

Bytes Build(const Layout& layout) {
  Bytes body;
  for (int i = 0; i < layout.tables; ++i) body.insert(body.end(), kTable.begin(), kTable.end());
  body.insert(body.end(), layout.padding.begin(), layout.padding.end());
  image::test::PeImage image = layout.image;
  const std::uint64_t headers = image::test::MakePe(kSections, image).size();
  if (layout.signature) {
    image.certificateOffset = static_cast<std::uint32_t>(headers + body.size());
    image.certificateSize = kCertificateSize;
    // WIN_CERTIFICATE: its length, revision 2.0, type PKCS#7 signed data; then the data.
    Bytes certificate = {0x28, 0, 0, 0, 0x00, 0x02, 0x02, 0x00};
    certificate.resize(kCertificateSize, 0xA5);
    body.insert(body.end(), certificate.begin(), certificate.end());
  }
  if (layout.entry) std::tie(image.certificateOffset, image.certificateSize) = *layout.entry;
  body.insert(body.end(), layout.after.begin(), layout.after.end());
  Bytes file = image::test::MakePe(kSections, image);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

FollowingData Signature(std::uint64_t tableEnd, std::uint64_t offset) {
  return {Kind::CodeSignature, tableEnd, offset, kCertificateSize};
}
FollowingData Unknown(std::uint64_t tableEnd, std::uint64_t size) { return {Kind::Unknown, tableEnd, tableEnd, size}; }

struct Case {
  const char* name;
  Layout layout;
  std::optional<CertificateTable> certificates;
  std::optional<TableEnd> end;           // what the readers use
  std::optional<FollowingData> hidden;   // what the search finds when the readers find nothing (it looks
                                         // only then)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Bytes kJunk = {'p', 'a', 't', 'c', 'h', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 1};
const image::test::PeImage kWide{true, 0x140000000};
const image::test::PeImage kFourDirectories = [] {
  image::test::PeImage image;
  image.dataDirectories = 4;
  return image;
}();

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"TableAtTheEndWithoutSignature", L(1, {}, false), std::nullopt, TableEnd{kTableEnd - 8, std::nullopt}, std::nullopt},
      {"SignedWithoutTable", L(0, {}, true), CertificateTable{kHeaders, kCertificateSize}, std::nullopt, std::nullopt},
      {"SignedPe32Plus", L(1, {0, 0, 0}, true, {}, kWide), CertificateTable{kTableEnd + 16 + 3, kCertificateSize},
       TableEnd{kTableEnd + 16 - 8, Signature(kTableEnd + 16, kTableEnd + 16 + 3)}, std::nullopt},
      // The padding must be the signing tool's zero bytes, and no more than 7 of them.
      {"PaddingThatIsNotZero", L(1, {0, 1, 0}, true), CertificateTable{kTableEnd + 3, kCertificateSize}, std::nullopt,
       Unknown(kTableEnd, 3 + kCertificateSize)},
      {"EightBytesOfPadding", L(1, Bytes(8, 0), true), CertificateTable{kTableEnd + 8, kCertificateSize}, std::nullopt,
       Unknown(kTableEnd, 8 + kCertificateSize)},
      // The certificate table must run to the end: bytes after it are unknown, the signature too.
      {"BytesAfterTheSignature", L(1, {}, true, kJunk), CertificateTable{kTableEnd, kCertificateSize}, std::nullopt,
       Unknown(kTableEnd, kCertificateSize + kJunk.size())},
      {"UnknownBytesAfterTheTable", L(1, {}, false, kJunk), std::nullopt, std::nullopt, Unknown(kTableEnd, kJunk.size())},
      // The last table is the one readers use; verify tells that another ends where it begins.
      {"TwoTablesThenSignature", L(2, {0, 0}, true), CertificateTable{kTableEnd + kTable.size() + 2, kCertificateSize},
       TableEnd{kTableEnd + kTable.size() - 8, Signature(kTableEnd + kTable.size(), kTableEnd + kTable.size() + 2)},
       std::nullopt},
      // Directories that point nowhere sound give no certificate table.
      {"DirectoryPastTheEnd", L(1, {}, false, {}, {}, std::pair{0x7FFFFFF0u, 0x10u}), std::nullopt,
       TableEnd{kTableEnd - 8, std::nullopt}, std::nullopt},
      {"DirectoryRunsPastTheEnd", L(1, {}, true, {}, {}, std::pair{static_cast<std::uint32_t>(kTableEnd), kCertificateSize + 1}),
       std::nullopt, std::nullopt, Unknown(kTableEnd, kCertificateSize)},
      {"DirectorySizeWraps", L(1, {}, true, {}, {}, std::pair{static_cast<std::uint32_t>(kTableEnd), 0xFFFFFFF8u}),
       std::nullopt, std::nullopt, Unknown(kTableEnd, kCertificateSize)},
      {"DirectoryOverlapsTheHeaders", L(1, {}, false, {}, {}, std::pair{0x40u, static_cast<std::uint32_t>(kTableEnd - 0x40)}),
       std::nullopt, TableEnd{kTableEnd - 8, std::nullopt}, std::nullopt},
      {"DirectoryOfSizeZero", L(1, {}, true, {}, {}, std::pair{static_cast<std::uint32_t>(kTableEnd), 0u}), std::nullopt,
       std::nullopt, Unknown(kTableEnd, kCertificateSize)},
      {"OnlyFourDataDirectories", L(1, {}, true, {}, kFourDirectories), std::nullopt, std::nullopt,
       Unknown(kTableEnd, kCertificateSize)},
  };
  for (int padding = 0; padding <= 7; ++padding) {
    const std::uint64_t offset = kTableEnd + padding;
    static const char* const kNames[] = {"SignatureRightAfterTheTable", "SignatureAfter1PaddingByte",
                                         "SignatureAfter2PaddingBytes", "SignatureAfter3PaddingBytes",
                                         "SignatureAfter4PaddingBytes", "SignatureAfter5PaddingBytes",
                                         "SignatureAfter6PaddingBytes", "SignatureAfter7PaddingBytes"};
    cases.push_back({kNames[padding], L(1, Bytes(padding, 0), true), CertificateTable{offset, kCertificateSize},
                     TableEnd{kTableEnd - 8, Signature(kTableEnd, offset)}, std::nullopt});
  }
  return cases;
}

class TableEndCase : public ::testing::TestWithParam<Case> {};

TEST_P(TableEndCase, FindsWhatFollowsTheTable) {
  const Case& c = GetParam();
  const Bytes file = Build(c.layout);
  EXPECT_EQ(FindCertificateTable(file), c.certificates);
  const std::optional<TableEnd> end = FindTableEnd(file);
  ASSERT_EQ(end.has_value(), c.end.has_value());
  if (end) {
    EXPECT_EQ(end->trailerAt, c.end->trailerAt);
    EXPECT_EQ(end->followedBy, c.end->followedBy);
    // The readers read the table there, and say what follows it.
    const std::optional<LineTable> table = DecodeLineTable(file);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->blockOffset + table->totalSize, c.end->trailerAt);
    EXPECT_EQ(table->followedBy, c.end->followedBy);
    ASSERT_EQ(table->modules.size(), 1u);
    EXPECT_EQ(table->modules[0].sections.at(0).entries.size(), 2u);
  } else {
    EXPECT_FALSE(DecodeLineTable(file));
    EXPECT_EQ(FindHiddenTable(file), c.hidden);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TableEndCase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the last kHiddenTableSearch bytes are searched, so that a file without a table costs a
// read of its tail, not of the whole file.
TEST(HiddenTable, IsLookedForOnlyNearTheEnd) {
  Bytes file = Build(L(1, {}, false));
  const std::uint64_t magicAt = file.size() - 4;
  file.resize(magicAt + kHiddenTableSearch, 0xEE);  // the magic's first byte is the first searched
  EXPECT_EQ(FindHiddenTable(file), Unknown(magicAt + 4, kHiddenTableSearch - 4));
  file.push_back(0xEE);
  EXPECT_EQ(FindHiddenTable(file), std::nullopt);
}

// A magic among the trailing bytes is a trailer only when its total size fits a table before it.
TEST(HiddenTable, NeedsATotalSizeThatFitsATable) {
  Bytes file = Build(L(1, {}, false));
  const std::uint64_t tableEnd = file.size();
  for (const std::uint32_t totalSize : {std::uint32_t{kLeadingFillerSize - 1}, static_cast<std::uint32_t>(tableEnd + 1)}) {
    Bytes patched = file;
    for (int i = 0; i < 4; ++i) patched.push_back(static_cast<unsigned char>(totalSize >> (8 * i)));
    patched.insert(patched.end(), {0x7B, 0xC2, 0x04, 0x00, 'x'});
    EXPECT_EQ(FindHiddenTable(patched), Unknown(tableEnd, 9)) << totalSize;
  }
}

// Every file cut short after the headers or within the signature: the cut leaves the certificate
// directory pointing past the end, so nothing follows a table, and no read goes past the bytes.
TEST(TableEnd, CutShortFilesReadNothingPastTheirEnd) {
  const Bytes file = Build(L(1, {0, 0, 0}, true));
  for (std::size_t size = 0; size <= file.size(); ++size) {
    if (size == kHeaders + 64) size = kTableEnd - 16;  // the filler in between tells nothing new
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const std::optional<TableEnd> end = FindTableEnd(cut);
    if (size == kTableEnd) {
      ASSERT_TRUE(end) << size;
      EXPECT_FALSE(end->followedBy);
    } else if (size == file.size()) {
      ASSERT_TRUE(end);
      EXPECT_TRUE(end->followedBy);
    } else {
      EXPECT_FALSE(end) << size;
    }
    (void)FindHiddenTable(cut);
  }
}

}  // namespace
}  // namespace linetable
