// The three plans run phase by phase on scratch installations: the registry, Admin.ini and the
// file tree after each, and the commands the fixture programs received.
#include "uninstaller/plans.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/testing/folder_flipper.h"
#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"
#include "uninstaller/inventory.h"
#include "uninstaller/removal_steps.h"
#include "uninstaller/testing/scratch_installation.h"

namespace quarnix::uninstaller {
namespace {

namespace fs = std::filesystem;
using testing::ScratchInstallation;

// symlink_status does not follow links, so a link counts as present even when its target is gone,
// and a path that is not there gives not_found instead of an exception; the checks can thus see
// whether a link itself was removed.
bool Exists(const std::string& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

// Ticks only the named components, each through its ComponentIndex; both package flags stay false,
// as the components plan reads only the component array.
Selection Components(std::initializer_list<const char*> names) {
  Selection selection;
  for (const char* name : names) selection.components[ComponentIndex(name)] = true;
  return selection;
}

// The component array stays all false here; only the two package flags are set.
Selection Packages(bool oxbrin, bool pellmora) {
  Selection selection;
  selection.oxbrin = oxbrin;
  selection.pellmora = pellmora;
  return selection;
}

// Runs the three phases as the pages do, with the folder read from the registry.
std::string RunPlan(UninstallKind kind, const Selection& selection) {
  // The folder comes from the registry, so a case that rewrites InstallationPath beforehand (a
  // trailing "/" or a missing subfolder) changes the folder every step works in; a failed lookup
  // is reported but the plan still runs.
  const Installation installation = ReadInstallation();
  EXPECT_TRUE(installation.found);
  shared::SystemHelpers runner;
  // One RemovalSteps and one runner serve all three phases, so the commands of every phase go
  // through the same runner.
  RemovalSteps steps(installation.folder, &runner);
  UninstallPlans plans(&steps);
  for (int phase = 0; phase < kPhaseCount; ++phase) plans.RunPhase(kind, phase, selection);
  return runner.output();
}

// Reads one key of Admin.ini's Settings section; the checks compare it with "" where the list is
// expected to be empty.
std::string Setting(const ScratchInstallation& install, const char* key) {
  return shared::IniStore::GetValue(install.Admin(), "Settings", key);
}

// A case installs `components` into a fresh scratch installation, lets `prepare` alter it, runs
// the plan of `kind` with `selection`, and then lets `check` inspect the result.
struct Case {
  const char* name;
  std::vector<std::string> components;
  std::function<void(ScratchInstallation&)> prepare;
  UninstallKind kind;
  Selection selection;
  std::function<void(const ScratchInstallation&)> check;
};

// Keeps the case's parameter dump in test names and failures to its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The prepare step for cases that run on the installation as it was made.
void Nothing(ScratchInstallation&) {}

// What every complete uninstall leaves: nothing of the installation, everything else.
void CompletelyGone(const ScratchInstallation& install) {
  EXPECT_FALSE(Exists(install.folder()));
  EXPECT_EQ(install.temp().ReadFile("outside/keep.txt"), "keep");
  EXPECT_FALSE(Exists(install.programs() + "/Quarnix"));
  EXPECT_TRUE(Exists(install.programs() + "/Other/other.desktop"));
  EXPECT_FALSE(ScratchInstallation::VendorValueExists(shared::kInstallationPath));
  // Only the out-parameter of ReadString; the check rests on its false result.
  std::string ignored;
  EXPECT_FALSE(shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kUninstallKey,
                                                 "DisplayName", &ignored));
}

// Each case's sentence becomes its test name through the name generator at the end of this file.
const Case kCases[] = {
    {"complete: everything goes, the service stops, both virtual folders go",
     {"QelZIP", "QelSMTP", "QelHTTP"}, Nothing, UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       for (const char* c : {"QelZIP", "QelSMTP", "QelHTTP"}) {
         EXPECT_FALSE(ScratchInstallation::Registered(c)) << c;
       }
       // Compared as one string, so the order counts: both virtual folders are deleted before the
       // mail service is stopped and uninstalled, each command exactly once.
       EXPECT_EQ(install.Calls(),
                 "vdirdel QuarnixAdmin\nvdirdel QuarnixExamples\n"
                 "QelSMTPService -stop\nQelSMTPService -uninstall\n");
     }},
    {"complete with VirtualDirectory 0 runs no script", {"QelZIP"},
     [](ScratchInstallation& install) { install.SetVendorDword(shared::kVirtualDirectory, "0"); },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       EXPECT_EQ(install.Calls(), "");
     }},
    {"complete without VirtualDirectory runs no script", {"QelZIP"},
     [](ScratchInstallation& install) { install.RemoveVendorValue(shared::kVirtualDirectory); },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       EXPECT_EQ(install.Calls(), "");
     }},
    {"complete with InstallationPath ending in /", {"QelZIP", "QelPOP3"},
     [](ScratchInstallation& install) {
       // With InstallationPath "<folder>/", the folder must still be removed whole and QelPOP3
       // still unregistered.
       install.SetVendorString(shared::kInstallationPath, install.folder() + "/");
     },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       EXPECT_FALSE(ScratchInstallation::Registered("QelPOP3"));
     }},
    {"complete removes links, never what they point to", {"QelZIP"},
     [](ScratchInstallation& install) {
       // Links to the outside folder are placed at several depths and as a plain file link; the
       // removal must delete each link and leave its target.
       fs::create_directory_symlink(install.outside(), install.Path("Examples/ASP/QelZIP/linked"));
       fs::create_directory_symlink(install.outside(), install.Path("Admin/linked"));
       fs::create_symlink(install.outside() + "/keep.txt", install.Path("keep-link.txt"));
       // A component's example folder that is itself a link elsewhere.
       fs::create_directory_symlink(install.outside(), install.Path("Examples/CF/QelMX"));
     },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       // CompletelyGone already checks keep.txt; this also requires the outside folder itself to
       // survive.
       EXPECT_TRUE(Exists(install.outside()));
     }},
    {"complete removes read-only files and folders", {"QelZIP"},
     [](ScratchInstallation& install) {
       // A read-only file and a folder without write permission must not stop the complete
       // removal.
       fs::permissions(install.Path("CustomTags/zip.cfm"), fs::perms::owner_read);
       fs::permissions(install.Path("Pellmora"), fs::perms::owner_read | fs::perms::owner_exec);
     },
     UninstallKind::kComplete, {}, CompletelyGone},
    {"complete keeps the vendor key that still has a component without a library", {"QelZIP"},
     [](ScratchInstallation&) {
       // A QelMX subkey with no library in DLLs: nothing unregisters or forgets QelMX, so its key,
       // and with it the vendor key and InstallationPath, must remain while the folder still goes.
       shared::RegistryStore::CreateKey(shared::kVendorRoot,
                                        std::string(shared::kVendorKey) + "\\QelMX");
     },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       EXPECT_FALSE(Exists(install.folder()));
       EXPECT_TRUE(ScratchInstallation::VendorSubkeyExists("QelMX"));
       EXPECT_FALSE(ScratchInstallation::VendorSubkeyExists("QelZIP"));
       EXPECT_TRUE(ScratchInstallation::VendorValueExists(shared::kInstallationPath));
     }},
    {"complete with a mail service that hangs its output open and writes megabytes",
     {"QelSMTP"},
     [](ScratchInstallation& install) {
       install.SetQuietLimit(2);
       // The fake service program writes 3000000 zero bytes and, when called with -stop, leaves a
       // background sleep of 8 seconds; the plan must still finish and remove everything.
       std::ofstream(install.Path("Services/QelSMTPService"))
           << "#!/bin/sh\nhead -c 3000000 /dev/zero\n"
              "[ \"$1\" = -stop ] && { sleep 8 & }\nexit 0\n";
     },
     UninstallKind::kComplete, {}, CompletelyGone},
    {"components: QelHTTP takes both custom tags", {"QelHTTP", "QelZIP"}, Nothing,
     UninstallKind::kComponents, Components({"QelHTTP"}),
     [](const ScratchInstallation& install) {
       // QelHTTP owns both http.cfm and httpparam.cfm, its library, example folders, registration
       // and key; QelZIP's files, registration and list entry must stay untouched.
       EXPECT_FALSE(Exists(install.Path("CustomTags/http.cfm")));
       EXPECT_FALSE(Exists(install.Path("CustomTags/httpparam.cfm")));
       EXPECT_FALSE(Exists(install.Path("DLLs/QelHTTP.so")));
       EXPECT_FALSE(Exists(install.Path("Examples/ASP/QelHTTP")));
       EXPECT_FALSE(Exists(install.Path("Examples/C++/QelHTTP")));
       EXPECT_FALSE(ScratchInstallation::Registered("QelHTTP"));
       EXPECT_FALSE(ScratchInstallation::VendorSubkeyExists("QelHTTP"));
       EXPECT_TRUE(ScratchInstallation::Registered("QelZIP"));
       EXPECT_TRUE(Exists(install.Path("CustomTags/zip.cfm")));
       EXPECT_TRUE(Exists(install.Path("Examples/CF/QelZIP/index.htm")));
       EXPECT_EQ(Setting(install, "Installed"), "QelZIP");
       // Only QelHTTP's Versions entry goes; the QelOther entry keeps its "1.0".
       EXPECT_EQ(shared::IniStore::GetValue(install.Admin(), "Versions", "QelHTTP"), "");
       EXPECT_EQ(shared::IniStore::GetValue(install.Admin(), "Versions", "QelOther"), "1.0");
       // Removing components leaves the Oxbrin package flag at 1.
       EXPECT_EQ(ScratchInstallation::VendorDword(shared::kOxbrin), "1");
     }},
    {"components: QelSMTP leaves the others' list entries without blanks",
     {"QelPOP3", "QelSMTP", "QelZIP"}, Nothing, UninstallKind::kComponents,
     Components({"QelSMTP"}),
     [](const ScratchInstallation& install) {
       for (const char* list : {"Installed", "Default", "Applied"}) {
         // Each of the three lists must read exactly "QelPOP3,QelZIP": QelSMTP goes without
         // leaving an empty element or a doubled comma.
         EXPECT_EQ(Setting(install, list), "QelPOP3,QelZIP") << list;
       }
       EXPECT_EQ(Setting(install, "Other"), "keep");
       // Because the QelSMTP library is removed, the mail service is stopped and uninstalled once
       // each before its programs are deleted.
       EXPECT_EQ(install.Calls(), "QelSMTPService -stop\nQelSMTPService -uninstall\n");
       EXPECT_FALSE(Exists(install.Path("Services/QelSMTPService")));
       EXPECT_FALSE(Exists(install.Path("Services/QelSMTP32")));
       EXPECT_FALSE(Exists(install.Path("CustomTags/mailparam.cfm")));
       EXPECT_FALSE(Exists(install.Path("Admin/dsp_admin_qelsmtp.asp")));
       EXPECT_TRUE(Exists(install.Path("Admin/index.asp")));
     }},
    {"components: the last entry removes the keys", {"QelZIP"}, Nothing,
     UninstallKind::kComponents, Components({"QelZIP"}),
     [](const ScratchInstallation& install) {
       // Once the last component is gone, the three list keys are gone too, so only the unrelated
       // Other key is left in Settings.
       const auto keys = shared::IniStore::KeysOf(
           shared::IniStore::GetSectionLines(install.Admin(), "Settings"));
       EXPECT_EQ(keys, (std::vector<std::string>{"Other"}));
       EXPECT_EQ(shared::IniStore::GetSectionNames(install.Admin()),
                 (std::vector<std::string>{"Settings", "AllMethods", "Versions"}));
       // The emptied DLLs folder is not removed by a components plan.
       EXPECT_TRUE(Exists(install.Path("DLLs")));
     }},
    {"components: QelMX whose library is gone is still forgotten", {"QelMX", "QelZIP"},
     [](ScratchInstallation& install) { fs::remove(install.Path("DLLs/QelMX.so")); },
     UninstallKind::kComponents, Components({"QelMX"}),
     [](const ScratchInstallation& install) {
       EXPECT_EQ(Setting(install, "Installed"), "QelZIP");
       EXPECT_EQ(shared::IniStore::GetValue(install.Admin(), "AllMethods", "QelMX"), "");
       EXPECT_FALSE(ScratchInstallation::VendorSubkeyExists("QelMX"));
       // The registration of the deleted file cannot be undone by it; it stays.
       EXPECT_TRUE(ScratchInstallation::Registered("QelMX"));
     }},
    {"components: a missing Admin.ini is not made", {"QelZIP"},
     [](ScratchInstallation& install) { fs::remove(install.Admin()); },
     UninstallKind::kComponents, Components({"QelZIP"}),
     [](const ScratchInstallation& install) {
       // Writing the lists is skipped when Admin.ini is missing, so the run must not create it
       // while the library and registration still go.
       EXPECT_FALSE(Exists(install.Admin()));
       EXPECT_FALSE(Exists(install.Path("DLLs/QelZIP.so")));
       EXPECT_FALSE(ScratchInstallation::Registered("QelZIP"));
     }},
    {"components: a read-only Admin.ini stays, the rest goes", {"QelZIP"},
     [](ScratchInstallation& install) {
       // Admin.ini becomes read-only; writing its lists fails, so QelZIP stays listed, yet the
       // plan continues and removes the library and custom tag.
       fs::permissions(install.Admin(), fs::perms::owner_read | fs::perms::group_read);
     },
     UninstallKind::kComponents, Components({"QelZIP"}),
     [](const ScratchInstallation& install) {
       EXPECT_EQ(Setting(install, "Installed"), "QelZIP");
       EXPECT_FALSE(Exists(install.Path("DLLs/QelZIP.so")));
       EXPECT_FALSE(Exists(install.Path("CustomTags/zip.cfm")));
     }},
    {"components: a library named in another case", {"QelZIP"},
     [](ScratchInstallation& install) {
       // The library is renamed to qelzip.so; the complete plan must still unregister it and
       // remove the folder.
       fs::rename(install.Path("DLLs/QelZIP.so"), install.Path("DLLs/qelzip.so"));
     },
     UninstallKind::kComplete, {},
     [](const ScratchInstallation& install) {
       CompletelyGone(install);
       EXPECT_FALSE(ScratchInstallation::Registered("QelZIP"));
     }},
    {"Oxbrin keeps QelHTTP's custom tags", {"QelHTTP", "QelZIP", "QelIMAP4"}, Nothing,
     UninstallKind::kPackages, Packages(true, false),
     [](const ScratchInstallation& install) {
       // Removing Oxbrin clears its flag to 0 and leaves Pellmora's at 1.
       EXPECT_EQ(ScratchInstallation::VendorDword(shared::kOxbrin), "0");
       EXPECT_EQ(ScratchInstallation::VendorDword(shared::kPellmora), "1");
       EXPECT_FALSE(Exists(install.Path("DLLs/QelHTTP.so")));
       EXPECT_FALSE(ScratchInstallation::VendorSubkeyExists("QelHTTP"));
       EXPECT_FALSE(Exists(install.Path("Examples/ASP/QelHTTP")));
       // QelHTTP's library and key go with Oxbrin, but its custom tags must stay.
       EXPECT_TRUE(Exists(install.Path("CustomTags/http.cfm")));
       EXPECT_TRUE(Exists(install.Path("CustomTags/httpparam.cfm")));
       EXPECT_TRUE(Exists(install.Path("DLLs/QelZIP.so")));
       EXPECT_TRUE(Exists(install.Path("DLLs/QelIMAP4.so")));
       EXPECT_TRUE(Exists(install.Path("Services/QelSMTPService")));
     }},
    {"Pellmora keeps the page server's service definitions", {"QelSMTP", "QelIMAP4", "QelZIP"},
     [](ScratchInstallation& install) {
       // A service definition folder for the page server inside Services, which the Pellmora part
       // must leave in place.
       install.temp().WriteFile("install/Services/quarnix-fcgi/run", "#!/bin/sh\n");
     },
     UninstallKind::kPackages, Packages(false, true),
     [](const ScratchInstallation& install) {
       // Only the two mail service programs go from Services; the fcgi definition and QelZIP's
       // library stay.
       EXPECT_EQ(install.Calls(), "QelSMTPService -stop\nQelSMTPService -uninstall\n");
       EXPECT_FALSE(Exists(install.Path("Services/QelSMTPService")));
       EXPECT_FALSE(Exists(install.Path("Services/QelSMTP32")));
       EXPECT_TRUE(Exists(install.Path("Services/quarnix-fcgi/run")));
       EXPECT_TRUE(Exists(install.Path("DLLs/QelZIP.so")));
     }},
    {"Pellmora without its library deletes the mail service's programs unrun", {"QelZIP"},
     Nothing, UninstallKind::kPackages, Packages(false, true),
     [](const ScratchInstallation& install) {
       // QelSMTP is not installed, so no command runs, yet the Services folder with the mail
       // programs is still deleted.
       EXPECT_EQ(install.Calls(), "");
       EXPECT_FALSE(Exists(install.Path("Services")));
       EXPECT_TRUE(Exists(install.Path("DLLs/QelZIP.so")));
     }},
    {"both packages: QelSMTP goes once, with the services folder", {"QelSMTP", "QelIMAP4", "QelPOP3"},
     Nothing, UninstallKind::kPackages, Packages(true, true),
     [](const ScratchInstallation& install) {
       // Both package parts run, but the service receives stop and uninstall only once each.
       EXPECT_EQ(install.Calls(), "QelSMTPService -stop\nQelSMTPService -uninstall\n");
       for (const char* c : {"QelSMTP", "QelIMAP4", "QelPOP3"}) {
         EXPECT_FALSE(Exists(install.Path("DLLs/" + std::string(c) + ".so"))) << c;
         EXPECT_FALSE(ScratchInstallation::Registered(c)) << c;
       }
       EXPECT_FALSE(Exists(install.Path("Services")));
       // The QelSMTP and Pellmora folders go as well, while the shared Admin/index.asp stays; with
       // every listed component removed, Installed is empty.
       EXPECT_FALSE(Exists(install.Path("QelSMTP")));
       EXPECT_FALSE(Exists(install.Path("Pellmora")));
       EXPECT_FALSE(Exists(install.Path("Admin/act_qelimap4.asp")));
       EXPECT_FALSE(Exists(install.Path("CustomTags/pop.cfm")));
       EXPECT_TRUE(Exists(install.Path("Admin/index.asp")));
       EXPECT_EQ(Setting(install, "Installed"), "");
     }},
};

