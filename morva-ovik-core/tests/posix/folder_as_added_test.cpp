// A folder as the user adds it: a link on its way that another user made refuses it, naming the link
// and its owner; the user's own links and root's are followed once, and what is kept is the real
// folder, its real path and its identity. Each row makes its links in a small fresh fixture:
//
//   shared/            0777: anyone may make links here
//   shared/private/    the user's private folder
//   mine/real/deeper/  the user's own folders
//   mine/file.txt
//
// Links owned by another user are made by root (lchown), so those rows skip elsewhere.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "posix/folder_as_added.hpp"
#include "support/as_user.hpp"
#include "support/printers.hpp"
#include "support/small_inode_ext4.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ScratchFolder;

// The refusals expected below spell out "nobody (uid 65534)", so the rows using it need a system
// that has this name for the uid.
constexpr uid_t nobody = 65534;  // a user the system names ("nobody" on Debian)

// The paths are initialised in the order they are declared, each from one above it, so root has to
// stay first and shared and mine ahead of the folders inside them.
struct Fixture {
    ScratchFolder root;
    fs::path shared = root / "shared";
    fs::path private_folder = shared / "private";
    fs::path mine = root / "mine";
    fs::path real = mine / "real";
    fs::path deeper = real / "deeper";

    Fixture() {
        // Readable by the second user of the tests that run as one.
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        // This makes shared on the way to private. The mode of shared is set afterwards with
        // chmod, because the mode given at creation is cut down by the umask, which could take the
        // write permission for others away.
        fs::create_directories(private_folder);
        fs::create_directories(deeper);
        ::chmod(shared.c_str(), 0777);
        testing::write_file(mine / "file.txt", "not a folder");
    }
};

// A link at `at` to `target` (taken as written: relative stays relative), made by `owner`.
void make_link(const fs::path& at, const fs::path& target, uid_t owner = ::geteuid()) {
    // The standard call takes the target first and the link second, the reverse of this helper. It
    // does not ask whether the target exists, which the rows with dangling links and loops rely
    // on.
    fs::create_directory_symlink(target, at);
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // folder behind it. Giving a file to another user needs root, so tests that pass an owner skip
    // without it.
    if (owner != ::geteuid()) {
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
    }
}

// The identity of the real folder, read the way hold_folder reads it later.
std::optional<FolderIdentity> held_identity(const fs::path& folder) {
    // A folder that cannot be held gives an empty optional. Tests that compare with this value
    // mostly assert first that the identity they got is there, since two empty optionals would be
    // equal.
    auto held = hold_folder(folder);
    if (!held) return std::nullopt;
    return held->folder_identity();
}

// The middle part appears only when the link is not the added path itself. For shared/via/real
// with the link at shared/via, the text goes on with ", on the way to" and the full path of
// shared/via/real; for shared/card added directly it is left out.
std::string others_link_text(const fs::path& link, const std::string& owner, const fs::path& added) {
    return fmt::format("{} is a link made by {} to another folder{}: Ovik never follows another user's link to a "
                       "folder; add the folder where it really is",
                       link.string(), owner, link == added ? "" : ", on the way to " + added.string());
}

struct Link {
    fs::path at;
    fs::path target;
};

