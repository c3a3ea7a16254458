/*
 * Writes the shared site map into the test folder as INI text.
 */
#include "page_server/testing/site_map_file.h"

namespace quarnix::page_server::testing {

void WriteSiteMap(const quarnix::testing::TempFolder& folder) {
  // Each path is joined onto the folder, so every entry points inside this temporary tree.
  folder.WriteFile("install/WebServer.ini",
                   "[Sites]\nDefault=" + folder.Join("www") + "\nshop.example=" +
                       folder.Join("shop") + "\n[VirtualDirectories]\nQuarnixAdmin=" +
                       folder.Join("install/Admin") + "\n");
}

}  // namespace quarnix::page_server::testing