class PlanTest : public ::testing::TestWithParam<Case> {};

// The scratch installation is built before prepare so each case can change its files or registry,
// and RunPlan then reads that registry as the program would.
TEST_P(PlanTest, LeavesWhatThePlanKeeps) {
  const Case& c = GetParam();
  ScratchInstallation install(c.components);
  c.prepare(install);
  RunPlan(c.kind, c.selection);
  c.check(install);
}

// Test names may hold only letters, digits and underscores, so every other character becomes "_":
// "complete: everything" turns into "complete__everything".
INSTANTIATE_TEST_SUITE_P(Plans, PlanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             // The cast to unsigned char keeps isalnum defined for bytes above
                             // 127.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// The inventory, and the installation folders that count as none.
TEST(Inventory, FindsComponentsPackagesAndUsableFolders) {
  // QelZIP and QelSMTP are installed with libraries; below, a lowercase qelmx subkey and an
  // unrelated Other subkey are added.
  ScratchInstallation install({"QelZIP", "QelSMTP"});
  shared::RegistryStore::CreateKey(shared::kVendorRoot, std::string(shared::kVendorKey) + "\\qelmx");
  shared::RegistryStore::CreateKey(shared::kVendorRoot, std::string(shared::kVendorKey) + "\\Other");
  const ComponentInventory components = FindInstalledComponents();
  EXPECT_FALSE(components.nothing_found);
  EXPECT_EQ(components.error, "");
  for (int i = 0; i < kComponentCount; ++i) {
    // The lowercase qelmx key must count as QelMX, while the Other key, which names no component,
    // must not count at all.
    const bool expected = kComponents[i] == "QelZIP" || kComponents[i] == "QelSMTP" ||
                          kComponents[i] == "QelMX";
    EXPECT_EQ(components.installed[i], expected) << kComponents[i];
  }
  // A Pellmora value of 2 counts as not installed, while Oxbrin counts as installed until its
  // value is removed.
  install.SetVendorDword(shared::kPellmora, "2");
  const PackageInventory packages = FindInstalledPackages();
  EXPECT_TRUE(packages.oxbrin);
  EXPECT_FALSE(packages.pellmora);
  install.RemoveVendorValue(shared::kOxbrin);
  EXPECT_FALSE(FindInstalledPackages().oxbrin);

  struct Folder {
    const char* value;
    bool found;
  };
  // An empty, root, doubled-slash or relative path counts as no installation; an absolute path
  // counts even when it does not exist or ends in "/".
  for (const Folder& f : {Folder{"", false}, Folder{"/", false}, Folder{"//", false},
                          Folder{"relative/install", false}, Folder{"/gone/install", true},
                          Folder{"/srv/quarnix/", true}}) {
    install.SetVendorString(shared::kInstallationPath, f.value);
    EXPECT_EQ(ReadInstallation().found, f.found) << f.value;
  }
  install.RemoveVendorValue(shared::kInstallationPath);
  EXPECT_FALSE(ReadInstallation().found);

  // Libraries are reported by name with the path <folder>/DLLs/<name>.so; their order is not
  // fixed, so the names are sorted before comparing.
  std::vector<std::string> names;
  for (const InstalledLibrary& library : FindInstalledLibraries(install.folder())) {
    names.push_back(library.name);
    EXPECT_EQ(library.path, install.folder() + "/DLLs/" + library.name + ".so");
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QelSMTP", "QelZIP"}));
}

TEST(Inventory, ARegistryThatCannotBeReadIsReported) {
  // With QelZIP's key removed and QUARNIX_REGISTRY pointed at a file of 3000 identical bytes, the
  // inventory must report the corrupt database instead of saying nothing was found.
  ScratchInstallation install({"QelZIP"});
  shared::RegistryStore::DeleteKey(shared::kVendorRoot, std::string(shared::kVendorKey) + "\\QelZIP");
  install.temp().WriteFile("broken.db", std::string(3000, '\x13'));
  setenv("QUARNIX_REGISTRY", install.temp().Join("broken.db").c_str(), 1);
  const ComponentInventory components = FindInstalledComponents();
  EXPECT_FALSE(components.nothing_found);
  EXPECT_EQ(components.error, "The configuration registry database is corrupt.\r\n");
}

// A plan given a folder that is gone does what it can in the registry and nothing else.
TEST(Plans, AFolderThatIsGoneTouchesNothingElse) {
  ScratchInstallation install({"QelZIP"});
  // InstallationPath names a subfolder that does not exist; QelZIP's library and key in the real
  // folder must stay, while the Quarnix entry under programs is still removed.
  install.SetVendorString(shared::kInstallationPath, install.folder() + "/gone");
  RunPlan(UninstallKind::kComplete, {});
  EXPECT_TRUE(Exists(install.Path("DLLs/QelZIP.so")));
  EXPECT_TRUE(ScratchInstallation::VendorSubkeyExists("QelZIP"));
  EXPECT_FALSE(Exists(install.programs() + "/Quarnix"));
  EXPECT_EQ(install.temp().ReadFile("outside/keep.txt"), "keep");
}

// A folder of the installation swapped for a link to a folder outside it, over and over, while
// the tree holding it is removed: nothing outside the installation is ever removed.
TEST(RemovalSteps, AFolderSwappedForALinkNeverLeadsTheRemovalOut) {
  quarnix::testing::TempFolder temp;
  temp.WriteFile("outside/keep.txt", "keep");
  shared::SystemHelpers runner;
  RemovalSteps steps(temp.Join("install"), &runner);
  // 400 rounds give the link swaps many chances to meet the tree walk; ASSERT stops at the first
  // round that touches keep.txt and reports its number.
  for (int round = 0; round < 400; ++round) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      temp.WriteFile(std::string("install/Admin/flip/") + name, name);
    }
    // The link target "../../outside" is relative to install/Admin, which holds flip, and so
    // reaches temp/outside.
    quarnix::testing::FolderFlipper flipper(temp.Join("install/Admin/flip"), "../../outside");
    steps.DeleteInstallationTree(temp.Join("install/Admin"));
    flipper.Stop();
    ASSERT_EQ(temp.ReadFile("outside/keep.txt"), "keep") << "round " << round;
    // Clears whatever the removal left, so every round starts from the same four files.
    fs::remove_all(temp.Join("install/Admin"));
  }
}

}  // namespace
}  // namespace quarnix::uninstaller
