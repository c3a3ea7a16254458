/*
 * Builds the uninstaller's stop and uninstall command lines: the installation folder joined to the
 * service program path, quoted, then the switch, whose leading blank separates it from the
 * program.
 */
#include "shared/mail_service_contract.h"

namespace quarnix::shared {

namespace {

std::string MailServiceCommand(std::string_view installation_folder, std::string_view command) {
  return "\"" + std::string(installation_folder) + std::string(kMailServiceProgram) + "\"" +
         std::string(command);
}

}  // namespace

std::string MailServiceStopCommand(std::string_view installation_folder) {
  return MailServiceCommand(installation_folder, kMailServiceStopSwitch);
}

std::string MailServiceUninstallCommand(std::string_view installation_folder) {
  return MailServiceCommand(installation_folder, kMailServiceUninstallSwitch);
}

}  // namespace quarnix::shared
