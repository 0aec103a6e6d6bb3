/*
 * Runs CUtil::SplitPath over a table of paths and checks the directory, name and extension it
 * gives. The directory keeps its trailing slash, the extension starts at the last dot after it,
 * and a backslash is no separator. Every case must also join back into the original path.
 */
#include "app/CUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitPath, SplitsIntoDriveDirectoryNameAndExtension) {
    const struct {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"/daten/probe.bin", "/daten/", "probe", ".bin"},
        {"probe.bin", "", "probe", ".bin"},
        {"/daten/a.tar.gz", "/daten/", "a.tar", ".gz"},
        {"/daten.alt/probe", "/daten.alt/", "probe", ""},
        {"/daten/", "/daten/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"/home/u/.bashrc", "/home/u/", "", ".bashrc"},
        {"name.", "", "name", "."},
        {"C:\\daten\\probe.bin", "", "C:\\daten\\probe", ".bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CUtil parts;
        // Filled first, so the check below proves that SplitPath empties the drive.
        parts.m_strDrive = "vorher";
        parts.SplitPath(c.path);
        EXPECT_EQ(parts.m_strDrive, "");
        EXPECT_EQ(parts.m_strDir, c.dir);
        EXPECT_EQ(parts.m_strFName, c.fname);
        EXPECT_EQ(parts.m_strExt, c.ext);
        EXPECT_EQ(parts.m_strDrive + parts.m_strDir + parts.m_strFName + parts.m_strExt, c.path);
    }
}

} // namespace
