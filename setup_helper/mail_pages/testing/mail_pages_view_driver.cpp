// Shows the mail-service pages on the X display as GetQelSMTPSettings does, for the on-screen
// test (scripts/drive_mail_pages.sh) that types and clicks through them:
//   mail_pages_view_driver simple|advanced BACK_ENABLED [INSTALLATION_PATH]
// The installer's InstallationPath is written first when given. Prints the walk's result and
// then every mail-service setting as stored, as quarnix-reg shows them: texts as they are,
// numbers in decimal, the encrypted values as hexadecimal bytes.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/http/web_input.h"
#include "platform/registry/registry.h"
#include "platform/ui/view/fltk_page_runner.h"
#include "platform/ui/view/folder_browser.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/mail_pages/qel_smtp_settings.h"
#include "shared/mail_service_contract.h"
#include "shared/vendor_key.h"

namespace {

using namespace quarnix;

void PrintSetting(std::string_view name) {
  platform::RegistryValue value;
  if (platform::RegistryQueryValue(shared::kVendorRoot, shared::kVendorKey, name, &value) != 0) {
    std::printf("%.*s (missing)\n", static_cast<int>(name.size()), name.data());
    return;
  }
  std::string shown;
  std::uint32_t number = 0;
  if (value.type == 4 && platform::DwordOfData(value.data, &number)) {
    shown = std::to_string(number);
  } else if (value.type == 3) {
    shown = platform::HexText(value.data);
  } else {
    shown = platform::TextOfStringData(value.data);
  }
  std::printf("%.*s=%s\n", static_cast<int>(name.size()), name.data(), shown.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (argc < 3 || (mode != "simple" && mode != "advanced")) {
    std::fprintf(stderr, "usage: mail_pages_view_driver simple|advanced BACK_ENABLED [INSTALLATION_PATH]\n");
    return 2;
  }
  if (!platform::ui::DisplayAvailable()) {
    std::fprintf(stderr, "mail_pages_view_driver: no display\n");
    return 2;
  }
  if (argc > 3) {
    shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kInstallationPath, argv[3]);
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));  // as the setup library does at load
  platform::ui::FltkPageRunner runner;
  const int result = setup::RunQelSmtpSettings(
      runner, std::atoi(argv[2]), mode == "simple" ? 1 : 0,
      [] { return platform::ui::BrowseForFolder(setup::kBrowseForFolderTitle); });
  std::printf("result %d\n", result);
  for (const std::string_view name : shared::kMailServiceSettings) PrintSetting(name);
  return 0;
}
