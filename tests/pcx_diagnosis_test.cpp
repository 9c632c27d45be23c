// What the texture warning says about a file: small PCX files made here, each wrong in one way
// (or a few), and the committed texture, which is read as meant.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/texture_warning.h"
#include "image/pcx_diagnosis.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

// A PCX file: the header fields that matter, the image data as literal bytes (none a run
// header), and a colour table with the marker byte given (none: no table).
struct Pcx {
    // The defaults describe a file without problems: 128 x 128, 8 bits, one plane, run-length
    // encoded, with a marked colour table. A case changes only the fields it is about, so every
    // message it expects follows from that change.
    uint8_t manufacturer = 0x0A;
    uint8_t encoding = 1;
    uint8_t bitsPerPixel = 8;
    uint16_t width = 128;
    uint16_t height = 128;
    uint8_t planes = 1;
    uint16_t bytesPerLine = 128;
    // This count stands apart from width and height: a case that changes the shape must also set
    // the data size that goes with it, as "taller" does with 128 * 200.
    std::size_t dataBytes = 128 * 128;
    int marker = 0x0C; // -1: no colour table
};

// Lays the file out in order: 128 header bytes, the image data, then the marker and 768 colour
// bytes. With the defaults that is 128 + 16384 + 1 + 768 = 17281 bytes.
Bytes bytesOf(const Pcx& p) {
    Bytes b(128, 0);
    b[0] = p.manufacturer;
    b[1] = 5;
    b[2] = p.encoding;
    b[3] = p.bitsPerPixel;
    // The header's 16-bit fields hold the low byte first: 256 bytes per line becomes 0x00 at 66
    // and 0x01 at 67.
    const auto put16 = [&b](std::size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // The header holds the last column and row, not the size, so a width of 128 is stored as 127.
    put16(8, static_cast<uint16_t>(p.width - 1)); // xmin = ymin = 0
    put16(10, static_cast<uint16_t>(p.height - 1));
    b[65] = p.planes;
    put16(66, p.bytesPerLine);
    // The values run from 1 to 150, all below 0xC0, so each byte stands for one texel. The row
    // counts in the cases rest on this.
    for (std::size_t i = 0; i < p.dataBytes; ++i) b.push_back(static_cast<uint8_t>(1 + i % 150));
    if (p.marker >= 0) {
        // A wrong marker such as 0x0B still gets its 768 bytes, so only that byte differs from a
        // good file. With -1 both are left out, and the last 768 bytes are whatever the file ends
        // with.
        b.push_back(static_cast<uint8_t>(p.marker));
        for (int i = 0; i < 768; ++i) b.push_back(static_cast<uint8_t>(i));
    }
    return b;
}

const std::string kNoTable = "it has no 256-colour table at its end (no 0x0C byte before the "
                             "last 768): those bytes are taken as the colours, so the colours "
                             "are wrong";
// Starts in the middle of a sentence because each case puts its own row count before it.
const std::string kIntoTable = " of 128: the rest of the texture is made of the colour table's "
                               "bytes";

struct Case {
    std::string name;
    // Called twice for a case, once for the file and once for the check from memory, so it must
    // return the same bytes each time.
    std::function<Bytes()> bytes;
    // In the order the diagnosis reports them, since both the list and the joined warning line are
    // compared exactly. Empty means that no warning is expected.
    std::vector<std::string> problems;
};

TEST(PcxDiagnosis, NamesEachProblemAndWhatFollows) {
    // Turns a change into a function that builds a file. The change is captured by copy, so it
    // outlives this call, and each call starts from a fresh default Pcx.
    const auto pcx = [](auto change) {
        return [change] {
            Pcx p;
            change(p);
            return bytesOf(p);
        };
    };
    // Rows are counted as the texture takes them, 128 bytes each, whatever shape the header gives.
    // 372 data bytes hold 2 full rows with 116 bytes over, in a file of 128 + 372 = 500 bytes. The
    // 4-bit case has 64 * 128 = 8192 bytes, which is 64 rows, and the 1-bit case 16 * 128 = 2048
    // bytes, which is 16.
    const std::vector<Case> cases = {
        {"as the demo reads it", pcx([](Pcx&) {}), {}},
        {"the committed texture", [] { return readFile(kAsset); }, {}},
        {"shorter than a header",
         [] { return Bytes(100, 0x0A); },
         {"it is only 100 bytes, too short for a PCX header: there is no picture and no colour "
          "table, so the picture is black"}},
        {"the header alone",
         pcx([](Pcx& p) { p.dataBytes = 0, p.marker = -1; }),
         {"it holds no image data after its header: the texture stays colour 0",
          "it is 128 bytes, too short to hold a colour table (the last 768 bytes): the colours "
          "are missing, so the picture is black"}},
        {"too short for colours",
         pcx([](Pcx& p) { p.dataBytes = 372, p.marker = -1; }),
         {"its image data end after 2 rows of 128: the rest of the texture repeats their last "
          "byte",
          "it is 500 bytes, too short to hold a colour table (the last 768 bytes): the colours "
          "are missing, so the picture is black"}},
        {"no colour table", pcx([](Pcx& p) { p.marker = -1; }), {kNoTable}},
        {"a table without its marker", pcx([](Pcx& p) { p.marker = 0x0B; }), {kNoTable}},
        {"cut short: the first 3000 bytes of the committed texture",
         [] {
             // The cut must fall inside the file, as resize would otherwise add zeros. It takes
             // the colour table away too, hence the second problem. The 21 rows depend on how the
             // committed texture is encoded: 2872 bytes follow the header, and at one texel a byte
             // they would give 22. Another texture may need another number.
             Bytes b = readFile(kAsset);
             b.resize(3000);
             return b;
         },
         {"its image data end after 21 rows of 128: the rest of the texture repeats their last "
          "byte",
          kNoTable}},
        {"24-bit",
         pcx([](Pcx& p) { p.planes = 3, p.dataBytes = 3 * 128 * 128; }),
         {"it is a 24-bit picture (8 bits in 3 planes), not 8 bits in one plane: its bytes are "
          "read as 256-colour pixels, so its colours and shapes come out scrambled"}},
        {"4-bit",
         pcx([](Pcx& p) { p.bitsPerPixel = 4, p.bytesPerLine = 64, p.dataBytes = 64 * 128; }),
         {"it is a 4-bit picture (4 bits in 1 plane), not 8 bits in one plane: its bytes are "
          "read as 256-colour pixels, so its colours and shapes come out scrambled",
          "its image data end after 64 rows" + kIntoTable}},
        {"16 colours in 4 planes",
         pcx([](Pcx& p) {
             // Each picture row takes 4 planes of 16 bytes, so 128 rows give 8192 bytes, or 64
             // texture rows. The depth in the message is bits times planes, 1 * 4.
             p.bitsPerPixel = 1, p.planes = 4, p.bytesPerLine = 16, p.dataBytes = 4 * 16 * 128;
         }),
         {"it is a 4-bit picture (1 bit in 4 planes), not 8 bits in one plane: its bytes are "
          "read as 256-colour pixels, so its colours and shapes come out scrambled",
          "its image data end after 64 rows" + kIntoTable}},
        {"1-bit",
         pcx([](Pcx& p) { p.bitsPerPixel = 1, p.bytesPerLine = 16, p.dataBytes = 16 * 128; }),
         {"it is a 1-bit picture (1 bit in 1 plane), not 8 bits in one plane: its bytes are "
          "read as 256-colour pixels, so its colours and shapes come out scrambled",
          "its image data end after 16 rows" + kIntoTable}},
        {"256 x 256",
         pcx([](Pcx& p) { p.width = p.height = p.bytesPerLine = 256, p.dataBytes = 65536; }),
         {"it is 256 x 256 pixels, not 128 x 128: its rows of 256 bytes are read as rows of "
          "128, so the picture is sheared (the texture holds about its top 64 rows)"}},
        {"taller",
         pcx([](Pcx& p) { p.height = 200, p.dataBytes = 128 * 200; }),
         {"it is 128 x 200 pixels, not 128 x 128: only its top 128 rows are used"}},
        {"shorter",
         pcx([](Pcx& p) { p.height = 64, p.dataBytes = 128 * 64; }),
         {"it is 128 x 64 pixels, not 128 x 128: its 64 rows fill only the top of the texture",
          "its image data end after 64 rows" + kIntoTable}},
        {"not a PCX file",
         pcx([](Pcx& p) { p.manufacturer = 0x89; }),
         {"it is not a PCX file (its first byte is 0x89, not 0x0A): its bytes are drawn as if "
          "it were one"}},
        {"not run-length encoded",
         pcx([](Pcx& p) { p.encoding = 0; }),
         {"it is not run-length encoded (encoding 0, not 1): its pixels are read as runs, so "
          "the picture is scrambled"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            writeFile("diagnosis-" + std::to_string(index++) + ".pcx", c.bytes());
        const PcxDiagnosis d = diagnosePcxFile(path.c_str());
        EXPECT_TRUE(d.opened);
        EXPECT_EQ(d.problems, c.problems);
        // The same bytes without a file must give the same list, so the two entry points cannot
        // drift apart.
        EXPECT_EQ(diagnosePcxBytes(c.bytes()).problems, c.problems) << "from memory";
        // The warning line lists them all, or is empty.
        std::string expected;
        // The prefix goes before the first problem and "; " before each later one, so two problems
        // read "...': A; B" and then a newline. Without problems the string stays empty, newline
        // included.
        for (std::size_t i = 0; i < c.problems.size(); ++i)
            expected +=
                (i == 0 ? "texspin: warning: the texture '" + path + "': " : "; ") + c.problems[i];
        if (!expected.empty()) expected += "\n";
        // "running without it" is not in the expected line: that text belongs to a texture that
        // cannot be opened, and this one can.
        EXPECT_EQ(textureWarning(path, {path}, "running without it"), expected);
        std::remove(path.c_str());
    }
}

TEST(PcxDiagnosis, SaysWhyAFileCannotBeOpened) {
    const std::string dir = tempPath("diagnosis-open");
    // Clears what an earlier run may have left. The next call then makes the outer folder and
    // folder.pcx together.
    fs::remove_all(dir);
    fs::create_directories(dir + "/folder.pcx");
    // An ordinary file, used below as if it were a folder, so that a path through it fails for
    // another reason than a missing file.
    const std::string plain = writeFile("diagnosis-open-plain", {1, 2, 3});
    const std::string locked = writeFile("diagnosis-open-locked.pcx", bytesOf(Pcx{}));
    fs::permissions(locked, fs::perms::none);

    struct OpenCase {
        std::string path;
        std::string failure;
    };
    // A vector and not an array, because the permission case is added later, and only if the lock
    // works for this user.
    std::vector<OpenCase> cases = {
        {dir + "/missing.pcx", "there is no such file"},
        {dir + "/folder.pcx", "it is a folder"},
        {plain + "/inside.pcx", "a part of its path is not a folder"},
    };
    // Root reads every file: the permission case only counts where the lock holds.
    if (std::FILE* f = std::fopen(locked.c_str(), "rb"))
        std::fclose(f);
    else
        cases.push_back({locked, "permission denied"});
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.path);
        const PcxDiagnosis d = diagnosePcxFile(c.path.c_str());
        EXPECT_FALSE(d.opened);
        EXPECT_EQ(d.openFailure, c.failure);
        EXPECT_TRUE(d.problems.empty());
        // Here the third argument does appear, between the reason and the closing words about the
        // black picture.
        EXPECT_EQ(textureWarning(c.path, {c.path}, "drawing without it"),
                  "texspin: warning: cannot load the texture '" + c.path + "': " + c.failure +
                      "; drawing without it, so the picture is black\n");
    }
    // The lock has to hold until the loop is done, since both the diagnosis and the warning try to
    // open the file.
    fs::permissions(locked, fs::perms::owner_all);
    std::remove(locked.c_str());
    std::remove(plain.c_str());
    fs::remove_all(dir);
}

} // namespace
