// The launcher's pure pieces: command-line parsing, path decoding, media types, keys and the
// embedded-archive reader (on the test archive, read into memory as the executable holds it).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app_archive.hpp"
#include "cli.hpp"
#include "gate.hpp"
#include "launch_state.hpp"

namespace talven {
namespace {

// Each argument list is parsed directly, checking outcome, the no_browser flag on a run, and
// whether an error message is present.
TEST(CommandLine, ParsesTheNoBrowserOptionAndStopsAtTheFirstNonOption) {
  using Outcome = cli::Parsed::Outcome;
  struct Case {
    std::vector<std::string> args;
    Outcome outcome;
    bool no_browser;
  };
  // One or two dashes are accepted, and "=true" or "=false" may follow; the last repetition wins.
  // Parsing stops at the first non-option, at "--" or at a lone "-", so anything later is ignored.
  // Help also ignores what follows it.
  const Case cases[] = {
      {{}, Outcome::run, false},
      {{"-no-browser"}, Outcome::run, true},
      {{"--no-browser"}, Outcome::run, true},
      {{"-no-browser=true"}, Outcome::run, true},
      {{"--no-browser=false"}, Outcome::run, false},
      {{"-no-browser=true", "--no-browser=false"}, Outcome::run, false},
      {{"-no-browser", "file.json", "-unknown"}, Outcome::run, true},
      {{"--", "-unknown"}, Outcome::run, false},
      {{"-", "-unknown"}, Outcome::run, false},
      {{"-h"}, Outcome::help, false},
      {{"--help"}, Outcome::help, false},
      {{"-help", "-unknown"}, Outcome::help, false},
      {{"-unknown"}, Outcome::error, false},
      {{"-no-browser=yes"}, Outcome::error, false},
      {{"-no-browser="}, Outcome::error, false},
      {{"---no-browser"}, Outcome::error, false},
      {{"-=true"}, Outcome::error, false},
      {{"-h=1"}, Outcome::error, false},
  };
  for (const auto& c : cases) {
    const auto parsed = cli::parse(c.args);
    std::string label = "args:";
    for (const auto& a : c.args) label += " " + a;
    EXPECT_EQ(parsed.outcome, c.outcome) << label;
    if (c.outcome == Outcome::run) {
      EXPECT_EQ(parsed.options.no_browser, c.no_browser) << label;
    }
    // An error message is present exactly when the outcome is error.
    EXPECT_EQ(parsed.error.empty(), c.outcome != Outcome::error) << label;
  }
}

TEST(RequestPaths, DecodesPercentEscapesAndRefusesMalformedOnes) {
  // "%2F" becomes a slash, "+" stays as it is, and "%c3%a0" decodes to the two raw bytes. A
  // truncated or non-hex escape gives nullopt.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/assets/app.css", "/assets/app.css"},
      {"/assets%2Fapp.css", "/assets/app.css"},
      {"/a%20b%c3%a0", "/a b\xc3\xa0"},
      {"/plus+stays", "/plus+stays"},
      {"/%", std::nullopt},
      {"/%4", std::nullopt},
      {"/%zz", std::nullopt},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_path(raw), decoded) << raw;
}

TEST(MediaTypes, TableFirstThenTheSystemRegistryThenBinary) {
  const std::pair<std::string, std::string> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/a/b.js", "text/javascript; charset=utf-8"},
      {"/a/b.css", "text/css; charset=utf-8"},
      {"/a/b.json", "application/json; charset=utf-8"},
      {"/a/b.svg", "image/svg+xml"},
      {"/a/b.jpg", "image/jpeg"},
      {"/a/b.png", "image/png"},
      // Upper case misses the table; the registry is case-insensitive.
      {"/a/LEGACY.JS", "text/javascript; charset=utf-8"},
      {"/a/b.PNG", "image/png"},
      {"/a/b.pdf", "application/pdf"},
      {"/a/b.Docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"/a/b.txt", "text/plain; charset=utf-8"},
      {"/a/b.talvenx", "application/octet-stream"},
      {"/a/LEGGIMI", "application/octet-stream"},
      {"/a.d/senza", "application/octet-stream"},
      {"/a/b.", "application/octet-stream"},
  };
  // media_type decides from the path alone; the cases cover the fixed table, the system registry,
  // and the fallback to binary.
  for (const auto& [path, type] : cases) EXPECT_EQ(media_type(path), type) << path;
}

TEST(Keys, AreSixtyFourLowerCaseHexCharactersAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string key = random_key();
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{64}"))) << key;
    // insert's second is false for a key already seen, so any repeat among the 100 fails.
    EXPECT_TRUE(seen.insert(key).second);
  }
}

