/*
 * Runs every ZIP operation through one fixed sequence. PrepareCall trims ZipFile and looks up the
 * policy files. CheckArguments tests the paths the operation needs, then DecideFor asks the
 * permission step. RunBody hands the settings to the operation's routine, inside a confinement
 * scope when the decision names a folder. All steps share one ZipObjectState: settings are read
 * and the trimmed ZipFile is written back, policy_files is refreshed, and error_reason and
 * error_flag carry the outcome. The first failing step sets error_flag to 1 and ends the call.
 */
#include "zip_component/operation_frame.h"

#include "platform/file_system/confined_folder.h"
#include "platform/text/text.h"
#include "shared/system_helpers.h"
#include "zip_component/archive_operations.h"
#include "zip_component/engine_errors.h"
#include "zip_component/zip_operation.h"

namespace quarnix::qelzip {
namespace {

using shared::SystemHelpers;

constexpr char kInvalidZipFile[] = "Please specify the valid ZIP file name";
constexpr char kInvalidTargetPath[] = "Please specify the valid target path to unzip";

// "" when the call may go on, otherwise the reason it may not.
std::string PrepareCall(ZipObjectState& state) {
  // The trimmed value is written back, so the check, the permission request and the operation all
  // see it: "  a.zip\t" becomes "a.zip" and "   " becomes "".
  state.settings.zip_file = platform::Trim(state.settings.zip_file);
  if (state.settings.zip_file.empty()) return kInvalidZipFile;
  // Looked up on every call that has a ZipFile, so a changed policy file counts from the next
  // call. A blank ZipFile leaves the previous lookup in place.
  LookUpPolicyFiles(&state.policy_files);
  return "";
}

// Returns "" or the first failing message. It runs before the permission decision, so a missing
// path is reported as missing even where the gate would refuse.
std::string CheckArguments(Operation operation, const ZipSettings& settings) {
  const auto zip_file_valid = [&] {
    return !settings.zip_file.empty() && SystemHelpers::FileExists(settings.zip_file);
  };
  switch (operation) {
    case Operation::kZip:
      // Zip does not test ZipFile, which may name an archive still to be created. Files are tested
      // before folders, each list in order.
      for (const std::string& file : settings.files) {
        if (!SystemHelpers::FileExists(file)) return "Please specify the valid " + file + " file name to be zipped";
      }
      for (const std::string& folder : settings.folders) {
        if (!SystemHelpers::FolderExists(folder)) {
          return "Please specify the valid " + folder + " folder name to be zipped";
        }
      }
      return "";
    case Operation::kUnZip:
    case Operation::kExtract:
      // With both a bad target and a bad archive, the target's message wins.
      if (settings.target_path.empty() || !SystemHelpers::FolderExists(settings.target_path)) {
        return kInvalidTargetPath;
      }
      return zip_file_valid() ? "" : kInvalidZipFile;
    case Operation::kList:
    case Operation::kDelete:
      return zip_file_valid() ? "" : kInvalidZipFile;
  }
  return "";
}

bool DecideFor(Operation operation, ZipObjectState& state, std::string* confined_to) {
  const ZipSettings& settings = state.settings;
  const PermissionRequest request{
      .component = kComponentName,
      .method = MethodName(static_cast<int>(operation)),
      .paths = {.archive_path = settings.zip_file,
                .target_path = settings.target_path,
                .files = &settings.files,
                .folders = &settings.folders},
  };
  return DecidePermission(request, state.policy_files, &state.error_reason, confined_to);
}

std::string RunBody(Operation operation, const ZipSettings& settings,
                    std::vector<EntryDescription>* items) {
  switch (operation) {
    case Operation::kZip:
      return RunZip(settings);
    case Operation::kUnZip:
      return RunUnZip(settings, items);
    case Operation::kList:
      return RunList(settings, items);
    case Operation::kExtract:
      return RunExtract(settings);
    case Operation::kDelete:
      return RunDelete(settings);
  }
  return "";
}

}  // namespace

// The array follows Operation's numbering, so kExtract (3) gives "Extract", while -1 or 5 give "".
std::string_view MethodName(int operation_number) {
  static constexpr std::string_view kNames[] = {"Zip", "UnZip", "List", "Extract", "Delete"};
  if (operation_number < 0 || operation_number >= static_cast<int>(std::size(kNames))) return "";
  return kNames[operation_number];
}

bool RunOperation(Operation operation, ZipObjectState& state, std::vector<EntryDescription>* items) {
  std::string reason = PrepareCall(state);
  if (reason.empty()) reason = CheckArguments(operation, state.settings);
  if (!reason.empty()) {
    state.error_reason = std::move(reason);
    state.error_flag = 1;
    return false;
  }
  std::string confined_to;
  if (!DecideFor(operation, state, &confined_to)) {
    state.error_flag = 1;
    return false;
  }
  // The Sentrel judged the paths as they were a moment ago. Every file the operation then
  // opens, creates, moves or changes is reached beneath the site's folder, on every thread of
  // the engine: a folder of the site swapped for a link since cannot lead it out.
  platform::ConfinedFolder site;
  // An empty confined_to opens nothing. A site folder that cannot be opened ends the call with the
  // archive's cannot-open message, not the gate's.
  if (!confined_to.empty() && site.Open(confined_to) != 0) {
    state.error_reason = CannotOpenMessage(state.settings.zip_file);
    state.error_flag = 1;
    return false;
  }
  // Lives until the function returns, so the whole of RunBody runs beneath the opened folder; with
  // no folder, nullptr is passed.
  const platform::ConfinementScope confinement(confined_to.empty() ? nullptr : &site);
  // Receives the items when the caller passed null, so the routines always get a vector to fill.
  std::vector<EntryDescription> unused;
  reason = RunBody(operation, state.settings, items != nullptr ? items : &unused);
  if (!reason.empty()) {
    state.error_reason = std::move(reason);
    state.error_flag = 1;
    return false;
  }
  state.error_flag = 0;
  return true;
}

}  // namespace quarnix::qelzip
