// The warning for a move into a destination on another file system: when it is given, what it
// names, how few folders it looks at, and the real device lookup on real folders.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/move_devices.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

// Builds scans, settings and a scripted table of devices, and compares the whole text that
// move_devices_warning returns for them. file_at supplies scanned files that need not exist on
// disk, move_into the settings of a plain move, and FakeDevices both answers the lookups and
// records them, so a test can check the result and the cost. The last test drops the table and
// runs the real lookup on scratch folders, with /dev/shm as the second file system.
MxfFile file_at(const fs::path& path) {
    MxfFile file;
    file.path = path;
    file.file_name = path.filename().string();
    return file;
}

// Plays the disk: a device for each folder it knows, none for the others, and every folder asked.
struct FakeDevices {
    std::map<fs::path, dev_t> devices;
    std::vector<fs::path> asked;

    DeviceLookup lookup() {
        // The lambda holds a pointer to this object, so the FakeDevices must outlive the lookup it
        // hands out. The spelled-out return type lets one branch return nullopt and the other a
        // dev_t.
        return [this](const fs::path& folder) -> std::optional<dev_t> {
            // Recorded before the search, so a folder without a known device counts as asked too.
            asked.push_back(folder);
            const auto found = devices.find(folder);
            if (found == devices.end()) return std::nullopt;
            return found->second;
        };
    }
};

WorkingSettings move_into(std::optional<fs::path> destination) {
    WorkingSettings settings;
    settings.operation = RunOperation::Move;
    settings.in_place = false;
    settings.destination = std::move(destination);
    return settings;
}

// The tail shared by the expected warnings; they are compared in full, so a change of wording in
// the code must be made here as well.
const std::string what_to_do =
    ": a move stays on one file system (disk or partition), so every file would fail. Choose Copy to put the media on "
    "another disk.";

TEST(MoveDevices, OnlyAMoveIntoAnotherDeviceIsWarnedAndTheWarningNamesBothFolders) {
    const ScanOutput scan{{file_at("/cards/A/a.mxf"), file_at("/cards/A/b.mxf"), file_at("/cards/B/c.mxf")}, {}};
    // /unknown is left out on purpose: the fake then answers nullopt for it, as for a device that
    // cannot be told.
    const std::map<fs::path, dev_t> disks = {
        {"/cards/A", 1}, {"/cards/B", 2}, {"/same", 1}, {"/other", 3}, {"/with B", 2}};
    struct Case {
        const char* why;
        WorkingSettings settings;
        std::optional<std::string> warning;
    };
    // These three variants keep /other, which does give a warning for a plain move, so their
    // missing warning can come only from the one field changed.
    WorkingSettings copy = move_into("/other");
    copy.operation = RunOperation::Copy;
    WorkingSettings in_place = move_into("/other");
    in_place.in_place = true;
    WorkingSettings unknown_operation = move_into("/other");
    unknown_operation.operation = run_operation_from_text("rename");
    const Case cases[] = {
        {"a move into another device", move_into("/other"), "/other is on another disk or partition than /cards/A" + what_to_do},
        {"the first folder on the same device, the next not: that one is named", move_into("/same"),
         "/same is on another disk or partition than /cards/B" + what_to_do},
        {"on the device of one folder, not of the other", move_into("/with B"),
         "/with B is on another disk or partition than /cards/A" + what_to_do},
        {"a copy crosses devices", copy, std::nullopt},
        {"in place, the destination is not used", in_place, std::nullopt},
        {"no destination yet", move_into(std::nullopt), std::nullopt},
        {"an operation that is no operation", unknown_operation, std::nullopt},
        {"a destination whose device cannot be told", move_into("/unknown"), std::nullopt},
    };
    for (const Case& c : cases) {
        FakeDevices fake{disks, {}};
        EXPECT_EQ(move_devices_warning(scan, c.settings, fake.lookup()), c.warning) << c.why;
    }
}

TEST(MoveDevices, EachFolderIsLookedAtOnceAndAFolderThatCannotBeToldIsPassedOver) {
    // Files of two folders, in the order a scan of nested folders may give them.
    ScanOutput scan;
    // The two folders alternate through 1000 files, so remembering just the previous file's folder
    // would ask again for nearly every file; three lookups are expected in all.
    for (int i = 0; i < 500; ++i) {
        scan.files.push_back(file_at("/cards/A/" + std::to_string(i) + ".mxf"));
        scan.files.push_back(file_at("/cards/B/" + std::to_string(i) + ".mxf"));
    }
    FakeDevices same{{{"/cards/A", 1}, {"/cards/B", 1}, {"/out", 1}}, {}};
    EXPECT_EQ(move_devices_warning(scan, move_into("/out"), same.lookup()), std::nullopt);
    // The order counts too: the destination first, then the folders as they first appear in the
    // scan.
    EXPECT_EQ(same.asked, (std::vector<fs::path>{"/out", "/cards/A", "/cards/B"}));

    FakeDevices unknown_first{{{"/cards/B", 2}, {"/out", 1}}, {}};
    EXPECT_EQ(move_devices_warning(scan, move_into("/out"), unknown_first.lookup()),
              "/out is on another disk or partition than /cards/B" + what_to_do);

    // Devices 1 and 2 differ, so a move would be warned about; the copy has to be ruled out before
    // the first lookup.
    FakeDevices copy{{{"/cards/A", 1}, {"/out", 2}}, {}};
    WorkingSettings settings = move_into("/out");
    settings.operation = RunOperation::Copy;
    EXPECT_EQ(move_devices_warning(scan, settings, copy.lookup()), std::nullopt);
    EXPECT_TRUE(copy.asked.empty()) << "nothing to look at for a copy";
}

TEST(MoveDevices, TheRealLookupTakesTheNearestFolderThatExists) {
    testing::ScratchFolder dir;
    testing::write_file(dir / "file", "x");
    struct stat info {};
    ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
    struct Case {
        const char* why;
        fs::path folder;
        std::optional<dev_t> device;
    };
    // The expected device is the scratch folder's own st_dev. From new/deeper the lookup climbs
    // past two missing levels to reach it, while from file/below it meets a plain file and gives
    // nothing.
    const Case cases[] = {
        {"a folder that exists", dir.path(), info.st_dev},
        {"a destination that does not exist yet, two levels down", dir / "new" / "deeper", info.st_dev},
        {"below a file: nothing can be made there", dir / "file" / "below", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(device_of_nearest_folder(c.folder), c.device) << c.why;

    // GTEST_FAIL ends the test here, so a machine without /dev/shm shows a failure and not a
    // silent skip.
    if (!fs::is_directory("/dev/shm")) GTEST_FAIL() << "this test needs /dev/shm as a second file system";
    testing::ScratchFolder other("/dev/shm");
    const ScanOutput scan{{file_at(dir / "a.mxf")}, {}};
    EXPECT_EQ(move_devices_warning(scan, move_into(other / "new")),
              (other / "new").string() + " is on another disk or partition than " + dir.path().string() + what_to_do);
    EXPECT_EQ(move_devices_warning(scan, move_into(dir / "new")), std::nullopt);
}

}  // namespace
}  // namespace ovik
