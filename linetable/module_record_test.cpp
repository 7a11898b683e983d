/*
 * Checks that the line-number part of a map becomes the right module record, and that a map with a
 * problem leaves the writer unchanged. ReadRecord scans the whole text and then has
 * ExpectSameInBlocks repeat the scan from a file at several block sizes, so one call exercises
 * both entry points. ReadTable instead frames the record as a complete table and decodes it, for
 * tests that look at sections and entries rather than bytes. Parameterised cases hold the refused
 * layouts and the field conversions, and the closing tests sweep single-byte changes, truncations
 * and real maps.
 */
#include "linetable/module_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "linetable/map_scan.h"
#include "linetable/testing/map_files.h"

namespace linetable {
namespace {

using test::Bytes;
using test::MakeMap;
using test::MapEntryText;
using test::TempFolder;

// HostVersion::V5, the default in these tests, ends the line-number part at this marker.
// V5WithOnlyTheV3Marker shows that the other version's marker does not do for it.
const std::string kEnd = "Bound resource files\r\n";

// The module record that `map` gives, or the problem it has (then the writer must be untouched).
struct Outcome {
  // Unset when the record was written. `record` then holds the bytes of that module alone, without
  // those of the module written before it.
  std::optional<MapProblem> problem;
  Bytes record;
};

// Block sizes at which lines, entries, section headers and end markers straddle two blocks,
// down to blocks that must grow to hold one line.
constexpr std::size_t kBlockSizes[] = {1, 7, 20, 21, 64, 4096};

// Writes the record of `map` into a writer that already holds a module; the bytes written,
// or nullopt when the map was refused (and then the writer must be untouched).
template <class Write>
std::optional<Bytes> RecordAfterAnother(Write write) {
  TableWriter writer;
  writer.BeginModule("Before.dpr");  // something already there, which a warning must leave alone
  writer.EndModule();
  // The end of the first module: a refused map must bring the writer back to this size, and a
  // written record is cut out of the bytes from here on.
  const std::uint64_t before = writer.size();
  const bool written = write(writer);
  const Bytes bytes = writer.ToBytes();
  if (!written) {
    EXPECT_EQ(writer.size(), before) << "a map with a warning left bytes in the table";
    return std::nullopt;
  }
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end());
}

// The map read from a file a block at a time gives the record the whole map gives, or is
// refused where the whole map has a problem (`record` nullopt).
void ExpectSameInBlocks(std::string_view map, HostVersion version, const std::optional<Bytes>& record) {
  TempFolder dir;
  test::WriteBytes(dir.Path("Demo.map"), std::string(map));
  for (std::size_t blockSize : kBlockSizes) {
    // Opened anew for each block size, so that each pass starts at the first byte of the map.
    const platform::InputFile file = platform::InputFile::Open(dir.Path("Demo.map"));
    platform::BlockReader reader(file, blockSize);
    const std::optional<Bytes> inBlocks = RecordAfterAnother([&](TableWriter& writer) {
      return WriteModuleRecordInBlocks(reader, file.size(), "Demo.dpr", version, writer);
    });
    // Comparing the optionals covers both outcomes: a refusal has to meet nullopt, and a record
    // has to match byte for byte.
    EXPECT_EQ(inBlocks, record) << "in blocks of " << blockSize << " bytes";
  }
}

// Scans `map` whole, then in blocks, and returns what the whole scan gave. A
// platform::ConversionError still reaches the caller, but only after the block scan has been
// compared too.
Outcome ReadRecord(std::string_view map, HostVersion version = HostVersion::V5) {
  Outcome outcome;
  std::optional<Bytes> record;
  try {
    record = RecordAfterAnother([&](TableWriter& writer) {
      outcome.problem = WriteModuleRecord(map, "Demo.map", "Demo.dpr", version, writer);
      return !outcome.problem;
    });
  } catch (const platform::ConversionError&) {
    // The block scan is expected to answer a bad field by returning false, not by throwing, so it
    // is compared with a refusal before the error goes on.
    ExpectSameInBlocks(map, version, std::nullopt);
    throw;
  }
  ExpectSameInBlocks(map, version, record);
  if (record) outcome.record = *record;
  return outcome;
}

// The whole table that `map` gives, decoded.
LineTable ReadTable(std::string_view map) {
  // DecodeLineTable is given a complete table, so the record goes between StartTable and
  // FinishTable. RecordAfterAnother leaves both out because it compares bare module bytes.
  TableWriter writer;
  writer.StartTable();
  EXPECT_EQ(WriteModuleRecord(map, "Demo.map", "Demo.dpr", HostVersion::V5, writer), std::nullopt);
  writer.FinishTable();
  std::optional<LineTable> table = DecodeLineTable(writer.ToBytes());
  EXPECT_TRUE(table.has_value());
  // A failed decode is already reported by the check above. The empty table lets the caller's own
  // size checks fail instead of dereferencing an empty optional.
  return table.value_or(LineTable{});
}

// Covers each form of delta code in one section, so a change to the encoding shows up as a byte
// difference here.
TEST(ModuleRecord, WorkedExampleGivesTheDocumentedBytes) {
  const std::string map = MakeMap({{"Unit1", "Unit1.pas",
                                    {{28, 0x44F24}, {29, 0x44F40}, {30, 0x44F48}, {31, 0x44F4D},
                                     {35, 0x44F56}, {36, 0x45100}, {20, 0x45110}}}});
  // The size 34 is 10 bytes of section name, 2 of first line, 4 of first address, 4 of count and
  // 14 of delta codes (1+1+1+3+3+5); the module name and the filler are not in it. In the short
  // form, 0x5C is 0x40 for one line plus 0x1C for 28 bytes. In the long address form, 426 is
  // 0x1AA: its high part 1 joins the line step in 0x41 and its low byte 0xAA follows.
  Bytes expected = {
      0x08, 'D', 'e', 'm', 'o', '.', 'd', 'p', 'r',  // module name
      34, 0, 0, 0,                                   // module size M: the one section record
      0x09, 'U', 'n', 'i', 't', '1', '.', 'p', 'a', 's',  // section name
      0x1C, 0x00,                                    // first line 28
      0x24, 0x4F, 0x04, 0x00,                        // first address 44F24
      0x06, 0x00, 0x00, 0x00,                        // count of delta codes
      0x5C,                                          // +1 line, +28: short
      0x48,                                          // +1, +8
      0x45,                                          // +1, +5
      0xFE, 0x04, 0x09,                              // +4, +9: long line
      0xFD, 0x41, 0xAA,                              // +1, +426: long address
      0xFF, 0xF0, 0xFF, 0x10, 0x00,                  // -16 (65,520), +16: full
  };
  // Seven entries make six codes, since the first entry is stored in full, so 240 zero bytes
  // follow the section.
  expected.resize(expected.size() + 6 * 40, 0);  // module filler, 40 bytes per delta code
  const Outcome outcome = ReadRecord(map);
  // gtest evaluates the streamed text only when the check fails, which is when `problem` holds a
  // value to dereference.
  EXPECT_FALSE(outcome.problem) << DescribeLocation(*outcome.problem);
  EXPECT_EQ(outcome.record, expected);
}

// Empty sections stand first, between and last, so that dropping one must neither leave a stray
// record nor disturb the entry count of the section before or after it.
TEST(ModuleRecord, SectionsWithoutEntriesAreLeftOutAndEachKeepsItsOwnCount) {
  std::string map = MakeMap({{"Empty1", "Empty1.pas", {}},
                             {"A", "A.pas", {{1, 0x10}, {2, 0x20}, {3, 0x30}}},
                             {"Empty2", "Empty2.pas", {}},
                             {"B", "B.pas", {{7, 0x40}}},
                             {"Empty3", "Empty3.pas", {}}});
  const LineTable table = ReadTable(map);
  ASSERT_EQ(table.modules.size(), 1u);
  const auto& sections = table.modules[0].sections;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].fileName, "A.pas");
  EXPECT_EQ(sections[0].entries.size(), 3u);
  EXPECT_EQ(sections[1].fileName, "B.pas");
  ASSERT_EQ(sections[1].entries.size(), 1u);
  EXPECT_EQ(sections[1].entries[0].line, 7);
}

