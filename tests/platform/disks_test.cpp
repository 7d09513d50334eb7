// Disks layer: the mount table's reading and kinds, and which mount a path belongs to.
#include "platform/disks.h"

#include <gtest/gtest.h>

namespace {
using platform::MountKind;

// A lone dash separates the mount's own fields from its type and source. Optional fields such as
// shared:1 may stand before it, so the dash has no fixed position. Of the seven lines, proc, tmpfs
// and the broken one are dropped, and the other four keep their order.
TEST(Disks, MountInfoKeepsDevicesAndNetworkFileSystems) {
  const char* text =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 25 8:17 / /media/anna/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
      "31 25 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
      "32 25 0:51 / /home/anna/remote rw - fuse.sshfs anna@host:/srv rw\n"
      "33 25 0:52 / /tmp rw - tmpfs tmpfs rw\n"
      "broken line\n";
  const auto mounts = platform::ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0].point, "/");
  EXPECT_EQ(mounts[0].kind, MountKind::fixed);
  // The table writes a space as octal 040 (4 * 8 = 32), which has to be turned back into the
  // character.
  EXPECT_EQ(mounts[1].point, "/media/anna/USB STICK");
  EXPECT_EQ(mounts[1].kind, MountKind::removable);
  EXPECT_EQ(mounts[2].source, "server:/export");
  EXPECT_EQ(mounts[2].kind, MountKind::network);
  EXPECT_EQ(mounts[3].kind, MountKind::network);
}

// A network type decides by itself, as cifs under /srv shows. Otherwise the place counts, by whole
// path parts: /media is removable, /mediathek is not.
TEST(Disks, KindsByPlaceAndType) {
  struct Case {
    const char* point;
    const char* type;
    MountKind kind;
  } const cases[] = {{"/run/media/anna/CD", "iso9660", MountKind::removable},
                     {"/mediathek", "ext4", MountKind::fixed},
                     {"/media", "ext4", MountKind::removable},
                     {"/srv", "cifs", MountKind::network}};
  for (const Case& c : cases) EXPECT_EQ(platform::ClassifyMount(c.point, c.type), c.kind) << c.point;
}

TEST(Disks, PathsBelongToTheLongestMountHoldingThem) {
  // Each entry pairs a mount with its free kilobytes; nullopt stands for a size that is not known
  // and comes back from freeKb as no value.
  platform::TableDisks disks({{{"/", "/dev/sda1", "ext4", MountKind::fixed}, 1000},
                              {{"/home", "/dev/sda2", "ext4", MountKind::fixed}, 2000},
                              {{"/media/cd", "/dev/sr0", "iso9660", MountKind::removable}, std::nullopt}});
  EXPECT_EQ(disks.volumeOf("/home/anna/x")->mountPoint, "/home");
  // "/homework" begins with the letters of "/home" but is not inside it, so it falls to the root
  // mount.
  EXPECT_EQ(disks.volumeOf("/homework")->mountPoint, "/");
  EXPECT_EQ(disks.volumeOf("/home")->id, disks.volumeOf("/home/b")->id);
  EXPECT_NE(disks.volumeOf("/home")->id, disks.volumeOf("/usr")->id);
  EXPECT_EQ(disks.freeKb("/home/anna"), 2000u);
  EXPECT_FALSE(disks.freeKb("/media/cd/x"));
}

TEST(Disks, TheRealFileSystemAnswers) {
  platform::SystemDisks disks;
  // The path does not exist, yet a volume must still be found for it.
  const auto volume = disks.volumeOf("/tmp/quelm-surely-missing/deeper");
  ASSERT_TRUE(volume);
  // /tmp may be a mount of its own or part of a larger one; the check holds for both.
  EXPECT_TRUE(platform::PathWithin("/tmp", volume->mountPoint));
  EXPECT_TRUE(disks.freeKb("/tmp"));
  EXPECT_FALSE(disks.mounts().empty());
}

}  // namespace
