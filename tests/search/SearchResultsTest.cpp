/*
 * Checks the steps that turn walk results into a hit list. These are field cutting and
 * name-pattern splitting, CompareHits per field and direction, and CPassRows mapping content-pass
 * results onto the rows of a CHitList while rows are removed. They also cover the text and time
 * forms of a SearchHit, CHitList removal and stable sorting, CScannedFiles deciding when a count
 * can be reused, and hex fields and text becoming search bytes. Hit builds a SearchHit whose time
 * is valid unless told otherwise, and Names reads a list's names in row order.
 */
#include "search/CHitList.h"
#include "search/CPassRows.h"
#include "search/CScannedFiles.h"
#include "search/CompareHits.h"
#include "search/ExtractField.h"
#include "search/SearchHit.h"
#include "search/SearchPatternBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct FieldCase {
    const char* text;
    int n;
    bool ok;
    const char* field;
};

TEST(ExtractField, CutsAtEverySeparator) {
    // Fields are numbered from 1, and n-1 separators make n fields. A trailing separator opens an
    // empty last field ("a;b;" #3), while a number past that, or 0, fails. Spaces inside a field
    // are kept.
    const FieldCase cases[] = {
        {"a;b;", 1, true, "a"},  {"a;b;", 2, true, "b"},    {"a;b;", 3, true, ""},
        {"a;b;", 4, false, ""},  {"", 1, true, ""},         {"", 2, false, ""},
        {"abc", 1, true, "abc"}, {"abc", 2, false, ""},     {"a;;b", 2, true, ""},
        {"a;;b", 3, true, "b"},  {" x ; y", 2, true, " y"}, {";", 1, true, ""},
        {";", 2, true, ""},      {"a;b", 0, false, ""},
    };
    for (const FieldCase& c : cases) {
        std::string field = "unchanged";
        EXPECT_EQ(ExtractField(c.text, c.n, ';', field), c.ok) << c.text << " #" << c.n;
        if (c.ok) {
            EXPECT_EQ(field, c.field) << c.text << " #" << c.n;
        }
    }
}

TEST(ExtractField, NamePatternsAreTrimmedAndEmptyOnesStay) {
    using V = std::vector<std::string>;
    // Whitespace is trimmed from both ends of each pattern and inner spaces are kept. A trailing
    // separator leaves an empty pattern, and empty text gives one empty pattern.
    EXPECT_EQ(SplitNamePatterns("Test.doc; a*.b*; *;"), (V{"Test.doc", "a*.b*", "*", ""}));
    EXPECT_EQ(SplitNamePatterns(" \t\v\f\r\na b\n;"), (V{"a b", ""}));
    EXPECT_EQ(SplitNamePatterns(""), V{""});
}

SearchHit Hit(int64_t count, const std::string& name, const std::string& dir, int64_t modified,
              int64_t size, bool valid = true) {
    SearchHit hit;
    hit.count = count;
    hit.name = name;
    hit.directory = dir;
    hit.modified = modified;
    hit.modifiedValid = valid;
    hit.size = size;
    return hit;
}

struct CompareCase {
    int field;
    SearchHit a;
    SearchHit b;
    int expected; // sign of the ascending comparison
};