// A backslash, a slash and a drive colon each end the folder part, and the letter case of the name
// is kept.
TEST(ModuleRecord, SectionNameIsTheFileNamePartWhateverTheSeparator) {
  // 300 characters are more than one length byte can count, so only the first 255 are expected
  // back.
  const std::string longName(300, 'n');
  const LineTable table = ReadTable(MakeMap({{"U1", "C:\\Src\\Unit1.pas", {{1, 1}}},
                                             {"U2", "src/lib/unit2.pas", {{1, 1}}},
                                             {"U3", "D:Unit3.pas", {{1, 1}}},
                                             {"U4", "unzip\\ZIPTYPES.PAS", {{1, 1}}},
                                             {"U5", longName, {{1, 1}}}}));
  ASSERT_EQ(table.modules.size(), 1u);
  const auto& sections = table.modules[0].sections;
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections[0].fileName, "Unit1.pas");
  EXPECT_EQ(sections[1].fileName, "unit2.pas");
  EXPECT_EQ(sections[2].fileName, "Unit3.pas");
  EXPECT_EQ(sections[3].fileName, "ZIPTYPES.PAS");
  EXPECT_EQ(sections[4].fileName, longName.substr(0, 255)) << "a long name is cut to its length byte";
}

// Lines wrap to 16 bits: 70000 is read back as 4464 and 69999 as 4463. Address steps are taken
// between neighbouring map entries and also wrap, so 0x1000 to 0x11000 adds 0. The next step,
// 0x11000 to 0x11004, adds 4 to the decoded 0x1000 and gives 0x1004, so the lost 65,536 is not
// made up later.
TEST(ModuleRecord, LinesAndAddressesKeepTheDocumentedSixteenBitBehaviour) {
  const LineTable table = ReadTable(MakeMap({{"U", "U.pas",
                                              {{70000, 0x1000},           // above 65,535: low 16 bits
                                               {70000, 0x1000, 2},        // same offset in segment 2
                                               {69999, 0x11000},          // one below, 65,536 further
                                               {10, 0x11004}}}}));
  const auto& entries = table.modules.at(0).sections.at(0).entries;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].line, 70000 & 0xFFFF);
  EXPECT_EQ(entries[1].address, 0x1000u);
  EXPECT_EQ(entries[2].line, 69999 & 0xFFFF);
  EXPECT_EQ(entries[2].address, 0x1000u) << "a step of exactly 65,536 is stored as 0";
  EXPECT_EQ(entries[3].line, 10);
  EXPECT_EQ(entries[3].address, 0x1004u);
}

