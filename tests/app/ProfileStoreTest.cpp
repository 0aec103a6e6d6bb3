#include "app/CPyxwellApp.h"
#include "platform/CProfileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadText(const std::string& path) {
    const std::vector<unsigned char> bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Root opens any folder whatever its mode. A thread without these two capabilities is held to
// the modes as any user is; capabilities belong to the thread, the rest of the process keeps
// them.
void DropFolderRightsOfThisThread() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    data[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
}

struct KeyDefault {
    const char* section;
    const char* key;
    int nDefault;
};

TEST(ProfileStore, MissingKeysReadTheirDefaults) {
    const KeyDefault keys[] = {
        {PROFILE_PARAM, PROFILE_ADR_HEX, 0},         {PROFILE_PARAM, PROFILE_FLACH, 0},
        {PROFILE_PARAM, PROFILE_HEX_LEN, 0},         {PROFILE_WINDOW, PROFILE_X, CW_USEDEFAULT},
        {PROFILE_WINDOW, PROFILE_Y, CW_USEDEFAULT},  {PROFILE_WINDOW, PROFILE_CX, CW_USEDEFAULT},
        {PROFILE_WINDOW, PROFILE_CY, CW_USEDEFAULT}, {"Settings", "PreviewPages", 0},
    };
    TempDir dir;
    // A file without the program's keys, and no file at all.
    const std::string present = dir.Write("present.ini", "[Param]\nAndere=5\n[Pyxwell]\n");
    for (const std::string& path : {present, dir.File("absent.ini")}) {
        CPyxwellApp app;
        app.SetProfileName(path);
        for (const KeyDefault& k : keys) {
            SCOPED_TRACE(std::string(k.section) + "/" + k.key + " in " + path);
            EXPECT_EQ(app.GetProfileInt(k.section, k.key, k.nDefault), k.nDefault);
        }
        EXPECT_EQ(app.GetProfileString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS), "");
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(app.GetProfileString("Recent File List", "File" + std::to_string(i)), "");
    }
    EXPECT_EQ(CW_USEDEFAULT, -2147483647 - 1);
}

TEST(ProfileStore, IntsReadAsThePlatformReadsThem) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-1", -1},
        {"+1", 1},
        {"42A94967297", 42},
        {"B42", 0},
        {"0x10", 0},
        {"", 7},
        {"  5  ", 5},
        {"\"3\"", 3},
        {"4294967297", 1},
        {"-2147483648", -2147483647 - 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CProfileStore store(dir.Write("p.ini", std::string("[Param]\nAdrHex=") + c.text + "\n"));
        EXPECT_EQ(store.GetInt("Param", "AdrHex", 7), c.expected);
    }
}

TEST(ProfileStore, IntsAreWrittenAsDecimalText) {
    TempDir dir;
    CProfileStore store(dir.File("p.ini"));
    ASSERT_TRUE(store.WriteInt("Pyxwell", "X", -2147483647 - 1));
    ASSERT_TRUE(store.WriteInt("Pyxwell", "CX", 1920));
    EXPECT_EQ(ReadText(dir.File("p.ini")), "[Pyxwell]\nX=-2147483648\nCX=1920\n");
    EXPECT_EQ(store.GetInt("Pyxwell", "X", 0), -2147483647 - 1);
}

TEST(ProfileStore, SectionsAndKeysIgnoreCase) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[param]\nadrhex=1\n");
    CProfileStore store(path);
    EXPECT_EQ(store.GetInt("PARAM", "AdrHex", 0), 1);
    ASSERT_TRUE(store.WriteInt("Param", "ADRHEX", 0));
    ASSERT_TRUE(store.WriteInt("PARAM", "Flach", 1));
    // The existing spellings stay; nothing is added twice.
    EXPECT_EQ(ReadText(path), "[param]\nadrhex=0\nFlach=1\n");
}

TEST(ProfileStore, ForeignSectionsKeepTheirPlaceAndContents) {
    TempDir dir;
    const std::string before = "; von Hand\r\n"
                               "[Recent File List]\r\n"
                               "File1=/daten/probe.bin\r\n"
                               "File2=/daten/a b.bin\r\n"
                               "\r\n"
                               "[Param]\r\n"
                               "AdrHex=0\r\n"
                               "\r\n"
                               "[Settings]\r\n"
                               "PreviewPages=2\r\n"
                               "Zeile ohne Gleichheitszeichen\r\n";
    const std::string path = dir.Write("p.ini", before);
    CProfileStore store(path);
    ASSERT_TRUE(store.WriteInt("Param", "Flach", 1));
    ASSERT_TRUE(store.WriteInt("Pyxwell", "X", 10));
    ASSERT_TRUE(store.WriteString("Recent File List", "File2", "/daten/c.bin"));
    EXPECT_EQ(ReadText(path), "; von Hand\n"
                              "[Recent File List]\n"
                              "File1=/daten/probe.bin\n"
                              "File2=/daten/c.bin\n"
                              "\n"
                              "[Param]\n"
                              "AdrHex=0\n"
                              "Flach=1\n"
                              "\n"
                              "[Settings]\n"
                              "PreviewPages=2\n"
                              "Zeile ohne Gleichheitszeichen\n"
                              "[Pyxwell]\n"
                              "X=10\n");
    EXPECT_EQ(store.GetInt("Settings", "PreviewPages", 0), 2);
}