TEST(CompareHits, ComparesTheFieldInBothDirections) {
    const int64_t giB = 1024LL * 1024 * 1024;
    // Names compare without ASCII case, and a prefix sorts first. An invalid time equals any time.
    // Sizes past 32 bits, such as 3 GiB against 1024 or 5 GiB+1 against 5 GiB, compare by their
    // full value.
    const CompareCase cases[] = {
        {HIT_FIELD_COUNT, Hit(5, "a", "/", 0, 1), Hit(3, "b", "/", 0, 1), 1},
        {HIT_FIELD_COUNT, Hit(3, "a", "/", 0, 1), Hit(3, "b", "/", 0, 1), 0},
        {HIT_FIELD_NAME, Hit(0, "readme.txt", "/", 0, 1), Hit(0, "README.TXT", "/", 0, 1), 0},
        {HIT_FIELD_NAME, Hit(0, "abc", "/", 0, 1), Hit(0, "abd", "/", 0, 1), -1},
        {HIT_FIELD_NAME, Hit(0, "ab", "/", 0, 1), Hit(0, "abc", "/", 0, 1), -1},
        // Umlauts sort by their bytes, after every ASCII letter; their case is not folded.
        {HIT_FIELD_NAME, Hit(0, "\xc3\xa4", "/", 0, 1), Hit(0, "\xc3\x84", "/", 0, 1), 1},
        {HIT_FIELD_NAME, Hit(0, "\xc3\xa4", "/", 0, 1), Hit(0, "z", "/", 0, 1), 1},
        {HIT_FIELD_DIRECTORY, Hit(0, "x", "/B/", 0, 1), Hit(0, "x", "/a/", 0, 1), 1},
        {HIT_FIELD_MODIFIED, Hit(0, "x", "/", 100, 1), Hit(0, "x", "/", 200, 1), -1},
        {HIT_FIELD_MODIFIED, Hit(0, "x", "/", 100, 1), Hit(0, "x", "/", 200, 1, false), 0},
        {HIT_FIELD_SIZE, Hit(0, "x", "/", 0, 3 * giB), Hit(0, "x", "/", 0, 1024), 1},
        {HIT_FIELD_SIZE, Hit(0, "x", "/", 0, 5 * giB + 1), Hit(0, "x", "/", 0, 5 * giB), 1},
        // No field of the list: every row equals every other.
        {7, Hit(1, "a", "/", 0, 1), Hit(2, "b", "/", 0, 2), 0},
        {HIT_FIELDS, Hit(0, "x", "/", 0, 2), Hit(0, "x", "/", 0, 1), 0},
    };
    for (const CompareCase& c : cases) {
        const int up = CompareHits(c.a, c.b, c.field, SORT_ASCENDING);
        const int down = CompareHits(c.a, c.b, c.field, SORT_DESCENDING);
        // Only the sign is checked, and the descending comparison must exactly flip it.
        EXPECT_EQ((up > 0) - (up < 0), c.expected) << "field " << c.field;
        EXPECT_EQ((down > 0) - (down < 0), -c.expected) << "field " << c.field;
    }
}

// Results name their files by the rows of the ended walk; after removals they reach the rows
// that are left, and a batch's rows are those before its own removals.
TEST(PassRows, ResultsReachTheirRowsAfterEarlierRemovals) {
    CHitList hits;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        hits.Add(Hit(0, name, "/", 0, -1));
    CPassRows rows;
    rows.Begin(hits.Size());
    const auto result = [](size_t index, int64_t count, int64_t size = -1) {
        CContentPass::Result r;
        r.index = index;
        r.count = count;
        r.size = size;
        return r;
    };
    // Indices are rows of the ended walk. b (1) and d (3) have count 0 and go, and c (2) goes with
    // its error kept. e (4) stays with count 7, so gone is {1,2,3} and the changed range is row 4
    // alone. No result carries a size, so the stamped range is empty, with low above high.
    std::vector<CContentPass::Result> batch = {result(1, 0), result(4, 7), result(3, 0)};
    batch.push_back(result(2, 0));
    batch.back().error.emplace(FileCause::accessDenied, "/c");
    CPassRows::SChange change = rows.Apply(batch, hits);
    EXPECT_EQ(change.arGone, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(change.nLow, 4U);
    EXPECT_EQ(change.nHigh, 4U);
    EXPECT_GT(change.nStampedLow, change.nStampedHigh);
    ASSERT_EQ(change.arErrors.size(), 1U);
    EXPECT_EQ(change.arErrors[0].Path(), "/c");
    hits.RemoveRows(change.arGone);

    // After the removal the rows are a, e, f. Walk index 5 (f) now sits at row 2 and takes count 2
    // and size 100. Walk index 0 (a) has count 0 and goes from row 0.
    change = rows.Apply({result(5, 2, 100), result(0, 0)}, hits);
    EXPECT_EQ(change.arGone, std::vector<size_t>{0});
    EXPECT_EQ(change.nLow, 2U);
    EXPECT_EQ(change.nStampedLow, 2U);
    EXPECT_EQ(change.nStampedHigh, 2U);
    hits.RemoveRows(change.arGone);
    ASSERT_EQ(hits.Size(), 2U);
    EXPECT_EQ(hits.At(0).name, "e");
    EXPECT_EQ(hits.At(0).count, 7);
    EXPECT_EQ(hits.At(1).name, "f");
    EXPECT_EQ(hits.At(1).count, 2);
    EXPECT_EQ(hits.At(1).size, 100);
}

TEST(SearchHit, FieldTextsAndLocalTime) {
    // TZ is saved and restored so the setting cannot leak into other tests; only SetHitModified
    // runs under it.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz != nullptr ? oldTz : "";
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    struct tm utc {};
    utc.tm_year = 2009 - 1900;
    utc.tm_mon = 2;
    utc.tm_mday = 5;
    utc.tm_hour = 13;
    utc.tm_min = 7;
    utc.tm_sec = 9;
    SearchHit hit = Hit(42, "a.txt", "/d/", 0, 1536);
    SetHitModified(hit, ::timegm(&utc));
    if (oldTz != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    EXPECT_TRUE(hit.modifiedValid);
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_COUNT), "42");
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_NAME), "a.txt");
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_DIRECTORY), "/d/");
    // 13:07:09 UTC is shown one hour later under the TZ rule set above, as 14:07:09, with the day
    // first.
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_MODIFIED), "05.03.2009 14:07:09");
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_SIZE), "1536");

    // Values past 32 bits must print in full.
    hit.size = 5LL * 1024 * 1024 * 1024;
    hit.count = 3000000000LL;
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_SIZE), "5368709120");
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_COUNT), "3000000000");

    // A time beyond the year 9999 cannot be shown as a date.
    SetHitModified(hit, static_cast<time_t>(400000000000LL));
    EXPECT_FALSE(hit.modifiedValid);
    EXPECT_EQ(HitFieldText(hit, HIT_FIELD_MODIFIED), "-1.-1.-001 -1:-1:-1");
}