// Reads the whole file; memcpy moves the chars into std::byte, which is a distinct type.
std::vector<std::byte> read_bytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chars{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// Reads until read returns 0 (end) or a negative value (damage). damaged reflects the last read,
// and a damaged stream still returns the bytes read before it.
std::string read_entry(EntryStream& stream, bool& damaged) {
  std::string out;
  char chunk[7000];  // deliberately not a power of two
  for (;;) {
    const auto n = stream.read(chunk);
    damaged = n < 0;
    if (n <= 0) return out;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

TEST(AppArchive, MapsEveryEntryAndInflatesItOnRead) {
  // TALVEN_TEST_ZIP is the path of the test archive, defined at build time.
  const auto zip = read_bytes(TALVEN_TEST_ZIP);
  const AppArchive archive(zip);
  EXPECT_EQ(archive.files().size(), 15u);
  // Directories are not entries, names need the leading slash, and lookups match case exactly.
  EXPECT_EQ(archive.find("/assets/"), nullptr);
  EXPECT_EQ(archive.find("assets/app.css"), nullptr);
  EXPECT_EQ(archive.find("/assets/legacy.js"), nullptr);  // names keep their case

  const ArchiveEntry* large = archive.find("/data/large.bin");
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->size, 48u * 1024 * 1024);
  auto stream = archive.open(*large);
  ASSERT_TRUE(stream);
  bool damaged = true;
  const std::string content = read_entry(*stream, damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(content.size(), large->size);
  // The content starts with "TALVEN-" repeated and is made only of those characters.
  EXPECT_EQ(content.substr(0, 14), "TALVEN-TALVEN-");
  EXPECT_EQ(content.find_first_not_of("TALVEN-"), std::string::npos);

  // Two streams of the same archive read alternately stay independent.
  const ArchiveEntry* page = archive.find("/index.html");
  // Two streams opened on the same entry each start from its first byte.
  auto first = archive.open(*page), second = archive.open(*page);
  char a[10], b[10];
  ASSERT_EQ(first->read(a), 10);
  ASSERT_EQ(second->read(b), 10);
  EXPECT_EQ(std::string(a, 10), "<!doctype ");
  EXPECT_EQ(std::string(b, 10), "<!doctype ");

  // This entry is listed but cannot be opened: open returns an empty handle.
  EXPECT_FALSE(archive.open(*archive.find("/broken/unsupported.bin")));
}

TEST(AppArchive, ReportsDamagedEntriesAndNeverGivesMoreThanTheDirectorySays) {
  const auto zip = read_bytes(TALVEN_TEST_ZIP);
  const AppArchive archive(zip);
  const std::pair<std::string, bool> cases[] = {
      {"/docs/stored.txt", false},    // stored, not deflated
      {"/docs/NOTE.TXT", false},
      {"/broken/damaged.txt", true},  // data that does not inflate
      {"/broken/crc.txt", true},      // inflates, but to bytes of another CRC-32
      {"/broken/longer.txt", true},   // inflates to more than the directory's size
  };
  for (const auto& [path, expect_damaged] : cases) {
    const ArchiveEntry* entry = archive.find(path);
    ASSERT_NE(entry, nullptr) << path;
    auto stream = archive.open(*entry);
    ASSERT_TRUE(stream) << path;
    bool damaged = false;
    const std::string content = read_entry(*stream, damaged);
    EXPECT_EQ(damaged, expect_damaged) << path;
    // Even a damaged entry never yields more bytes than the directory's size.
    EXPECT_LE(content.size(), entry->size) << path;
    if (!expect_damaged) {
      EXPECT_EQ(content.size(), entry->size) << path;
      // Clean entries must match the directory's size exactly.
      EXPECT_EQ(content.substr(0, 8), "riga 0: ") << path;
    }
    // An empty read after the end repeats the final result: -1 after damage, 0 after a clean end.
    EXPECT_EQ(stream->read(std::span<char>()), damaged ? -1 : 0) << path << ": the outcome stays";
  }
}

TEST(AppArchive, RefusesBytesThatAreNotAZip) {
  const std::string text = "not a zip";
  // Bytes that are not a zip make the constructor throw.
  EXPECT_THROW(AppArchive(std::as_bytes(std::span(text))), std::runtime_error);
  const auto zip = read_bytes(TALVEN_TEST_ZIP);
  // Half of a valid archive is refused too.
  EXPECT_THROW(AppArchive(std::span(zip).first(zip.size() / 2)), std::runtime_error);
}

}  // namespace
}  // namespace talven
