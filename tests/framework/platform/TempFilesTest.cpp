/*
 * Checks that TempFiles makes one private folder that only its owner can open, creates distinct
 * owner-only files in it from a prefix and a suffix, deletes folder and files together, and
 * refuses any request that would place a file elsewhere.
 */
#include "framework/platform/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::TempFiles;

TEST(TempFiles, PrivateFolderAndExclusiveFilesAreOwnerOnly)
{
    // PrivateFolder must give the same path on every call, so the files made below land in it.
    // lstat checks the folder entry itself without following a link.
    const std::string folder = TempFiles::PrivateFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 0777 drops the file-type bits, so any group or other permission makes this
    // fail.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(TempFiles::PrivateFolder(), folder); // made once

    std::string first;
    std::string second;
    // An empty folder argument means the private folder, as the parent-path check below shows. Two
    // calls with the same prefix and suffix must still give different names.
    ASSERT_EQ(TempFiles::CreateUnique("", "TZU", ".tmp", &first), 0);
    ASSERT_EQ(TempFiles::CreateUnique("", "TZU", ".tmp", &second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path().string(), folder);
    // rfind from position 0 matches only at the start, so this checks that the name begins with
    // the prefix.
    EXPECT_EQ(fs::path(first).filename().string().rfind("TZU", 0), 0u);
    EXPECT_EQ(fs::path(first).extension().string(), ".tmp");
    ASSERT_EQ(::lstat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The files are gone as well, so removal does not require them to be deleted first.
    TempFiles::RemovePrivateFolder();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(TempFiles, RefusesNamesThatLeaveTheFolder)
{
    std::string path;
    // A prefix or suffix with a separator, a folder that does not exist, and a null out pointer
    // each give 1.
    EXPECT_EQ(TempFiles::CreateUnique("", "../TZU", ".tmp", &path), 1);
    EXPECT_EQ(TempFiles::CreateUnique("", "TZU", "/x", &path), 1);
    EXPECT_EQ(TempFiles::CreateUnique("/nonexistent-folder-for-tintora", "TZU", ".tmp", &path), 1);
    EXPECT_EQ(TempFiles::CreateUnique("", "TZU", ".tmp", nullptr), 1);
    // Removes anything these calls made, so no private folder carries over into later tests.
    TempFiles::RemovePrivateFolder();
}
