/*
 * Holds the two packages' member lists and each component's files, and answers lookups by
 * case-insensitive name. ComponentIndex searches kComponents from the header. InPackage tests one
 * of the two member lists. ComponentFiles searches the file table and gives an empty span for a
 * component without a row. All the tables are constexpr and live for the whole program, so the
 * returned spans stay valid.
 */
#include "uninstaller/components.h"

#include <algorithm>

#include "platform/text/text.h"

namespace quarnix::uninstaller {
namespace {

// Seven members; QelSMTP is also listed for Pellmora.
constexpr std::string_view kOxbrinComponents[] = {"QelPOP3", "QelSMTP",      "QelFile",
                                                  "QelDSN",  "QelHTTP",      "QelDirectory",
                                                  "QelRegistry"};
constexpr std::string_view kPellmoraComponents[] = {"QelIMAP4", "QelSMTP"};

constexpr std::string_view kSmtpFiles[] = {
    "/Admin/act_qelsmtp.asp",       "/Admin/dsp_qelsmtp.asp",       "/Admin/act_automate_qelsmtp.asp",
    "/Admin/act_remove_qelsmtp.asp", "/Admin/act_admin_qelsmtp.asp", "/Admin/dsp_admin_qelsmtp.asp",
    "/CustomTags/mail.cfm",         "/CustomTags/mailhtmlbody.cfm", "/CustomTags/mailparam.cfm"};
constexpr std::string_view kRegistryFiles[] = {
    "/Admin/act_qelregistry.asp", "/Admin/dsp_qelregistry.asp", "/Admin/act_automate_qelregistry.asp",
    "/Admin/act_remove_qelregistry.asp"};
constexpr std::string_view kImap4Files[] = {"/Admin/act_qelimap4.asp", "/Admin/dsp_qelimap4.asp"};
constexpr std::string_view kPop3Files[] = {"/CustomTags/pop.cfm"};
constexpr std::string_view kHttpFiles[] = {"/CustomTags/http.cfm", "/CustomTags/httpparam.cfm"};
constexpr std::string_view kZipFiles[] = {"/CustomTags/zip.cfm", "/CustomTags/zipparam.cfm"};
constexpr std::string_view kGraphFiles[] = {"/CustomTags/graph.cfm", "/CustomTags/graphparam.cfm"};

// A component paired with its files, in the order they are deleted.
struct FileRow {
  std::string_view component;
  std::span<const std::string_view> files;
};

// Seven rows. Components without a row here, such as QelMX, QelLDAP, QelDSN, QelFile and
// QelDirectory, have no files.
constexpr FileRow kFileTable[] = {
    {"QelSMTP", kSmtpFiles}, {"QelRegistry", kRegistryFiles}, {"QelIMAP4", kImap4Files},
    {"QelPOP3", kPop3Files}, {"QelHTTP", kHttpFiles},         {"QelZIP", kZipFiles},
    {"QelGraphGenerator", kGraphFiles}};

}  // namespace

bool IsComponent(std::string_view name, std::string_view component) {
  return platform::EqualsNoCase(name, component);
}

// Linear search returning the first case-insensitive match. "QelZIP2" and "" give -1.
int ComponentIndex(std::string_view name) {
  for (int i = 0; i < kComponentCount; ++i) {
    if (IsComponent(name, kComponents[i])) return i;
  }
  return -1;
}

bool InPackage(Package package, std::string_view component) {
  // Any package other than kOxbrin uses the Pellmora list.
  const std::span<const std::string_view> members =
      package == Package::kOxbrin ? std::span<const std::string_view>(kOxbrinComponents)
                                  : std::span<const std::string_view>(kPellmoraComponents);
  return std::any_of(members.begin(), members.end(),
                     [&](std::string_view member) { return IsComponent(component, member); });
}

std::span<const std::string_view> ComponentFiles(std::string_view component) {
  for (const FileRow& row : kFileTable) {
    if (IsComponent(component, row.component)) return row.files;
  }
  return {};
}

}  // namespace quarnix::uninstaller
