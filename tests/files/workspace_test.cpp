/*
 * Tests how the data folder is chosen and filled, and how the defaults folders are derived from
 * the program's folder. The fixture builds a temporary root with an empty working folder, an
 * installed folder holding every data file as "installed <name>", and a source folder holding only
 * the descriptions file. choose() offers the working folder, a per-user folder that does not exist
 * yet, and the defaults in order: installed first, then source.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/workspace.h"
#include "temp_files.h"

namespace {

// A working folder, an installed and a source-tree defaults folder, and the
// place of a per-user data folder that does not exist yet.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* name : {"work", "installed", "source"}) {
            ASSERT_TRUE(QDir(root_.path()).mkdir(name));
        }
        for (const QString& name : data_file_names()) {
            put("installed/" + name, "installed " + name.toUtf8());
        }
        // The source folder holds only this file, so a test can see which defaults folder a
        // missing file is taken from.
        put("source/NV_Descriptions.txt", "source descriptions");
    }

    QString at(const QString& relative) const { return root_.filePath(relative); }

    void put(const QString& relative, const QByteArray& bytes) const {
        QFile f(at(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QString choose() const {
        return choose_data_folder(at("work"), at("home/.local/share/tessarel"),
                                  {at("installed"), at("source")});
    }

    QTemporaryDir root_;
};

}  // namespace

TEST_F(DataFolder, WorkingFolderWithRegionFileIsUsedAsItIs) {
    put("work/config_nv_regions.txt", "mine");
    EXPECT_EQ(choose(), QDir(at("work")).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(at("home")));
    EXPECT_EQ(file_bytes(at("work/config_nv_regions.txt")), "mine");
    // The working folder is used as it is: no default is copied into it.
    EXPECT_FALSE(QFileInfo::exists(at("work/read_content.txt")));
}

TEST_F(DataFolder, FirstStartFillsTheUserFolderFromTheDefaults) {
    // Other data files in the working folder do not make it the data folder.
    put("work/read_content.txt", "content of the working folder");
    const QString user = at("home/.local/share/tessarel");
    EXPECT_EQ(choose(), QDir(user).absolutePath());
    for (const QString& name : data_file_names()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(file_bytes(user + "/" + name), "installed " + name.toUtf8());
        // Each copy is made writable by its owner, even where the default it came from is not.
        EXPECT_TRUE(QFileInfo(user + "/" + name).permissions() & QFileDevice::WriteOwner);
    }
    // The content file will hold network keys.
    EXPECT_EQ(
        QFileInfo(user + "/read_content.txt").permissions() & QFileDevice::Permissions(0x7077),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DataFolder, FilesAlreadyThereAreNeverReplaced) {
    const QString user = at("home/.local/share/tessarel");
    ASSERT_TRUE(QDir().mkpath(user));
    put("home/.local/share/tessarel/config_nv_regions.txt", "edited regions");
    put("home/.local/share/tessarel/read_content.txt", "");
    // A dangling link still counts as a file that is there: it is neither followed nor replaced.
    ASSERT_TRUE(QFile::link(at("nowhere"), user + "/NV_Descriptions.txt"));
    EXPECT_EQ(choose(), QDir(user).absolutePath());
    EXPECT_EQ(file_bytes(user + "/config_nv_regions.txt"), "edited regions");
    EXPECT_EQ(file_bytes(user + "/read_content.txt"), "");
    EXPECT_EQ(QFileInfo(user + "/NV_Descriptions.txt").symLinkTarget(), at("nowhere"));
    // Only the missing icon was copied.
    EXPECT_EQ(file_bytes(user + "/corveth_logo.png"), "installed corveth_logo.png");
    // A second start changes nothing.
    put("installed/config_nv_regions.txt", "newer defaults");
    // Newer defaults do not replace a file the user folder already holds.
    EXPECT_EQ(choose(), QDir(user).absolutePath());
    EXPECT_EQ(file_bytes(user + "/config_nv_regions.txt"), "edited regions");
}

TEST_F(DataFolder, EachMissingFileComesFromTheFirstDefaultsFolderThatHasIt) {
    ASSERT_TRUE(QFile::remove(at("installed/NV_Descriptions.txt")));
    // The only descriptions file left is read-only, yet its copy must become owner-writable.
    ASSERT_TRUE(QFile::setPermissions(at("source/NV_Descriptions.txt"), QFileDevice::ReadOwner));
    const QString user = choose();
    EXPECT_EQ(file_bytes(user + "/NV_Descriptions.txt"), "source descriptions");
    EXPECT_TRUE(QFileInfo(user + "/NV_Descriptions.txt").permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(file_bytes(user + "/read_content.txt"), "installed read_content.txt");
}

TEST_F(DataFolder, WorkingFolderWhenTheUserFolderCannotBeMade) {
    // A plain file at "home" stops the user folder from being made, so the working folder is
    // chosen.
    put("home", "a file where the folder would go");
    EXPECT_EQ(choose(), QDir(at("work")).absolutePath());
}

TEST(DefaultDataFolders, InstalledBesideTheProgramAndTheSourceTreeForABuildTreeRun) {
    struct Case {
        const char* label;
        QString program;
        QStringList folders;
    };
    const QString share = QStringLiteral("/opt/t/share/tessarel");
    const QString source = QStringLiteral("/src/tessarel/resources");
    const QList<Case> cases{
        {"installed", "/opt/t/bin", {share}},
        {"build tree", "/src/tessarel/build", {"/src/tessarel/share/tessarel", source}},
        {"below the build tree",
         "/src/tessarel/build/src/",
         {"/src/tessarel/build/share/tessarel", source}},
        {"a sibling named alike", "/src/tessarel/build-release", {"/src/tessarel/share/tessarel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The share folder is the parent of the program's folder plus "share/tessarel":
        // "/opt/t/bin" gives "/opt/t/share/tessarel", and a trailing slash on the program's folder
        // is ignored. The source folder is added only when the program's folder is the build
        // folder or lies below it, so "build-release" gets none. The source path is passed with a
        // trailing slash and expected back without it.
        EXPECT_EQ(default_data_folders(c.program, "/src/tessarel/build", source + "/"), c.folders);
    }
}