struct WarningCase {
  const char* name;
  std::string map;
  MapWarning warning;
  std::uint64_t line;  // the map line the problem names; 0 for the whole map
  // Comes last and has a default, so only a case for another version needs to give it.
  HostVersion version = HostVersion::V5;
};

// Ends its own line but leaves out the empty line that must follow. The cases add that line
// themselves, or leave it out to provoke the warning.
const std::string kHeader = "Line numbers for Demo(Demo.dpr) segment .text\r\n";
// Two 20-character entries side by side with no line break, so that each case can choose how the
// line ends.
const std::string kEntries = MapEntryText(28, 0x44F24) + MapEntryText(29, 0x44F40);

class MapWarnings : public ::testing::TestWithParam<WarningCase> {};

// Going through ReadRecord also checks that the block scan refuses the same map and that neither
// scan leaves bytes behind in the writer.
TEST_P(MapWarnings, EarnTheirWarningOnTheirLineAndWriteNothing) {
  const Outcome outcome = ReadRecord(GetParam().map, GetParam().version);
  ASSERT_TRUE(outcome.problem);
  EXPECT_EQ(outcome.problem->warning, GetParam().warning);
  EXPECT_EQ(outcome.problem->line, GetParam().line) << outcome.problem->detail;
  EXPECT_EQ(outcome.problem->map, "Demo.map");
  EXPECT_FALSE(outcome.problem->detail.empty());
}

