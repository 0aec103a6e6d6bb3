/*
 * Checks CSuchen::MatchName against a table of patterns, each with names that must match and names
 * that must miss, then against patterns longer than any name. It also checks CSuchen::MatchPart,
 * which compares one part of a name with one part of a pattern when either may be absent. The
 * cases expect only ASCII letters to ignore case.
 */
#include "search/CSuchen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct NameCase {
    std::string pattern;
    std::vector<std::string> matches;
    std::vector<std::string> misses;
};

// The table shows that a "*" ends its part's comparison: "*x.dat" accepts "abc.dat", and
// "Test.doc" accepts "Testbericht.docx" as a prefix in each part.
const std::vector<NameCase> NAME_CASES = {
    {"Test.doc",
     {"Test.doc", "TEST.DOC", "Testbericht.docx", "Test.document"},
     {"MyTest.doc", "Test", "Test.rtf"}},
    {"a*.b*", {"a.b", "abc.bak", "A1.B2"}, {"abc", "x.b"}},
    {"*", {"README", "Makefile"}, {"a.txt", ".profile"}},
    {"*.*", {"README", "a.txt", ".profile", "archiv.tar.gz", "x."}, {}},
    {"*x.dat", {"x.dat", "abc.dat", "abc.data"}, {"abc"}},
    {".txt", {"a.txt", ".txt", "b.TXTX"}, {"txt"}},
    {"abc.", {"abc", "abcdef.txt", "ABC.x"}, {"xabc.txt"}},
    {"", {"README", "a.txt", ".profile"}, {}},
    {"a.b.c", {"a.b.cpp", "a.bx.c"}, {"a.c"}},
    // The name's last dot decides too; a leading dot leaves an empty base.
    {"*.gz", {"archiv.tar.gz"}, {"archiv.gz.tar"}},
    {"archiv.tar.*", {"archiv.tar.gz"}, {"archiv.gz"}},
    {"*.profile", {".profile"}, {"profile"}},
    // "?" is an ordinary character.
    {"?.txt", {"?.txt"}, {"a.txt"}},
    // Only ASCII letters ignore case: Latin-1 and UTF-8 umlauts must be equal.
    {"\xe4.txt", {"\xe4.txt"}, {"\xc4.txt"}},
    {"\xc3\xa4.txt", {"\xc3\xa4.TXT"}, {"\xc3\x84.txt"}},
    {"@.txt", {"@.txt"}, {"`.txt"}},
};

TEST(MatchName, GivesTheResultsOfEachPattern) {
    for (const NameCase& c : NAME_CASES) {
        for (const std::string& name : c.matches)
            EXPECT_TRUE(CSuchen::MatchName(name, c.pattern)) << c.pattern << " / " << name;
        for (const std::string& name : c.misses)
            EXPECT_FALSE(CSuchen::MatchName(name, c.pattern)) << c.pattern << " / " << name;
    }
}

// The 255 upper-case "A"s fold to the name's "a"s, and the "*" makes the 300 "x"s after it
// irrelevant.
TEST(MatchName, HandlesPatternsLongerThanAnyName) {
    const std::string name(255, 'a');
    EXPECT_TRUE(CSuchen::MatchName(name, std::string(255, 'A') + "*" + std::string(300, 'x')));
    // 300 "a"s with no "*" ask for more bytes than the 255-byte name has, so this is a miss.
    EXPECT_FALSE(CSuchen::MatchName(name, std::string(300, 'a')));
}

// std::nullopt stands for an absent part. An absent name matches an absent pattern, an empty
// pattern or one starting with "*", but not "x".
TEST(MatchPart, TreatsAbsentPartsAsStated) {
    using Part = std::optional<std::string_view>;
    struct PartCase {
        Part name;
        Part pattern;
        bool result;
    };
    const PartCase cases[] = {
        {std::nullopt, std::nullopt, true},
        {"txt", std::nullopt, false},
        {std::nullopt, "", true},
        {std::nullopt, "*x", true},
        {std::nullopt, "x", false},
        {"", "", true},
        {"", "x", false},
        {"do", "doc", false},
        {"DOCX", "doc*y", true},
    };
    for (const PartCase& c : cases)
        EXPECT_EQ(CSuchen::MatchPart(c.name, c.pattern), c.result)
            << c.name.value_or("(absent)") << " / " << c.pattern.value_or("(absent)");
}

} // namespace