TEST(ProfileStore, StringsReadBackAsWritten) {
    const std::string longValue = std::string(5000, 'v') + ";/tmp;/usr";
    const std::string values[] = {"/home/a;/home/b", "",       "  spaces around  ",
                                  "\"quoted\"",      "'x'",    "a=b",
                                  "Grüße; ümlaut",   longValue};
    TempDir dir;
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 40));
        CProfileStore writer(dir.File("p.ini"));
        ASSERT_TRUE(writer.WriteString("Suchen", "Verzeichnis", value));
        CProfileStore reader(dir.File("p.ini"));
        EXPECT_EQ(reader.GetString("Suchen", "Verzeichnis", "default"), value);
    }
}

TEST(ProfileStore, LongValueOfAForeignFileIsReadWhole) {
    TempDir dir;
    const std::string value(1000, 'd');
    CProfileStore store(dir.Write("p.ini", "[Suchen]\nVerzeichnis = " + value + "  \n"));
    EXPECT_EQ(store.GetString("Suchen", "Verzeichnis", ""), value);
}

TEST(ProfileStore, DamagedOrUnreadableFilesReadAsDefaults) {
    TempDir dir;
    std::vector<unsigned char> garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<unsigned char>((i * 7919) & 0xFF));
    const std::string binary = dir.Write("binary.ini", garbage);
    const std::string unclosed = dir.Write("unclosed.ini", "[Param\nAdrHex=1\n");
    const std::string folder = dir.File("folder.ini");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {binary, unclosed, folder}) {
        SCOPED_TRACE(path);
        CProfileStore store(path);
        EXPECT_EQ(store.GetInt("Param", "AdrHex", 0), 0);
        EXPECT_EQ(store.GetInt("Pyxwell", "X", CW_USEDEFAULT), CW_USEDEFAULT);
        EXPECT_EQ(store.GetString("Suchen", "Verzeichnis", ""), "");
    }
    // A damaged file is still the user's: a write keeps its bytes and adds the key.
    CProfileStore store(binary);
    ASSERT_TRUE(store.WriteInt("Param", "AdrHex", 1));
    EXPECT_EQ(store.GetInt("Param", "AdrHex", 0), 1);
    // What cannot be read is not replaced.
    CProfileStore onFolder(folder);
    EXPECT_FALSE(onFolder.WriteInt("Param", "AdrHex", 1));
}

TEST(ProfileStore, WriteLeavesNoTemporaryFile) {
    TempDir dir;
    CProfileStore store(dir.File("p.ini"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.WriteInt("Param", "AdrHex", i));
    // The lock file stays: removing it could let two writers lock two different files.
    const std::vector<std::string> kept{"p.ini", "p.ini.lock"};
    EXPECT_EQ(Names(dir.Path()), kept);

    // A write that cannot be done leaves nothing behind and reads stay defaults.
    CProfileStore nowhere(dir.File("fehlt/p.ini"));
    EXPECT_FALSE(nowhere.WriteInt("Param", "AdrHex", 1));
    EXPECT_EQ(nowhere.GetInt("Param", "AdrHex", 0), 0);
    EXPECT_EQ(Names(dir.Path()), kept);
}

TEST(ProfileStore, ValuesThatWouldBreakTheFileAreRefused) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[Param]\nAdrHex=1\n");
    CProfileStore store(path);
    EXPECT_FALSE(store.WriteString("Suchen", "Verzeichnis", "/a\n[Param]\nAdrHex=0"));
    EXPECT_FALSE(store.WriteString("Par]am", "X", "1"));
    EXPECT_FALSE(store.WriteString("Param", "A=b", "1"));
    EXPECT_FALSE(store.WriteString("Param", "", "1"));
    EXPECT_EQ(ReadText(path), "[Param]\nAdrHex=1\n");
}

TEST(ProfileStore, ChangesByAnotherWriterAreSeen) {
    TempDir dir;
    CProfileStore first(dir.File("p.ini"));
    CProfileStore second(dir.File("p.ini"));
    ASSERT_TRUE(first.WriteInt("Param", "AdrHex", 1));
    EXPECT_EQ(second.GetInt("Param", "AdrHex", 0), 1);
    ASSERT_TRUE(second.WriteInt("Param", "Flach", 1));
    // The first writer's next write keeps the second's key.
    ASSERT_TRUE(first.WriteInt("Param", "AdrHex", 0));
    EXPECT_EQ(first.GetInt("Param", "Flach", 0), 1);
    EXPECT_EQ(ReadText(dir.File("p.ini")), "[Param]\nAdrHex=0\nFlach=1\n");

    // An edit in place that keeps the size and the time is seen too.
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("p.ini").c_str(), &before), 0);
    std::FILE* edit = std::fopen(dir.File("p.ini").c_str(), "r+b");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(std::fputs("[Param]\nAdrHex=1", edit), 1);
    std::fclose(edit);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("p.ini").c_str(), times, 0), 0);
    EXPECT_EQ(first.GetInt("Param", "AdrHex", 0), 1);
}