// Drops each carriage return, which turns CR LF line ends into bare line feeds.
std::string WithLfOnly(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, MapWarnings,
    ::testing::Values(
        WarningCase{"EmptyMap", "", MapWarning::NotDetailed, 0},
        WarningCase{"NoLineNumbers", "Publics by Value\r\nBound resource files\r\n", MapWarning::NotDetailed, 0},
        WarningCase{"LineNumbersInOtherCase", "line numbers for Demo(Demo.dpr)\r\n\r\n" + kEnd,
                    MapWarning::NotDetailed, 0},
        WarningCase{"NoEndMarker", kHeader + "\r\n" + kEntries + "\r\n\r\n", MapWarning::Corrupted, 1},
        WarningCase{"EndMarkerOnlyBeforeTheLineNumbers",
                    "Bound resource files\r\n" + kHeader + "\r\n" + kEntries + "\r\n", MapWarning::Corrupted, 2},
        WarningCase{"V5WithOnlyTheV3Marker", kHeader + "\r\n" + kEntries + "\r\nProgram entry point at\r\n",
                    MapWarning::Corrupted, 1},
        WarningCase{"V3WithOnlyTheV5Marker", MakeMap({{"U", "U.pas", {{1, 1}}}}, "Bound resource files"),
                    MapWarning::Corrupted, 14, HostVersion::V3},
        WarningCase{"HeaderWithoutOpenParenthesis",
                    "Line numbers for Demo Demo.dpr) segment\r\n\r\n" + kEntries + "\r\n" + kEnd,
                    MapWarning::Corrupted, 1},
        WarningCase{"HeaderWithoutCloseParenthesis",
                    "Line numbers for Demo(Demo.dpr segment\r\n\r\n" + kEntries + "\r\n" + kEnd,
                    MapWarning::Corrupted, 1},
        WarningCase{"HeaderWithoutLineBreak", "Line numbers for Demo(Demo.dpr)" + kEnd,
                    MapWarning::Corrupted, 1},
        WarningCase{"HeaderWithoutEmptyLineBelow", kHeader + kEntries + "\r\n" + kEnd,
                    MapWarning::Corrupted, 2},
        WarningCase{"HeaderLastBeforeEndMarker", kHeader + kEnd, MapWarning::Corrupted, 2},
        WarningCase{"EntriesLineWithPartOfAnEntry",
                    kHeader + "\r\n" + kEntries + "    30\r\n" + kEnd, MapWarning::Corrupted, 3},
        WarningCase{"EntriesLineWithTrailingBlank",
                    kHeader + "\r\n" + kEntries + " \r\n" + kEnd, MapWarning::Corrupted, 3},
        WarningCase{"EntriesLineEndingInLfAlone",
                    kHeader + "\r\n" + kEntries + "\n" + kEntries + "\r\n" + kEnd, MapWarning::Corrupted, 3},
        WarningCase{"EveryLineEndingInLfAlone", WithLfOnly(MakeMap({{"U", "U.pas", {{1, 1}, {2, 2}}}})),
                    MapWarning::Corrupted, 10},
        WarningCase{"CarriageReturnWithoutLineFeed",
                    kHeader + "\r\n" + kEntries + "\r\n\r" + kEntries + "\r\n" + kEnd, MapWarning::Corrupted, 4},
        WarningCase{"LastLineWithoutLineBreak", kHeader + "\r\n" + kEntries + kEnd, MapWarning::Corrupted, 3},
        WarningCase{"OtherTextInThePart",
                    kHeader + "\r\n" + kEntries + "\r\nSomething else\r\n" + kEnd, MapWarning::Corrupted, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Either `message` is set and the conversion must fail with exactly that text, or it is empty and
// `line` and `address` are what the decoded entry must hold.
struct FieldCase {
  const char* name;
  std::string entry;     // the second entry of the line
  std::string message;   // empty: the entry is read
  std::uint16_t line = 0;
  std::uint32_t address = 0;
};

class EntryFields : public ::testing::TestWithParam<FieldCase> {};

// The first entry is well formed, so the fault or the value under test belongs to entry 2, and the
// message has to count entries from 1.
TEST_P(EntryFields, ReadAsTheHostReadsNumbers) {
  const FieldCase& c = GetParam();
  // Lines 1 to 4 before the entries line, so the entries stand on line 5.
  const std::string map = "Detailed map\r\n\r\n" + kHeader + "\r\n" + MapEntryText(28, 0x6BB00) + c.entry +
                          "\r\n" + kEnd;
  if (!c.message.empty()) {
    try {
      // ReadRecord rethrows the error, so the next line is reached only if the field was wrongly
      // accepted.
      ReadRecord(map);
      ADD_FAILURE() << "no conversion error";
    } catch (const platform::ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    return;
  }
  // The accepted fields are checked after decoding, so the expected values are those that survive
  // storage, with the line cut to 16 bits.
  TableWriter writer;
  writer.StartTable();
  ASSERT_EQ(WriteModuleRecord(map, "Demo.map", "Demo.dpr", HostVersion::V5, writer), std::nullopt);
  writer.FinishTable();
  const auto table = DecodeLineTable(writer.ToBytes());
  ASSERT_TRUE(table);
  const auto& entries = table->modules.at(0).sections.at(0).entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].line, c.line);
  EXPECT_EQ(entries[1].address, c.address);
}

// An entry is six characters of line number, a blank, the segment, a colon and eight of address;
// messages quote the field with its blanks. Blanks may surround an address, but a line number may
// only have them in front. A sign is accepted: -1 is stored as 65535, and 123456 as 57920. In
// AddressWithControlByte the literal is split after \x01 because a hex escape would otherwise take
// in the digits 98; the message shows that byte as an escape.
INSTANTIATE_TEST_SUITE_P(
    Conversion, EntryFields,
    ::testing::Values(
        FieldCase{"AddressNotHex", "    29 0001:0006GB98",
                  R"(Demo.map:5: entry 2: address "0006GB98" is not hexadecimal)"},
        FieldCase{"AddressWithInnerBlank", "    29 0001:0006 B98",
                  R"(Demo.map:5: entry 2: address "0006 B98" is not hexadecimal)"},
        FieldCase{"AddressBlank", "    29 0001:        ",
                  R"(Demo.map:5: entry 2: address "        " is not hexadecimal)"},
        FieldCase{"AddressWithControlByte", std::string("    29 0001:0006B\x01") + "98",
                  R"(Demo.map:5: entry 2: address "0006B\x0198" is not hexadecimal)"},
        FieldCase{"LineNotDecimal", "    x9 0001:0006BB98",
                  R"(Demo.map:5: entry 2: line number "    x9" is not a decimal number)"},
        FieldCase{"LineWithTrailingBlank", "   29  0001:0006BB98",
                  R"(Demo.map:5: entry 2: line number "   29 " is not a decimal number)"},
        FieldCase{"LineBlank", "       0001:0006BB98",
                  R"(Demo.map:5: entry 2: line number "      " is not a decimal number)"},
        FieldCase{"LineSignOnly", "     - 0001:0006BB98",
                  R"(Demo.map:5: entry 2: line number "     -" is not a decimal number)"},
        FieldCase{"AddressPaddedWithBlanks", "    29 0001:  6bb98 ", "", 29, 0x6BB98},
        FieldCase{"LineWithPlusSign", "   +29 0001:0006BB98", "", 29, 0x6BB98},
        FieldCase{"LineNegative", "    -1 0001:0006BB98", "", 65535, 0x6BB98},
        FieldCase{"LineWithoutBlanks", "123456 0001:0006BB98", "", 123456 & 0xFFFF, 0x6BB98}),
    [](const auto& info) { return std::string(info.param.name); });

// The conversion error keeps where the text stands and what it is, apart from its message.
TEST(ConversionErrors, KeepTheMapLineFieldAndText) {
  // Here the error's accessors are checked, so code that reads them does not depend on how the
  // message is worded.
  struct Case {
    const char* name;
    std::string entry;  // the second entry of the line, on line 5
    const char* field;
    // The raw field, leading blanks included, as it stands in the map.
    const char* found;
  };
  const Case cases[] = {
      {"AddressNotHex", "    29 0001:0006GB98", "entry 2: address", "0006GB98"},
      {"LineNotDecimal", "    x9 0001:0006BB98", "entry 2: line number", "    x9"},
  };
  for (const Case& c : cases) {
    const std::string map = "Detailed map\r\n\r\n" + kHeader + "\r\n" + MapEntryText(28, 0x6BB00) + c.entry +
                            "\r\n" + kEnd;
    try {
      ReadRecord(map);
      ADD_FAILURE() << c.name << ": no conversion error";
    } catch (const platform::ConversionError& e) {
      EXPECT_EQ(e.file(), "Demo.map") << c.name;
      EXPECT_EQ(e.line(), 5u) << c.name;
      EXPECT_EQ(e.field(), c.field) << c.name;
      EXPECT_EQ(e.found(), c.found) << c.name;
    }
  }
}

// The field readers that take a field as one word give what the general readers give, for
// well-formed fields and for every field that differs from one of them in any one byte.
TEST(EntryFieldReaders, AgreeWithTheGeneralReaders) {
  // Pairs a fast reader with the general one that defines the right answer. The general reader is
  // told the field length; the fast one has it built in.
  struct Reader {
    const char* name;
    std::size_t offset;  // of the field in its entry
    std::size_t length;
    bool (*fast)(const char*, std::uint32_t&);
    bool (*general)(const char*, std::size_t, std::uint32_t&);
    std::vector<std::string> fields;
  };
  // The lists mix accepted and refused fields, so the sweep starts from both sides of the boundary
  // between them.
  const Reader readers[] = {
      {"line", 0, scan_detail::kLineField, scan_detail::ParseLineField, scan_detail::ParseDecimalSlow,
       {"    28", "123456", "     0", "000009", " 12 34", "   +29", "    -1", "      ", "9     "}},
      {"address", scan_detail::kAddressColumn, scan_detail::kAddressField, scan_detail::ParseAddressField,
       scan_detail::ParseHexSlow, {"0006BB98", "FFFFFFFF", "00000000", "abcdefAB", "9aF0e1D2", "  6bb98 ", "1234567G"}},
  };
  for (const Reader& reader : readers) {
    for (const std::string& field : reader.fields) {
      // The field is placed inside a whole entry, so a line reader that loads more bytes than the
      // field has still finds entry bytes there.
      std::string entry = MapEntryText(1, 0);
      ASSERT_EQ(entry.size(), scan_detail::kEntryLength);
      entry.replace(reader.offset, reader.length, field);
      // One round more than there are positions: the last leaves the field unchanged. A
      // six-character field thus gets 6 * 256 + 1 = 1537 comparisons.
      for (std::size_t at = 0; at <= reader.length; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string changed = entry;
          if (at < reader.length) changed[reader.offset + at] = static_cast<char>(byte);
          // The two start values differ, so a reader that reports success without storing a number
          // is caught by the comparison below.
          std::uint32_t fast = 0xDEAD;
          std::uint32_t general = 0xBEEF;
          const char* p = changed.data() + reader.offset;
          const bool fastRead = reader.fast(p, fast);
          ASSERT_EQ(fastRead, reader.general(p, reader.length, general))
              << reader.name << " \"" << changed.substr(reader.offset, reader.length) << "\"";
          // The numbers are compared only when the field was read; after a refusal nothing is
          // required of the output.
          if (fastRead) {
            ASSERT_EQ(fast, general) << reader.name << " \"" << changed.substr(reader.offset, reader.length) << "\"";
          }
          if (at == reader.length) break;  // the unchanged field once
        }
      }
    }
  }
}

// Every prefix of a map, in a buffer of exactly its size (so a read past it is caught by the
// sanitizer build), and every prefix of its line-number part followed by the end marker.
TEST(ModuleRecord, TruncatedMapsNeverReadPastTheirEnd) {
  const std::string map = MakeMap({{"Unit1", "C:\\Src\\Unit1.pas", {{28, 0x44F24}, {29, 0x44F40}, {35, 0x44F56},
                                                                   {36, 0x45100}, {20, 0x45110}}},
                                   {"Empty", "Empty.pas", {}},
                                   {"Unit2", "Unit2.pas", {{1, 0x100}, {2, 0x104}}}});
  const std::size_t partStart = map.find("Line numbers for ");
  const std::size_t partEnd = map.find("Bound resource files");
  for (std::size_t length = 0; length <= map.size(); ++length) {
    // Exactly `length` bytes with no terminating zero, unlike the string's own buffer, where a
    // read one byte too far would go unnoticed.
    auto exact = std::make_unique<char[]>(length);
    map.copy(exact.get(), length);
    const Outcome whole = ReadRecord(std::string_view(exact.get(), length));
    // Whatever follows the end marker is never read.
    EXPECT_EQ(whole.problem.has_value(), length < partEnd + std::string_view("Bound resource files").size())
        << length;

    // A shorter prefix lacks the full header phrase, which would earn NotDetailed rather than the
    // Corrupted expected below. Beyond partEnd the prefix would already hold part of the marker.
    if (length < partStart + std::string_view("Line numbers for ").size() || length > partEnd) continue;
    const std::string cut = map.substr(0, length) + kEnd;
    auto exactCut = std::make_unique<char[]>(cut.size());
    cut.copy(exactCut.get(), cut.size());
    const std::string_view view(exactCut.get(), cut.size());
    const Outcome part = ReadRecord(view);
    // Either outcome is allowed, because a cut between two sections can leave a well-formed part.
    // What matters is that a refusal is Corrupted and an accepted part decodes.
    if (part.problem) {
      EXPECT_EQ(part.problem->warning, MapWarning::Corrupted) << length;
    } else {
      ReadTable(view);  // whatever was read must make a table that reads back
    }
  }
}

// The real maps give the same record whether read whole or in blocks of any size.
TEST(ModuleRecord, RealMapsGiveTheSameRecordInBlocks) {
  for (const char* name : {"bratpidd_Project1.map", "jason_Project1.map", "small.map", "thehoudini_Project1_v1.map",
                           "wirlsawyer_BCB_segments_only_Project1.map"}) {
    SCOPED_TRACE(name);
    const std::string map = test::ReadBytes(std::string("testdata/") + name);
    // An empty map would be refused by both scans, and they would agree without having tested
    // anything.
    ASSERT_FALSE(map.empty());
    // The result is dropped on purpose: the comparison over all block sizes happens inside
    // ReadRecord, and it holds for refused maps as well.
    ReadRecord(map);
  }
}

}  // namespace
}  // namespace linetable