TEST(FolderAsAdded, TheUsersOwnLinksAreFollowedOnceAndTheRealFolderIsKept) {
    struct Case {
        const char* why;
        // Links and paths are functions of the fixture because the scratch folder's path exists
        // only once a row's own fixture is made.
        std::function<std::vector<Link>(const Fixture&)> links;  // all the user's own
        std::function<fs::path(const Fixture&)> added;
        std::function<fs::path(const Fixture&)> kept;
    };
    const Case cases[] = {
        {"a real folder, its path written loosely",
         [](const Fixture&) { return std::vector<Link>{}; },
         [](const Fixture& f) { return fs::path(f.mine.string() + "//./real/"); },
         [](const Fixture& f) { return f.real; }},
        {"the folder itself is the user's link",
         [](const Fixture& f) { return std::vector<Link>{{f.shared / "card", f.real}}; },
         [](const Fixture& f) { return f.shared / "card"; },
         [](const Fixture& f) { return f.real; }},
        {"the user's link in the middle of the path",
         [](const Fixture& f) { return std::vector<Link>{{f.shared / "via", f.mine}}; },
         [](const Fixture& f) { return f.shared / "via" / "real" / "deeper"; },
         [](const Fixture& f) { return f.deeper; }},
        {"a relative link, from the folder that holds it",
         [](const Fixture& f) { return std::vector<Link>{{f.mine / "rel", "real/deeper"}}; },
         [](const Fixture& f) { return f.mine / "rel"; },
         [](const Fixture& f) { return f.deeper; }},
        {"a link with \"..\" in its target",
         [](const Fixture& f) { return std::vector<Link>{{f.deeper / "up", "../../real"}}; },
         [](const Fixture& f) { return f.deeper / "up" / "deeper"; },
         [](const Fixture& f) { return f.deeper; }},
        {"\"..\" after a link goes up from where the link led, not back beside the link",
         [](const Fixture& f) { return std::vector<Link>{{f.shared / "card", f.deeper}}; },
         [](const Fixture& f) { return f.shared / "card" / ".."; },
         [](const Fixture& f) { return f.real; }},
        {"a chain of links, relative and absolute",
         [](const Fixture& f) {
             // The walk goes from shared/a to shared/b, as "b" is relative to the folder holding
             // the link, then by an absolute target to mine/c, and from there by "real" to
             // mine/real. Resolving "real" against shared would miss it.
             return std::vector<Link>{{f.shared / "a", "b"}, {f.shared / "b", f.mine / "c"}, {f.mine / "c", "real"}};
         },
         [](const Fixture& f) { return f.shared / "a"; },
         [](const Fixture& f) { return f.real; }},
        {"a chain of 40 links, as many as the system follows",
         [](const Fixture& f) {
             std::vector<Link> chain;
             // The loop makes 39 links, l1 to l2 up to l39 to l40; the line after it adds l40 to
             // real, the fortieth. The loop test further down uses one link more and expects a
             // refusal, so the two together fix the limit on both sides.
             for (int i = 1; i < 40; ++i) chain.push_back({f.mine / fmt::format("l{}", i), fmt::format("l{}", i + 1)});
             chain.push_back({f.mine / "l40", "real"});
             return chain;
         },
         [](const Fixture& f) { return f.mine / "l1"; },
         [](const Fixture& f) { return f.real; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh fixture for each row lets several rows use the same link name, such as
        // shared/card, without finding the one made before.
        const Fixture f;
        for (const Link& link : c.links(f)) make_link(link.at, link.target);
        const fs::path added = c.added(f);
        const auto got = folder_as_added(added);
        ASSERT_TRUE(got.has_value()) << got.error().text();
        EXPECT_EQ(got->path, c.kept(f));
        // The system's own resolution of the same path agrees, and the identity is the real folder's.
        EXPECT_EQ(got->path, fs::canonical(added));
        // Without this check a missing identity on both sides would pass the comparison below.
        ASSERT_TRUE(got->identity.has_value());
        EXPECT_EQ(got->identity, held_identity(c.kept(f)));
    }
}

// Links are followed as far as the path exists and the rest is appended: shared/card/gone becomes
// mine/real/gone when card links to real. A dangling link is replaced by the place it points to,
// mine/nothing, rather than kept as the link.
TEST(FolderAsAdded, APathThatNamesNoFolderIsKeptWithoutAnIdentityAsItAlwaysWas) {
    // The job is still added and the scan says what it finds; the part that exists is resolved.
    struct Case {
        const char* why;
        // Some rows make their link inside this function, so it may be called only once for each
        // fixture: a second call would find the link already there and throw.
        std::function<fs::path(const Fixture&)> added;
        std::function<fs::path(const Fixture&)> kept;
    };
    const Case cases[] = {
        {"a folder that does not exist", [](const Fixture& f) { return f.mine / "gone" / "card"; },
         [](const Fixture& f) { return f.mine / "gone" / "card"; }},
        {"a file, not a folder", [](const Fixture& f) { return f.mine / "file.txt"; },
         [](const Fixture& f) { return f.mine / "file.txt"; }},
        {"a folder below a file", [](const Fixture& f) { return f.mine / "file.txt" / "card"; },
         [](const Fixture& f) { return f.mine / "file.txt" / "card"; }},
        {"a missing folder behind the user's own link",
         [](const Fixture& f) {
             make_link(f.shared / "card", f.real);
             return f.shared / "card" / "gone";
         },
         [](const Fixture& f) { return f.real / "gone"; }},
        {"the user's link to nothing", [](const Fixture& f) {
             make_link(f.mine / "dangling", "nothing");
             return f.mine / "dangling";
         },
         [](const Fixture& f) { return f.mine / "nothing"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Fixture f;
        const auto got = folder_as_added(c.added(f));
        ASSERT_TRUE(got.has_value()) << got.error().text();
        // The expected value is built from a path alone, so the comparison also requires that no
        // identity was kept.
        EXPECT_EQ(*got, NamedFolder(c.kept(f)));
    }
}

TEST(FolderAsAdded, AFolderTheSystemCouldNotLookAtIsRefusedRatherThanKeptWithoutItsIdentity) {
    // A folder kept without its identity is never checked again: a walk that ran out of descriptors
    // must not let one through that way.
    const Fixture f;
    fs::path deep = f.real;
    // Forty levels against the eight spare descriptors allowed below: a walk that keeps a
    // descriptor open at each level runs out long before the end.
    for (int i = 0; i < 40; ++i) deep /= "d";
    fs::create_directories(deep);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // dup returns the lowest free descriptor number, which shows where free numbers begin in this
    // process; the number is given back at once.
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit tight = before;
    // The limit is one above the highest number allowed. If the lowest free number is 5, the limit
    // becomes 13 and at most the eight numbers 5 to 12 can be opened. Only the soft limit is
    // lowered, since a process without privileges may raise that again up to the hard one.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto got = folder_as_added(deep);
    // The old limit comes back before the result is checked. A failing ASSERT leaves the test at
    // once, and the tests after it would otherwise run short of descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_FALSE(got.has_value()) << got->path;
    // The refusal names the whole folder that was added, not the level where the walk stopped, and
    // carries EMFILE, the error for the limit of a single process.
    EXPECT_EQ(got.error(), folder_unopenable(deep, EMFILE));
}

// Here the test runs as root, so a link counts as another user's whenever its owner is not uid 0.
// The rows vary where the link lies, how its target is written and whether the system has a name
// for its owner.
TEST(FolderAsAdded, ALinkMadeByAnotherUserRefusesTheFolderNamingTheLinkAndItsOwner) {
    if (!testing::can_switch_users()) GTEST_SKIP() << "a link of another user's needs root to make";
    struct Case {
        const char* why;
        // An action instead of a list of links as in the test above, because each link here may
        // have an owner of its own.
        std::function<void(const Fixture&)> links;
        std::function<fs::path(const Fixture&)> added;
        std::function<fs::path(const Fixture&)> named;  // the link the refusal names
        std::string owner;
    };
    const Case cases[] = {
        {"the card folder replaced by the neighbour's link to the user's private folder",
         [](const Fixture& f) { make_link(f.shared / "card", f.private_folder, nobody); },
         [](const Fixture& f) { return f.shared / "card"; }, [](const Fixture& f) { return f.shared / "card"; },
         "nobody (uid 65534)"},
        {"a link by a user the system cannot name is named by the uid",
         [](const Fixture& f) { make_link(f.shared / "card", f.private_folder, testing::neighbour); },
         [](const Fixture& f) { return f.shared / "card"; }, [](const Fixture& f) { return f.shared / "card"; },
         "user 61002"},
        {"the neighbour's link in the middle of the path",
         [](const Fixture& f) { make_link(f.shared / "via", f.mine, nobody); },
         [](const Fixture& f) { return f.shared / "via" / "real"; }, [](const Fixture& f) { return f.shared / "via"; },
         "nobody (uid 65534)"},
        {"the neighbour's link behind the user's own link, named where it really is",
         [](const Fixture& f) {
             // mine/hop belongs to the user running the test and is followed; it leads to
             // shared/card, which does not. The refusal therefore names shared/card and, as the
             // path added was mine/hop, ends its first part with "on the way to" that path.
             make_link(f.mine / "hop", f.shared / "card");
             make_link(f.shared / "card", f.private_folder, nobody);
         },
         [](const Fixture& f) { return f.mine / "hop"; }, [](const Fixture& f) { return f.shared / "card"; },
         "nobody (uid 65534)"},
        {"a relative link of the neighbour's",
         [](const Fixture& f) { make_link(f.shared / "card", "private", nobody); },
         [](const Fixture& f) { return f.shared / "card"; }, [](const Fixture& f) { return f.shared / "card"; },
         "nobody (uid 65534)"},
        {"the neighbour's link in front of a folder that does not exist yet",
         [](const Fixture& f) { make_link(f.shared / "card", f.private_folder, nobody); },
         [](const Fixture& f) { return f.shared / "card" / "gone"; },
         [](const Fixture& f) { return f.shared / "card"; },
         "nobody (uid 65534)"},
        {"a link of another user's, when the user is root, is another user's too",
         [](const Fixture& f) { make_link(f.shared / "card", f.private_folder, testing::user); },
         [](const Fixture& f) { return f.shared / "card"; }, [](const Fixture& f) { return f.shared / "card"; },
         "user 61001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Fixture f;
        // The links have to be in place before the folder is added, since the owner is judged at
        // that moment.
        c.links(f);
        const fs::path added = c.added(f);
        const auto got = folder_as_added(added);
        ASSERT_FALSE(got.has_value()) << got->path;
        EXPECT_EQ(got.error().kind(), CoreError::Kind::Io);
        // The whole sentence is compared, so a change to the wording, the owner's form or the link
        // named shows up here.
        EXPECT_EQ(got.error().cause(), others_link_text(c.named(f), c.owner, added));
    }
}

TEST(FolderAsAdded, TheLinksTrustedAreTheUsersOwnAndRootsAsTheUserRunningItSeesThem) {
    // As root every link of root's is the user's own; a second user tells the two apart.
    if (!testing::can_switch_users()) GTEST_SKIP() << "a second user needs root";
    // Everything is made as root before the switch: only root can hand links to other users. The
    // fixture opens its root folder to others for reading so that the second user can reach the
    // links.
    const Fixture f;
    make_link(f.shared / "roots", f.private_folder, 0);
    make_link(f.shared / "users", f.private_folder, testing::user);
    make_link(f.shared / "neighbours", f.private_folder, testing::neighbour);
    // Read before the switch too, so the second user's result is compared with what root saw of
    // the same folder.
    const auto expected = held_identity(f.private_folder);
    const int status = testing::as_user(testing::user, [&] {
        // All results have to fit in the one number returned, so each check becomes a bit, the
        // first one highest. With both links followed, found goes 0, 1, 3, and the refusal makes
        // it 3 * 2 + 1 = 7, or 0b111. A result of 0b011 would say that only root's link was not
        // followed as expected.
        int found = 0;
        for (const char* name : {"roots", "users"}) {
            const auto got = folder_as_added(f.shared / name);
            if (got && got->path == f.private_folder && got->identity == expected) found = found * 2 + 1;
            else found = found * 2;
        }
        const auto theirs = folder_as_added(f.shared / "neighbours");
        // The error may be read only when there is no value, so the test for that comes first.
        // Only the start of the sentence is compared, which is enough to tell the link and its
        // owner.
        const bool refused = !theirs && theirs.error().cause().starts_with((f.shared / "neighbours").string() +
                                                                            " is a link made by user 61002");
        return found * 2 + (refused ? 1 : 0);
    });
    EXPECT_EQ(status, 0b111) << "root's link followed, the user's own followed, the neighbour's refused";
}

TEST(FolderAsAdded, ALoopOrAChainLongerThanTheSystemFollowsIsRefusedAtOnce) {
    struct Case {
        const char* why;
        // Targets are relative names, so each one is looked up in mine, beside the link that holds
        // it.
        std::vector<std::pair<std::string, std::string>> links;  // in mine/: name, target
        const char* added;
    };
    std::vector<std::pair<std::string, std::string>> too_long;
    // These are 40 links, l1 to l2 up to l40 to l41; l41 to real is the forty-first. The chain
    // does end at a real folder, so it is refused for its length alone.
    for (int i = 1; i <= 40; ++i) too_long.emplace_back(fmt::format("l{}", i), fmt::format("l{}", i + 1));
    too_long.emplace_back("l41", "real");
    const Case cases[] = {
        {"a link to itself", {{"self", "self"}}, "self"},
        {"two links to each other", {{"a", "b"}, {"b", "a"}}, "a"},
        {"a loop reached in the middle of the path", {{"a", "b"}, {"b", "a"}}, "a/real"},
        {"a chain of 41 links", too_long, "l1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Fixture f;
        for (const auto& [name, target] : c.links) make_link(f.mine / name, target);
        const fs::path added = f.mine / c.added;
        // The system refuses the same path the same way.
        EXPECT_EQ(::open(added.c_str(), O_PATH | O_CLOEXEC), -1);
        EXPECT_EQ(errno, ELOOP);
        const auto got = folder_as_added(added);
        ASSERT_FALSE(got.has_value()) << got->path;
        // The text starts with the path as it was added, not with the link where the walk gave up:
        // for a/real it names mine/a/real, though the loop lies between a and b.
        EXPECT_EQ(got.error().cause(), added.string() +
                                           " cannot be added (Too many levels of symbolic links): its links lead "
                                           "round in a loop, or through more than 40 links; add the folder where it "
                                           "really is");
    }
}

// Restores the current folder when it ends.
class InFolder {
public:
    // The old folder is read in the initialiser, before the body changes it; the other way round,
    // the destructor would stay in the new folder.
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    // Runs also when a failed ASSERT leaves the test early, so later tests find the current folder
    // they expect.
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

TEST(FolderAsAdded, ARelativePathIsWalkedFromTheCurrentFolderAndUpFromItsRealPath) {
    const Fixture f;
    make_link(f.shared / "card", f.deeper);
    // Declared after the fixture and so destroyed before it: the process has left the scratch
    // folder by the time the fixture goes away.
    const InFolder here(f.real);
    // All rows start from mine/real. In "../../shared/card/.." the first two steps up reach the
    // fixture's root, card leads to mine/real/deeper, and the last step goes up from there to
    // mine/real, not to shared. An empty path means the current folder itself, and going up from
    // "/" stays at "/".
    const std::pair<const char*, fs::path> cases[] = {
        {"deeper", f.deeper},
        {"", f.real},
        {"..", f.mine},
        {"../../shared/card", f.deeper},
        {"../../shared/card/..", f.real},
        {"../../../../../../../../../../../..", "/"},
    };
    for (const auto& [added, kept] : cases) {
        SCOPED_TRACE(added);
        const auto got = folder_as_added(added);
        ASSERT_TRUE(got.has_value()) << got.error().text();
        EXPECT_EQ(got->path, kept);
        EXPECT_EQ(got->identity, held_identity(kept));
    }
}

TEST(FolderAsAdded, WithoutBirthTimesTheIdentityKeptIsTheOneARunHoldingTheFolderReads) {
    // There the inode's generation tells the folder apart, and only a descriptor opened for reading
    // can ask it: an identity without it would call the folder swapped at the first run.
    testing::SmallInodeExt4 disk;
    // The reason is printed with the skip, so a machine that cannot provide such a file system
    // does not look like one that passed.
    if (disk.unavailable()) GTEST_SKIP() << "no file system without birth times: " << *disk.unavailable();
    const fs::path card = disk.root() / "card";
    fs::create_directory(card);
    const Fixture f;
    // The user's link leads from the scratch folder onto the other disk, so the identity has to be
    // that of the folder behind the link, read on its own file system.
    make_link(f.shared / "card", card);
    const auto got = folder_as_added(f.shared / "card");
    ASSERT_TRUE(got.has_value()) << got.error().text();
    ASSERT_TRUE(got->identity.has_value());
    // Checked separately because the comparison below would also hold if both identities lacked
    // the generation.
    EXPECT_TRUE(got->identity->generation.has_value());
    EXPECT_EQ(*got, NamedFolder(card, held_identity(card)));
    // Holding the folder by the kept value repeats what a run does first, so a wrong or partial
    // identity would be refused here.
    EXPECT_TRUE(hold_folder(*got).has_value());
}

TEST(FolderAsAdded, AFolderSwappedForALinkAfterItWasAddedIsRefusedWhenItIsHeld) {
    // The link rule is for the moment the folder is added; after that the identity kept does the work,
    // whoever made the link.
    const Fixture f;
    const fs::path card = f.shared / "card";
    fs::create_directory(card);
    const auto added = folder_as_added(card);
    ASSERT_TRUE(added.has_value() && added->identity.has_value());
    // Holding works before the swap, which shows that the refusal at the end comes from the swap
    // and not from the folder or the way it was added.
    ASSERT_TRUE(hold_folder(*added).has_value());
    // The folder that was added still exists with its identity unchanged, but under another name.
    // Only what the old path leads to is different.
    fs::rename(card, f.shared / "card-before");
    // The link belongs to the user running the test, so adding this path now would follow it. The
    // refusal below can come only from the identity kept in added.
    make_link(card, f.private_folder);
    const auto held = hold_folder(*added);
    ASSERT_FALSE(held.has_value());
    EXPECT_EQ(held.error(), folder_swapped(card));
}

}  // namespace
}  // namespace ovik