// Every write of several writers at once says it succeeded and no key is lost, also in a
// folder that may be written but not listed.
TEST(ProfileStore, WritersAtOnceKeepEachOthersKeys) {
    constexpr int KEYS = 100;
    const char* const sections[] = {"Erster", "Zweiter", "Dritter"};
    for (const mode_t mode : {0700, 0300}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string folder = dir.File("profil");
        ASSERT_EQ(::mkdir(folder.c_str(), mode), 0);
        const std::string path = folder + "/p.ini";
        const auto writer = [&](const std::string& section) {
            DropFolderRightsOfThisThread();
            CProfileStore store(path);
            for (int i = 0; i < KEYS; ++i)
                EXPECT_TRUE(store.WriteInt(section, "K" + std::to_string(i), i));
        };
        std::vector<std::thread> writers;
        for (const char* section : sections)
            writers.emplace_back(writer, section);
        for (std::thread& w : writers)
            w.join();
        CProfileStore check(path);
        for (const char* section : sections) {
            for (int i = 0; i < KEYS; ++i)
                EXPECT_EQ(check.GetInt(section, "K" + std::to_string(i), -1), i) << section << i;
        }
        ::chmod(folder.c_str(), 0700);
    }
}

// A write that cannot have the lock fails and leaves the file as it was: written without it,
// it could drop the keys of the writer that holds it.
TEST(ProfileStore, AWriteWithoutTheLockIsRefused) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[Param]\nAdrHex=1\n");
    const std::string lockPath = path + ".lock";
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    CProfileStore store(path);
    EXPECT_FALSE(store.WriteInt("Param", "AdrHex", 0));
    store.BeginBatch();
    EXPECT_TRUE(store.WriteInt("Param", "Flach", 1));
    EXPECT_FALSE(store.EndBatch());
    EXPECT_EQ(ReadText(path), "[Param]\nAdrHex=1\n");
    // What was not written does not read as if it had been.
    EXPECT_EQ(store.GetInt("Param", "AdrHex", 0), 1);
    EXPECT_EQ(store.GetInt("Param", "Flach", 0), 0);
    ::close(holder);

    // A lock file that cannot be opened.
    ASSERT_EQ(::unlink(lockPath.c_str()), 0);
    ASSERT_EQ(::mkdir(lockPath.c_str(), 0700), 0);
    EXPECT_FALSE(store.WriteInt("Param", "AdrHex", 0));
    EXPECT_EQ(ReadText(path), "[Param]\nAdrHex=1\n");
}

// The reader leaves a file of more than 16 MiB alone. A write never makes one: that would turn
// every key into its default and refuse every later write.
TEST(ProfileStore, AWriteThatWouldPassTheReadersLimitIsRefused) {
    constexpr size_t LIMIT = size_t{16} << 20;
    const std::string head = "[Param]\nAdrHex=1\n;";
    struct Case {
        const char* name;
        std::string tail;
        bool bWritten;
    } const cases[] = {
        // Every line is written with its line break.
        {"at the limit without a final line break", "", false},
        {"at the limit with one", "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string content = head + std::string(LIMIT - head.size() - c.tail.size(), 'x') + c.tail;
        ASSERT_EQ(content.size(), LIMIT);
        const std::string path = dir.Write("p.ini", content);
        CProfileStore store(path);
        // The same length of value: only the final line break can make the file longer.
        EXPECT_EQ(store.WriteInt("Param", "AdrHex", 0), c.bWritten);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, static_cast<off_t>(LIMIT));
        CProfileStore fresh(path);
        EXPECT_EQ(fresh.GetInt("Param", "AdrHex", -1), c.bWritten ? 0 : 1);
        EXPECT_EQ(store.GetInt("Param", "AdrHex", -1), c.bWritten ? 0 : 1);
    }
}

TEST(ProfileStore, ABatchWritesOnceAtItsEndWhileOthersWait) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[Param]\nAdrHex=1\n");
    CProfileStore store(path);
    CProfileStore other(path);
    store.BeginBatch();
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(store.WriteInt("Pyxwell", "K" + std::to_string(i), i));
    EXPECT_EQ(store.GetInt("Pyxwell", "K3", 0), 3);
    EXPECT_EQ(ReadText(path), "[Param]\nAdrHex=1\n");
    // Another instance's write waits for the batch and then keeps its keys.
    std::thread waiting([&] { EXPECT_TRUE(other.WriteInt("Param", "Flach", 1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadText(path), "[Param]\nAdrHex=1\n");
    EXPECT_TRUE(store.EndBatch());
    waiting.join();
    EXPECT_EQ(store.GetInt("Param", "Flach", 0), 1);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(other.GetInt("Pyxwell", "K" + std::to_string(i), -1), i);

    // Values the file already holds are not written again.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    store.BeginBatch();
    EXPECT_TRUE(store.WriteInt("Pyxwell", "K3", 3));
    EXPECT_TRUE(store.EndBatch());
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

} // namespace