std::vector<std::string> Names(const CHitList& list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.Size(); ++i)
        names.push_back(list.At(i).name);
    return names;
}

// Rows removed at scattered places and at the ends, in one pass: the others keep their order,
// and rows added afterwards come behind them.
TEST(HitList, RemovesScatteredRowsAndKeepsTheOrderOfTheRest) {
    CHitList list;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        list.Add(Hit(0, name, "/d/", 0, 1));
    // Removing 0, 2, 3 and 6 from a to g leaves b, e, f. Then h is added and row 1 (e) is removed,
    // giving b, f, h.
    list.RemoveRows({0, 2, 3, 6});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "e", "f"}));
    list.RemoveRows({});
    list.Add(Hit(0, "h", "/d/", 0, 1));
    list.RemoveRows({1});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "f", "h"}));
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(HitList, SortsStablyAndKeepsInvalidTimesConsistent) {
    CHitList list;
    list.Add(Hit(2, "b", "/", 300, 10));
    list.Add(Hit(5, "a", "/", 100, 30, false));
    list.Add(Hit(2, "c", "/", 200, 20));
    list.Add(Hit(7, "d", "/", 100, 20));

    // Each sort starts from the order the previous one left. Counts descending give d 7, a 5, then
    // b and c at 2 in their earlier order. Sizes ascending then give b 10, then d and c at 20 in
    // that order, then a 30.
    list.Sort(HIT_FIELD_COUNT, SORT_DESCENDING);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d", "a", "b", "c"}));
    list.Sort(HIT_FIELD_SIZE, SORT_ASCENDING);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "d", "c", "a"}));
    // a's time is invalid, so it stays last in both directions, while the valid times d 100, c 200
    // and b 300 flip.
    list.Sort(HIT_FIELD_MODIFIED, SORT_ASCENDING);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d", "c", "b", "a"}));
    list.Sort(HIT_FIELD_MODIFIED, SORT_DESCENDING);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c", "d", "a"}));
    list.Sort(HIT_FIELD_NAME, SORT_ASCENDING);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(HitList, SortAgreesWithCompareHitsAndIsStableOnLargeLists) {
    // Long common starts make the sort fall back to the full comparison.
    const char* stems[] = {"verzeichnisname_gemeinsam_", "VERZEICHNISNAME_GEMEINSAM_", "a", "",
                           "\xc3\xa4rger"};
    unsigned seed = 12345;
    // A fixed seed makes the 2000 rows repeatable. The shift drops the generator's low bits before
    // taking the value modulo 1000.
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 8) % 1000; };
    for (int field = HIT_FIELD_COUNT; field < HIT_FIELDS; ++field) {
        for (const int direction : {SORT_ASCENDING, SORT_DESCENDING}) {
            CHitList list;
            for (int i = 0; i < 2000; ++i) {
                const std::string tail = std::to_string(next() % 50);
                // Counts from -1 to 5, few distinct names, times and sizes, and an invalid time in
                // about one row in ten give many equal keys for the stability check.
                list.Add(Hit(static_cast<int64_t>(next() % 7) - 1,
                             std::string(stems[next() % 5]) + tail + "." + std::to_string(i),
                             std::string("/") + stems[next() % 5] + tail + "/",
                             static_cast<int64_t>(next() % 20), static_cast<int64_t>(next() % 9),
                             next() % 10 != 0));
            }
            // Sort returns one entry per row, and across rows that compare equal these entries
            // must rise; that is how stability is checked.
            const std::vector<uint32_t> order = list.Sort(field, direction);
            ASSERT_EQ(order.size(), list.Size());
            const bool byTime = field == HIT_FIELD_MODIFIED;
            for (size_t r = 1; r < list.Size(); ++r) {
                const SearchHit& a = list.At(r - 1);
                const SearchHit& b = list.At(r);
                // Invalid times must follow valid ones in either direction and count as equal
                // among themselves.
                if (byTime && a.modifiedValid != b.modifiedValid) {
                    EXPECT_TRUE(a.modifiedValid) << "invalid times last, row " << r;
                    continue;
                }
                const int c = byTime && !a.modifiedValid ? 0 : CompareHits(a, b, field, direction);
                EXPECT_LE(c, 0) << "field " << field << " row " << r;
                if (c == 0) {
                    EXPECT_LT(order[r - 1], order[r]) << "stable, field " << field;
                }
            }
        }
    }
}

