// Files that should be their owner's alone: which ones vorna-host names, and how.
#include "app/file_privacy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace vorna::host {
namespace {

// The mode is set with chmod after writing, because the mode a new ofstream file gets depends on
// the umask. EXPECT rather than ASSERT lets a failing chmod still return the path.
std::string createFile(const QTemporaryDir& folder, const char* name, mode_t mode) {
    const std::string path = folder.filePath(name).toStdString();
    std::ofstream(path) << "x";
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

// A warning is expected whenever any group or other bit, read or write, is set. The owner-only
// modes 0600, 0400 and 0700 get none. The mode is shown as four octal digits. The same file name
// is reused, and chmod changes it each round.
TEST(FilePrivacy, NamesEveryFileThatOthersCanOpen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        mode_t mode;
        bool warned;
        const char* shownMode;
    } cases[] = {
        {0600, false, ""},    {0400, false, ""},    {0700, false, ""},
        {0644, true, "0644"}, {0640, true, "0640"}, {0604, true, "0604"},
        {0620, true, "0620"}, {0602, true, "0602"}, {0666, true, "0666"},
    };
    for (const auto& c : cases) {
        const std::string path = createFile(folder, "host.db", c.mode);
        const auto warnings = openToOthersWarnings({path});
        // std::oct prints a failing mode in octal, the way the cases are written.
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u) << std::oct << c.mode;
        if (c.warned) {
            EXPECT_NE(warnings[0].find(path + " (modo " + c.shownMode + ")"), std::string::npos)
                << warnings[0];
            EXPECT_NE(warnings[0].find("chmod 600 '" + path + "'"), std::string::npos)
                << warnings[0];
        }
    }
}

// databaseFiles lists the database with its -wal and -shm companions. The -shm file is never
// created, so it is skipped rather than warned about, and only the 0644 -wal file is named.
TEST(FilePrivacy, DatabaseSideFilesAreCheckedAndMissingFilesIgnored) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string database = createFile(folder, "v.db", 0600);
    createFile(folder, "v.db-wal", 0644);
    const auto files = databaseFiles(database);
    EXPECT_EQ(files, (std::vector<std::string>{database, database + "-wal", database + "-shm"}));
    const auto warnings = openToOthersWarnings(files); // no -shm file: nothing to say of it
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(database + "-wal"), std::string::npos);
}

// The name holds a quote, a semicolon and spaces. The command single-quotes the whole path and
// writes each embedded quote as '\'', so the shell reads the name literally.
TEST(FilePrivacy, TheCommandCanBePastedWhateverThePath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = createFile(folder, "it's mine; rm -rf x.db", 0644);
    const auto warnings = openToOthersWarnings({path});
    ASSERT_EQ(warnings.size(), 1u);
    const std::string quoted = "'" + folder.path().toStdString() + "/it'\\''s mine; rm -rf x.db'";
    EXPECT_TRUE(warnings[0].ends_with("chmod 600 " + quoted)) << warnings[0];
}

} // namespace
} // namespace vorna::host
