// Which folder an identity names: a folder removed and made anew is another folder even when the
// file system hands it the old inode, with a birth time where the file system keeps one and the
// inode's generation where it keeps none; and identities stored before the generation was read
// still match the folder they were read from.

#include <fcntl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "posix/folder_walk.hpp"
#include "support/printers.hpp"
#include "support/small_inode_ext4.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ScratchFolder;
using testing::SmallInodeExt4;

// The folder's identity read the three ways the program reads it, which must agree: by its path
// (as a folder is added), through a descriptor, and as hold_folder sees it.
void expect_one_identity(const fs::path& folder, const FolderIdentity& identity) {
    EXPECT_EQ(identity_of(folder), identity) << folder;
    const OwnedFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(opened.is_open()) << folder;
    EXPECT_EQ(identity_of_fd(opened.get()), identity) << folder;
    const auto held = hold_folder(folder);
    ASSERT_TRUE(held.has_value()) << held.error().text();
    EXPECT_EQ(held->folder_identity(), identity) << folder;
}

// Removes the folder and makes it again until the file system hands out the old inode, setting
// each miss aside so that its inode stays taken; false when it never did.
bool make_anew_on_the_same_inode(const fs::path& folder, ino_t inode) {
    fs::remove(folder);
    for (int attempt = 0; attempt < 20; ++attempt) {
        fs::create_directory(folder);
        const auto made = identity_of(folder);
        if (made && made->inode == inode) return true;
        std::cout << "[ inode  ] try " << attempt << " got another inode\n";
        fs::rename(folder, folder.parent_path() / ("miss" + std::to_string(attempt)));
    }
    return false;
}

TEST(FolderIdentity, TellsAFolderMadeAnewApartOnlyWithABirthTime) {
    struct Case {
        const char* why;
        FolderIdentity identity;
        bool tells_apart;
    };
    const Case cases[] = {
        {"a birth time (ext4, btrfs, xfs)", {1, 2, BirthTime{1700000000, 5}, std::nullopt}, true},
        {"a generation (ext2, ext3, ext4 with small inodes): its owner may set it", {1, 2, std::nullopt, 7u}, false},
        {"neither (some network file systems, records from before)", {1, 2, std::nullopt, std::nullopt}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.identity.tells_new_folder_apart(), c.tells_apart) << c.why;
}

TEST(FolderIdentity, WithoutBirthTimesAFolderMadeAnewGetsAnotherGenerationUnlessItsOwnerSetsTheOldOne) {
    // The inode's generation tells a folder made anew apart only until its owner sets the old one,
    // which every one of these but checksummed ext4 allows: so no identity without a birth time
    // proves which folder it names.
    for (const testing::SmallInodeFs kind :
         {testing::SmallInodeFs::Ext4, testing::SmallInodeFs::Ext4WithoutChecksums, testing::SmallInodeFs::Ext2}) {
        SmallInodeExt4 disk(kind);
        if (disk.unavailable()) GTEST_SKIP() << "no file system without birth times: " << *disk.unavailable();
        const fs::path folder = disk.root() / "D";
        fs::create_directory(folder);
        const auto old = identity_of(folder);
        ASSERT_TRUE(old.has_value()) << disk.name();
        EXPECT_EQ(old->birth, std::nullopt) << disk.name() << ": 128-byte inodes keep no birth time";
        ASSERT_TRUE(old->generation.has_value()) << disk.name() << ": the ext family keeps a generation in every inode";
        EXPECT_FALSE(old->tells_new_folder_apart()) << disk.name();
        expect_one_identity(folder, *old);

        // A neighbour removes the folder and makes it again.
        ASSERT_TRUE(make_anew_on_the_same_inode(folder, old->inode)) << disk.name() << ": the old inode never came back";
        const auto made_anew = identity_of(folder);
        ASSERT_TRUE(made_anew.has_value()) << disk.name();
        EXPECT_EQ(made_anew->device, old->device) << disk.name();
        EXPECT_NE(made_anew->generation, old->generation) << disk.name();
        expect_one_identity(folder, *made_anew);
        // Held as the folder it was when it was added, it is refused.
        const auto held = hold_folder(NamedFolder(folder, old));
        ASSERT_FALSE(held.has_value()) << disk.name();
        EXPECT_THAT(held.error().text(), HasSubstr("is no longer the folder it was when it was added"));

        // Then it sets the old generation on the folder it made.
        const int set = SmallInodeExt4::set_generation(folder, *old->generation);
        if (!disk.generation_settable()) {
            EXPECT_EQ(set, ENOTTY) << disk.name() << ": metadata_csum keeps the generation out of the owner's hands";
            EXPECT_NE(identity_of(folder), old) << disk.name();
            continue;
        }
        ASSERT_EQ(set, 0) << disk.name();
        EXPECT_EQ(identity_of(folder), old) << disk.name() << ": the folder made anew passes for the old one";
    }
}

TEST(FolderIdentity, ALinkToAFolderWithoutABirthTimeNamesTheFolderWithItsGeneration) {
    // identity_of opens the folder to ask the generation: through a link, as the path is followed.
    SmallInodeExt4 disk;
    if (disk.unavailable()) GTEST_SKIP() << "no file system without birth times: " << *disk.unavailable();
    const fs::path folder = disk.root() / "D";
    fs::create_directory(folder);
    ScratchFolder elsewhere;
    fs::create_directory_symlink(folder, elsewhere / "link");
    const auto identity = identity_of(folder);
    ASSERT_TRUE(identity.has_value() && identity->generation.has_value());
    EXPECT_EQ(identity_of(elsewhere / "link"), identity);
}

TEST(FolderIdentity, WhereThereIsABirthTimeTheGenerationIsNotRead) {
    // Identities stored before the generation was read carry device, inode and birth time only, and
    // must still match the very folder they were read from.
    ScratchFolder scratch;
    const fs::path folder = scratch / "D";
    fs::create_directory(folder);
    const auto identity = identity_of(folder);
    ASSERT_TRUE(identity.has_value());
    if (!identity->birth) GTEST_SKIP() << "this machine's temporary folder keeps no birth time";
    EXPECT_EQ(identity->generation, std::nullopt);
    const FolderIdentity stored_before{identity->device, identity->inode, identity->birth};
    expect_one_identity(folder, stored_before);
}

}  // namespace
}  // namespace ovik