TEST(ScannedFiles, ReusesACountOnlyForTheSameFile) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "same size");
    const std::string b = dir.Write("b.txt", "other one");
    std::filesystem::create_symlink("a.txt", dir.File("link.txt"));
    std::filesystem::create_hard_link(a, dir.File("hard.txt"));
    std::filesystem::last_write_time(b, std::filesystem::last_write_time(a));
    const auto key = [&](const char* name) {
        CScannedFiles::Key k;
        EXPECT_TRUE(CScannedFiles::KeyOf(dir.File(name), k)) << name;
        return k;
    };

    CScannedFiles scanned;
    int64_t count = -1;
    using Claim = CScannedFiles::Claim;
    // The first taker gets Mine and then either remembers a count or releases the claim. Until
    // then link.txt, which reaches the same file, sees Busy.
    EXPECT_EQ(scanned.Take(key("a.txt"), count), Claim::Mine);
    EXPECT_EQ(scanned.Take(key("link.txt"), count), Claim::Busy) << "a is being scanned";
    scanned.Remember(key("a.txt"), 5);
    // b.txt has a.txt's size and time but is another file, so it gets its own claim.
    EXPECT_EQ(scanned.Take(key("b.txt"), count), Claim::Mine) << "same size and time, another file";
    scanned.Remember(key("b.txt"), 7);
    // The symlink and the hard link both reach a.txt's file, so both reuse its count of 5.
    EXPECT_EQ(scanned.Take(key("link.txt"), count), Claim::Counted);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(scanned.Take(key("hard.txt"), count), Claim::Counted);
    EXPECT_EQ(count, 5);
    CScannedFiles::Key gone;
    EXPECT_FALSE(CScannedFiles::KeyOf(dir.File("gone.txt"), gone));

    // Written since it was counted: another state of the file. A scan that does not end
    // leaves it to the next taker.
    dir.Write("a.txt", "same size, longer now");
    // The rewrite changed a.txt's size, so the remembered count no longer fits.
    EXPECT_EQ(scanned.Take(key("link.txt"), count), Claim::Mine);
    scanned.Release(key("a.txt"));
    EXPECT_EQ(scanned.Take(key("hard.txt"), count), Claim::Mine);
}

struct HexCase {
    std::vector<std::u32string> fields;
    std::vector<unsigned char> bytes;
};

TEST(SearchPatternBytes, HexFieldsGiveTheirBytesWithoutGaps) {
    const HexCase cases[] = {
        {{U"41", U"", U"42"}, {0x41, 0x42}},
        {{U"7"}, {0x07}},
        {{U"", U"", U""}, {}},
        {{U"AF", U"0a", U"F"}, {0xAF, 0x0A, 0x0F}},
        {{U"00", U"11", U"22", U"33", U"44", U"55", U"66", U"77", U"88", U"99", U"AA", U"FF"},
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xFF}},
        // Text that is no hex digit takes the cells' conversion rule: 'G' is 16, 'z' is 35.
        {{U"G0", U"zz"}, {0x00, 0x53}},
    };
    for (const HexCase& c : cases)
        EXPECT_EQ(HexFieldBytes(c.fields), c.bytes);
}

TEST(SearchPatternBytes, TextBecomesWindows1252) {
    std::string bytes;
    // Each character with a Windows-1252 byte becomes that byte, and U+0081 is expected to pass as
    // 0x81. A character with no such byte makes the call return false.
    EXPECT_TRUE(TextTo1252(U"Gr\u00fc\u00dfe \u20ac\u2026\u0178\u0081", bytes));
    EXPECT_EQ(bytes, "Gr\xfc\xdf"
                     "e \x80\x85\x9f\x81");
    EXPECT_FALSE(TextTo1252(U"a\u4e2d", bytes));
    EXPECT_FALSE(TextTo1252(U"\u0100", bytes));
    // Empty text succeeds and leaves the output empty.
    EXPECT_TRUE(TextTo1252(U"", bytes));
    EXPECT_TRUE(bytes.empty());
}

} // namespace
